// The live editor's pure parts on arbitrary text and selections: elements, concealed ranges and
// styled spans lie inside the text, heading levels are 1–6, paragraph shapes match the lines,
// completion ranges lie before the caret on its line, and equal inputs give equal outputs.
// The first byte chooses UTF-8 or raw UTF-16 (lone surrogates included); the next four the selection.
#include "VaultKit/MarkdownElement.h"
#include "VaultKit/MarkdownSpans.h"
#include "VaultKit/WikilinkCompletion.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

bool inside(const VaultKit::TextRange& r, qsizetype length) {
    return r.location >= 0 && r.length >= 0 && r.end() <= length;
}

const VaultKit::ReferenceParser& parser() {
    static const VaultKit::ReferenceParser instance(VaultKit::BookTable::loadFile(TOVRAMERE_BOOKS_JSON));
    return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace VaultKit;
    if (size < 5) return 0;
    const bool utf16 = data[0] & 1;
    const qsizetype a = data[1] | (data[2] << 8), b = data[3] | (data[4] << 8);
    data += 5;
    size -= 5;
    QString text;
    if (utf16) {
        text.resize(qsizetype(size / 2));
        std::memcpy(text.data(), data, (size / 2) * 2);
    } else {
        text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    const qsizetype L = text.size();

    const QList<MarkdownElement> elements = MarkdownElement::scan(text);
    for (const MarkdownElement& e : elements) {
        if (!inside(e.range, L)) fail("element outside the text");
        for (const TextRange& r : e.concealed)
            if (!inside(r, L)) fail("concealed range outside the text");
        if (e.kind.type == MarkdownElement::Type::heading && (e.kind.level < 1 || e.kind.level > 6))
            fail("heading level out of range");
    }
    if (MarkdownElement::scan(text) != elements) fail("scan differs for equal input");

    // A selection anywhere, past the end included, or none.
    std::optional<TextRange> selection;
    if (a % 7 != 0) selection = TextRange{a % (L + 3), b % 5};
    const MarkdownSpans spans = MarkdownSpans::build(text, selection, parser(), 14);
    qsizetype at = 0;
    for (const MarkdownSpan& s : spans.spans) {
        if (s.range.location != at || s.range.length <= 0) fail("spans do not tile the text");
        at = s.range.end();
    }
    if (at != L) fail("spans do not cover the text");
    if (spans.paragraphs.size() != text.count(u'\n') + 1) fail("one paragraph shape per line");
    if (MarkdownSpans::build(text, selection, parser(), 14) != spans) fail("spans differ for equal input");

    const qsizetype caret = a % (L + 2);
    if (const auto range = WikilinkCompletion::range(text, caret)) {
        if (!inside(*range, L) || range->end() != caret) fail("completion range not before the caret");
        if (QStringView(text).mid(range->location, range->length).contains(u'\n'))
            fail("range crosses a line");
        const QString partial = text.mid(range->location, range->length);
        const auto list =
            WikilinkCompletion::completions(partial, parser(), {partial, QStringLiteral("Note")});
        if (list) {
            QStringList unique = *list;
            if (list->isEmpty() || unique.removeDuplicates() != 0) fail("empty or repeated completions");
        }
        if (WikilinkCompletion::completions(partial, parser(), {partial, QStringLiteral("Note")}) != list)
            fail("completions differ for equal input");
    }
    return 0;
}
