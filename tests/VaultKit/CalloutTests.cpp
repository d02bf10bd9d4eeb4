/*
 * Pins the Markdown text that VerseInsertion and CitationInsertion produce, down to the last
 * blank, and where a block lands in a note. First, built callouts are compared with literals. Then
 * one callout is inserted into short notes at various locations, and both the new text and the
 * returned location are checked. The last test shows that locations count UTF-16 code units.
 */
#include "VaultKit/CitationInsertion.h"
#include "VaultKit/VerseInsertion.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace VaultKit;

namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }

using Line = VerseInsertion::Line;

TEST(Callouts, BlocksEqualTheirLiterals) {
    // The second verse has blanks before it and a line feed after it; the expected blocks show
    // both trimmed away.
    const QList<Line> john = {{16, u8("For God so loved the world,")},
                              {17, u8("  For God sent not his Son\n")},
                              {18, u8("He that believeth on him")}};
    // Each actual text is built while the table is initialised; the loop below only compares, and
    // the first field names the row that fails.
    const struct {
        const char* what;
        QString actual;
        const char* expected;
    } cases[] = {
        {"numbered verses", VerseInsertion::block(u8("John 3:16-18"), john, true),
         "> [!verse] John 3:16-18\n> ^16^ For God so loved the world,\n> ^17^ For God sent not his Son\n"
         "> ^18^ He that believeth on him"},
        {"unnumbered verses", VerseInsertion::block(u8("John 3:16-18"), john, false),
         "> [!verse] John 3:16-18\n> For God so loved the world,\n> For God sent not his Son\n"
         "> He that believeth on him"},
        {"a single verse is never numbered",
         VerseInsertion::block(u8("Gen 1:1"), {{1, u8("In the beginning")}}, true),
         "> [!verse] Gen 1:1\n> In the beginning"},
        {"the label is not trimmed, empty verses still give lines",
         VerseInsertion::block(u8(" Ps 117 "), {{1, u8(" \n")}, {2, QString()}}, true),
         "> [!verse]  Ps 117 \n> ^1^ \n> ^2^ "},
        {"no lines, no callout", VerseInsertion::block(u8("Gen 1"), {}, true), ""},

        {"citation with context and paragraphs",
         CitationInsertion::block(u8("Henry"), u8("Rom 8:28"),
                                  u8("\n  All things work\n\ttogether.\n   \nFor good. \n\n")),
         "> [!cite] Henry on Rom 8:28\n> All things work\n> together.\n>\n> For good."},
        {"citation without context", CitationInsertion::block(u8("Easton"), std::nullopt, u8("Grace")),
         "> [!cite] Easton\n> Grace"},
        {"an empty context counts as none", CitationInsertion::block(u8("Easton"), QString(), u8("Grace")),
         "> [!cite] Easton\n> Grace"},
        {"a context is not trimmed", CitationInsertion::sourceLine(u8("Gill"), u8(" Job 1 ")),
         "Gill on  Job 1 "},
        {"a quote of blanks gives nothing", CitationInsertion::block(u8("Henry"), u8("Rom 1"), u8(" \n\t\n")),
         ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, u8(c.expected)) << c.what;
    EXPECT_EQ(VerseInsertion::marker, u"[!verse]");
    EXPECT_EQ(CitationInsertion::marker, u"[!cite]");
}

TEST(Callouts, InsertionStandsAsItsOwnParagraph) {
    const QString block = u8("> [!verse] Gen 1:1\n> In the beginning");
    // Line feeds already in the note count towards the separation: after "abc\n" one more is
    // added, after "abc\n\n" none. At the start of a note nothing goes before the block, and at
    // its end a single line feed follows.
    const struct {
        const char* what;
        const char* note;
        qsizetype location;
        const char* expected;  // the new text, "|" marking the returned location
    } cases[] = {
        {"empty note", "", 0, "B\n|"},
        {"middle of a line", "abcdef", 3, "abc\n\nB\n\n|def"},
        {"after one line feed", "abc\n", 4, "abc\n\nB\n|"},
        {"after a blank line", "abc\n\n", 5, "abc\n\nB\n|"},
        {"before a single line feed", "abc\ndef", 3, "abc\n\nB\n|\ndef"},
        {"before a blank line", "abc\n\ndef", 3, "abc\n\nB|\n\ndef"},
        {"at the start", "abc", 0, "B\n\n|abc"},
        {"start of a later line", "abc\ndef", 4, "abc\n\nB\n\n|def"},
        {"negative location clamps to the start", "abc", -7, "B\n\n|abc"},
        {"location past the end clamps to the end", "abc", 99, "abc\n\nB\n|"},
    };
    for (const auto& c : cases) {
        const auto result = VerseInsertion::insert(block, u8(c.note), c.location);
        QString expected = u8(c.expected);
        // The bar is taken out before B is replaced, so its index counts B as one character. The
        // notes hold no capital B of their own, which the replacement would also hit.
        const qsizetype bar = expected.indexOf(u'|');
        expected.remove(bar, 1);
        expected.replace(u8("B"), block);
        EXPECT_EQ(result.text, expected) << c.what;
        // B stands ahead of the bar in every row, so putting the block in its place moves the
        // location by the block's length less one. The block has 37 characters: in "middle of a
        // line" the bar is at 8, so the location is 8 + 36 = 44.
        EXPECT_EQ(result.location, bar + (block.size() - 1)) << c.what;
    }
}

TEST(Callouts, InsertionCountsUtf16Units) {
    // "𝔸" is one character of two code units; the location is taken in code units.
    const QString note = QString::fromUtf8("𝔸x");
    // The first letter takes units 0 and 1, so location 2 is the place just before x.
    const auto result = VerseInsertion::insert(u8("B"), note, 2);
    EXPECT_EQ(result.text, QString::fromUtf8("𝔸\n\nB\n\nx"));
    // Two units for the first letter, two line feeds, B and two more line feeds make 7; counted in
    // characters it would be 6.
    EXPECT_EQ(result.location, 7);
}

}  // namespace
