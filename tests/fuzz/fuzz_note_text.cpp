// The note-text functions on arbitrary text: auto-linking only ever adds verse links, editor link
// URLs read back what they were written from, file names stay safe, the renamer and the block
// insertion keep the text around what they change.
#include "VaultKit/EditorLink.h"
#include "VaultKit/NoteRenamer.h"
#include "VaultKit/NoteScaffold.h"
#include "VaultKit/ScriptureAutolink.h"
#include "VaultKit/VerseInsertion.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char* what, const QString& input) {
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(input));
    std::abort();
}

// The text with every "[label](verse://digits)" replaced by its label.
QString withoutVerseLinks(const QString& text) {
    // The label may not contain square brackets, so only the innermost bracket pair before the URL
    // is matched.
    static const QRegularExpression link(QStringLiteral(R"(\[([^\[\]]*)\]\(verse://\d+\))"));
    QString out = text;
    out.replace(link, QStringLiteral("\\1"));
    return out;
}

const VaultKit::ScriptureAutolink& linker() {
    // Built on the first call and kept, so the book table is not loaded again for each input.
    static const VaultKit::ScriptureAutolink instance(VaultKit::BookTable::loadFile(TOVRAMERE_BOOKS_JSON),
                                                      1 << 16);
    return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace VaultKit;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    const QString linked = linker().linkText(text);
    // Both sides are stripped because the input may already contain verse links of its own, which
    // would otherwise look like a change.
    if (withoutVerseLinks(linked) != withoutVerseLinks(text)) fail("auto-link changed more than links", text);

    // Most text need not parse as an editor link; the round trip is required only when it does.
    // The wiki form below must carry any text at all.
    if (const auto link = EditorLink::fromURL(text); link && EditorLink::fromURL(link->url()) != link)
        fail("editor link does not read back", text);
    if (EditorLink::fromURL(EditorLink::wikiURL(text)) != EditorLink::wiki(text))
        fail("wiki target lost", text);

    const QString name = NoteScaffold::fileName(text);
    if (name.isEmpty()) fail("empty file name", text);
    for (const QChar c : name)
        if (NoteScaffold::fileNameForbidden.contains(c)) fail("forbidden character in file name", text);
    // Length is measured in graphemes, not UTF-16 units. For "ab" the finder returns 1, 2 and then
    // -1, giving a count of 2.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    int count = 0;
    while (graphemes.toNextBoundary() >= 0) ++count;
    if (count > NoteScaffold::fileNameMaxCharacters) fail("file name too long", text);

    const auto renamed =
        NoteRenamer::rewrite(text, {QStringLiteral("a"), QStringLiteral("Old")}, QStringLiteral("a"));
    // Compares the buffers' addresses, not their contents: with nothing renamed, the result must
    // still share the input's data, so even an equal copy fails.
    if (renamed.count == 0 && renamed.text.constData() != text.constData())
        fail("unchanged text copied", text);

    const QString block = QStringLiteral("> [!verse] Gen 1:1");
    // Reaches past both ends on purpose. For a text of 10 units the positions are -1, 1, 3, 5, 7,
    // 9 and 11, and the insertion must treat the first and last as 0 and 10.
    const qsizetype at = qsizetype(size % 7) * text.size() / 5 - 1;
    const auto inserted = VerseInsertion::insert(block, text, at);
    const qsizetype clamped = std::clamp<qsizetype>(at, 0, text.size());
    const qsizetype afterLength = text.size() - clamped;
    // The returned location is checked from the end, so any separators added around the block are
    // allowed for. With 10 units split at 3, a result of 40 must report 33, and the block must lie
    // between 3 and 33.
    if (!inserted.text.startsWith(QStringView(text).left(clamped)) ||
        !inserted.text.endsWith(QStringView(text).mid(clamped)) ||
        inserted.location != inserted.text.size() - afterLength ||
        !QStringView(inserted.text).mid(clamped, inserted.location - clamped).contains(block))
        fail("block insertion lost text", text);
    return 0;
}
