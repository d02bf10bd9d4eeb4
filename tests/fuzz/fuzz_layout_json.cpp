// Any bytes are accepted or refused as a stored desk, never a crash; an accepted layout keeps the
// load invariants, writes itself out and reads back equal, and dropping its tabs around neither loses
// nor duplicates one. The input is tried raw and also spliced into a valid document, so the deep
// paths of the reader are reached without a seed corpus.
#include "layout_model/Layout.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <cstdio>
#include <cstdlib>

using namespace layout_model;

namespace {

const QByteArray validDocument =
    R"({"schemaVersion":1,"root":{"type":"split","split":{"axis":"horizontal","ratio":0.62,"first":{"type":"pane",)"
    R"("pane":{"id":"11111111-1111-1111-1111-111111111111","activeTab":0,"linkSet":"A","tabs":[{"id":)"
    R"("AAAAAAAA-0000-0000-0000-000000000001","kind":"scripture","resourceID":"kjv","position":"43003016",)"
    R"("state":{}}]}},"second":{"type":"split","split":{"axis":"vertical","ratio":0.5,"first":{"type":"pane",)"
    R"("pane":{"id":"22222222-2222-2222-2222-222222222222","activeTab":1,"tabs":[{"id":)"
    R"("AAAAAAAA-0000-0000-0000-000000000002","kind":"canvas","resourceID":"","state":{"follow":"1"}},{"id":)"
    R"("aaaaaaaa-0000-0000-0000-000000000003","kind":"dictionary","resourceID":"easton","position":null,)"
    R"("state":{}}]}},"second":{"type":"pane","pane":{"id":"33333333-3333-3333-3333-333333333333",)"
    R"("activeTab":0,"linkSet":null,"tabs":[]}}}}}}})";

[[noreturn]] void fail(const char* why, const QByteArray& bytes) {
    std::fprintf(stderr, "%s\ninput: %s\n", why, bytes.constData());
    std::abort();
}

QList<QUuid> tabIds(const Layout& layout) {
    QList<QUuid> ids;
    for (const Pane& pane : layout.panes()) {
        for (const TabDescriptor& tab : pane.tabs) ids << tab.id;
    }
    return ids;
}

bool idsUnique(const Layout& layout) {
    QList<QUuid> ids = tabIds(layout);
    for (const Pane& pane : layout.panes()) ids << pane.id;
    return QSet<QUuid>(ids.cbegin(), ids.cend()).size() == ids.size();
}

void checkLoadInvariants(const Layout& layout, const QByteArray& bytes) {
    if (layout.schemaVersion > Layout::currentSchemaVersion) fail("accepted a newer schema", bytes);
    for (const Pane& pane : layout.panes()) {
        if (pane.tabs.isEmpty()) fail("accepted an empty pane", bytes);
        for (const TabDescriptor& tab : pane.tabs) {
            if (tab.kind == TabKind::canvas) fail("accepted a canvas tab", bytes);
        }
    }
}

// Drops tabs around the desk (known and unknown targets, with and without an edge): no tab is lost or
// duplicated, ids stay unique, and no pane is left empty.
void checkTabMoves(Layout layout, const QByteArray& bytes) {
    if (!idsUnique(layout)) return;  // the decoder does not promise unique ids; the operations rely on them
    QList<QUuid> before = tabIds(layout);
    std::sort(before.begin(), before.end());
    quint64 state = qHash(bytes, 1) | 1;
    const auto next = [&](quint64 bound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return bound ? (state >> 33) % bound : 0;
    };
    for (int step = 0; step < 6; ++step) {
        const QList<QUuid> tabs = tabIds(layout);
        const QList<Pane> panes = layout.panes();
        const QUuid tab = tabs.at(qsizetype(next(quint64(tabs.size()))));
        const quint64 pick = next(quint64(panes.size()) + 1);
        const QUuid target =
            pick < quint64(panes.size()) ? panes.at(qsizetype(pick)).id : QUuid::createUuid();
        const quint64 edge = next(5);
        layout.moveTab(tab, target, edge == 4 ? std::nullopt : std::optional<SplitEdge>(SplitEdge(edge)));

        QList<QUuid> after = tabIds(layout);
        std::sort(after.begin(), after.end());
        if (after != before) fail("a tab move lost or duplicated a tab", bytes);
        if (!idsUnique(layout)) fail("a tab move repeated an id", bytes);
        for (const Pane& pane : layout.panes()) {
            if (pane.tabs.isEmpty()) fail("a tab move left an empty pane", bytes);
        }
    }
}

void exercise(const QByteArray& bytes) {
    const std::optional<Layout> layout = Layout::decodeValidated(bytes);
    if (!layout) return;
    checkLoadInvariants(*layout, bytes);
    const QByteArray written = layout->encoded();
    const std::optional<Layout> reread = Layout::decodeValidated(written);
    if (!reread) fail("an accepted layout was refused after writing", bytes);
    if (!(*reread == *layout)) fail("an accepted layout read back different", bytes);
    if (reread->encoded() != written) fail("writing is not stable", bytes);
    checkTabMoves(*layout, bytes);
    // The same on a desk of one pane, where the last pane can never be removed.
    checkTabMoves(Layout(layout->panes().first()), bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    exercise(input);
    // Splice: two bytes choose where, one how much to cut, the rest is inserted.
    if (size >= 3) {
        const qsizetype at = qsizetype((data[0] << 8 | data[1]) % validDocument.size());
        const qsizetype cut = qsizetype(data[2] % 48);
        QByteArray spliced = validDocument;
        spliced.replace(at, std::min(cut, validDocument.size() - at), input.mid(3));
        exercise(spliced);
    }
    return 0;
}
