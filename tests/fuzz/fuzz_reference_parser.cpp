// Any text read by the reference grammar gives well-formed results: ranges inside the text,
// ends not before starts, identifiers of the book found, and no crash.
#include "VaultKit/ReferenceParser.h"

#include <cstdio>
#include <cstdlib>

using namespace VaultKit;

// The book table is loaded once, on the first input; later inputs share the same const parser.
static const ReferenceParser& parser() {
    static const ReferenceParser instance(BookTable::loadFile(BOOKS_JSON));
    return instance;
}

static void check(bool ok, const char* what, const QString& text) {
    if (ok) return;
    std::fprintf(stderr, "%s: \"%s\"\n", what, qPrintable(text));
    std::abort();
}

// Integer division takes the book from an identifier: 43003016 / 1'000'000 is 43. Pass false for
// rangeInText when the range does not come from the text, as with a caller's range or front
// matter.
static void checkRef(const VerseRef& ref, const QString& text, bool rangeInText) {
    check(ref.end >= ref.start, "end before start", text);
    check(ref.start / 1'000'000 == ref.book, "identifier outside its book", text);
    if (rangeInText)
        check(ref.range.location >= 0 && ref.range.length > 0 && ref.range.end() <= text.size(),
              "range outside the text", text);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const ReferenceParser& p = parser();

    // The range {3, 4} is arbitrary and may lie beyond a short text; parse must hand it back
    // untouched.
    if (const auto ref = p.parse(text, RefKind::wikilink, {3, 4}); ref) {
        checkRef(*ref, text, false);
        check(ref->range == TextRange{3, 4} && ref->kind == RefKind::wikilink, "caller's range or kind lost",
              text);
    }
    for (const VerseRef& ref : p.proseRefs(text)) {
        checkRef(ref, text, true);
        check(ref.kind == RefKind::prose, "prose kind", text);
    }
    // Starts at -1 so that a link at position 0 passes. Each link must then begin strictly after
    // the one before, which rules out duplicates and disorder.
    qsizetype previous = -1;
    for (const WikiLink& link : p.wikiLinks(text)) {
        check(link.range.location > previous && link.range.end() <= text.size(), "wikilink range", text);
        // The range takes in both pairs of brackets: "[[a]]" at 5 has length 5 and ends at 10.
        check(text.mid(link.range.location, 2) == u"[[" && text.mid(link.range.end() - 2, 2) == u"]]",
              "wikilink brackets", text);
        previous = link.range.location;
        if (link.verseRef) checkRef(*link.verseRef, text, true);
    }
    // References from front matter must carry the default range, so their place in the text is not
    // checked.
    for (const VerseRef& ref : p.frontmatterRefs(text)) {
        checkRef(ref, text, false);
        check(ref.range == TextRange{}, "front-matter range", text);
    }
    if (const auto book = p.lookupBook(text); book)
        check(book->num >= 1 && book->num <= 66, "book number", text);
    return 0;
}
