/*
 * Checks how Markdown text becomes styled character runs and per-line paragraph settings, and
 * which markup characters hide depending on the caret or selection. Most tests pass a short text
 * and an optional selection to the fixture's build(), which checks the runs and the paragraph
 * count and then returns the result for lookups by character offset or line index. Offsets are
 * counted from the literals, a line feed taking one place, so editing a literal shifts every later
 * number. A missing selection stands for text shown without a caret.
 */
#include "VaultKit/EditorLink.h"
#include "VaultKit/MarkdownSpans.h"
#include "VaultTestSupport.h"

#include <gtest/gtest.h>

using namespace VaultKit;

namespace {

// Paragraph spacings are expected as factors of this value, so 0.85 * F is 11.9; indents are
// expected as plain numbers such as 16.
constexpr double F = 14;

class MarkdownSpansTest : public ::testing::Test {
protected:
    ReferenceParser parser{vaulttest::bookTable()};

    MarkdownSpans build(const QString& text, std::optional<TextRange> selection) const {
        // The checks that follow are non-fatal: after a failure the calling test still gets its
        // spans and goes on.
        const MarkdownSpans spans = MarkdownSpans::build(text, selection, parser, F);
        // The runs tile the text exactly.
        qsizetype at = 0;
        // Here at holds the end of the previous run, so a gap or overlap fails the location check,
        // an empty run the length check, and an uncovered tail the comparison with the text size.
        for (const MarkdownSpan& s : spans.spans) {
            EXPECT_EQ(s.range.location, at);
            EXPECT_GT(s.range.length, 0);
            at = s.range.end();
        }
        EXPECT_EQ(at, text.size());
        // There is one more paragraph than line feeds: an empty text has one, and a trailing line
        // feed opens an empty last one.
        EXPECT_EQ(spans.paragraphs.size(), text.count(u'\n') + 1);
        return spans;
    }
    static TextRange caret(qsizetype at) { return {at, 0}; }

    // True when every character of [from, from + length) is hidden.
    static bool hidden(const MarkdownSpans& s, qsizetype from, qsizetype length) {
        // Stops at the first visible character, so a true result covers the whole range, while a
        // false one only shows that at least one character in it is visible.
        for (qsizetype i = from; i < from + length; ++i)
            if (!s.styleAt(i).hidden()) return false;
        return true;
    }
};

}  // namespace

TEST_F(MarkdownSpansTest, HeadingRevealsItsHashesWhileTheCaretIsOnIt) {
    const QString text = QStringLiteral("## Notes\nbody");
    // Offset 12 lies in "body" (9 to 12), off the heading line; "## " takes 0 to 2 and "Notes"
    // starts at 3.
    const MarkdownSpans away = build(text, caret(12));
    EXPECT_TRUE(hidden(away, 0, 3));
    const MarkdownStyle notes = away.styleAt(3);
    EXPECT_EQ(notes.font, MarkdownFont::semibold);
    EXPECT_DOUBLE_EQ(notes.scale, 1.31);
    EXPECT_EQ(away.paragraphs[0].spacingBefore, 0.85 * F);
    EXPECT_EQ(away.paragraphs[0].paragraphSpacing, 0.35 * F);
    EXPECT_EQ(away.paragraphs[1], MarkdownSpans::baseParagraph(F));
    // Start, middle and end of the heading line: 8 is the place just before the line feed and
    // still counts as on the line.
    for (qsizetype at : {0, 4, 8}) EXPECT_FALSE(hidden(build(text, caret(at)), 0, 1)) << at;
    EXPECT_TRUE(hidden(build(text, std::nullopt), 0, 3));
}

TEST_F(MarkdownSpansTest, SelectionRevealsOnlyWhenItOverlaps) {
    const QString text = QStringLiteral("ab **bold** cd");  // bold at 3..11
    // The opening asterisks sit at 3 and 4, the closing ones at 9 and 10. Ranges exclude their
    // end, so {0, 5} covers the opening pair and {0, 3} stops just short of it.
    EXPECT_FALSE(hidden(build(text, TextRange{0, 5}), 3, 2)) << "ends inside the span";
    EXPECT_TRUE(hidden(build(text, TextRange{0, 3}), 3, 2)) << "ends where the span begins";
    // A caret has no length to overlap with, so touching the span is enough: 11, right behind the
    // last asterisk, reveals it, and 12 does not.
    EXPECT_FALSE(hidden(build(text, caret(11)), 9, 2)) << "caret at the end";
    EXPECT_TRUE(hidden(build(text, caret(12)), 9, 2));
}

TEST_F(MarkdownSpansTest, TagsHeadingsBoldAndItalic) {
    const MarkdownSpans s = build(QStringLiteral("#tag\n# Title **b** *i*\n####### x"), std::nullopt);
    EXPECT_EQ(s.styleAt(0).color, MarkdownColor::accent);
    EXPECT_EQ(s.styleAt(0).font, MarkdownFont::medium);
    EXPECT_EQ(s.styleAt(7).font, MarkdownFont::semibold);
    EXPECT_DOUBLE_EQ(s.styleAt(7).scale, 1.54);
    EXPECT_EQ(s.styleAt(15).font, MarkdownFont::bold) << "bold in a heading";
    EXPECT_DOUBLE_EQ(s.styleAt(15).scale, 1.0) << "at body size";
    EXPECT_EQ(s.styleAt(20).font, MarkdownFont::italic);
    EXPECT_EQ(s.styleAt(24).font, MarkdownFont::body) << "seven hashes are neither heading nor tag";
    EXPECT_EQ(s.styleAt(24).color, MarkdownColor::label);
}

TEST_F(MarkdownSpansTest, VerseCalloutLinksItsLabelAndHidesMarkers) {
    const QString text = QStringLiteral("> [!verse] John 3:16\n> For God\n> so loved\nafter");
    const MarkdownSpans away = build(text, caret(text.size()));
    // The tint covers 0 to 40, from the first ">" to the end of "so loved", including the hidden
    // markers and the line feeds at 20 and 30.
    for (qsizetype i = 0; i < 41; ++i) EXPECT_EQ(away.styleAt(i).fill, MarkdownFill::verseTint) << i;
    EXPECT_TRUE(hidden(away, 0, 11)) << "\"> \" and \"[!verse] \"";
    EXPECT_TRUE(hidden(away, 21, 2));
    EXPECT_EQ(away.styleAt(11).color, MarkdownColor::accent);
    // The verse number is the book, then chapter and verse in three digits each: John 3:16 gives
    // 43, 003, 016.
    EXPECT_EQ(away.styleAt(11).link, EditorLink::verseURL(43003016));
    EXPECT_EQ(away.linkRangeAt(13), (TextRange{11, 9}));
    EXPECT_EQ(away.paragraphs[1].firstLineIndent, 14);

    // Two scopes of revealing meet here: the "[!verse] " marker shows for a caret on any line of
    // the block, but a "> " only for a caret on its own line.
    const MarkdownSpans inside = build(text, caret(25));  // second line
    EXPECT_FALSE(hidden(inside, 2, 9)) << "the marker shows anywhere in the block";
    EXPECT_FALSE(hidden(inside, 21, 2)) << "this line's \"> \"";
    EXPECT_TRUE(hidden(inside, 0, 2)) << "the first line's \"> \"";
    EXPECT_TRUE(hidden(inside, 31, 2));
}

TEST_F(MarkdownSpansTest, TitledCalloutIsABandWithAStyledTitle) {
    const QString text = QStringLiteral("before\n> [!note] Keep this\n> first line\n> last line\nafter");
    const MarkdownSpans away = build(text, std::nullopt);
    // Ten characters from 7: two for "> ", seven for "[!note]" and one for the blank, so the title
    // starts at 17.
    EXPECT_TRUE(hidden(away, 7, 10)) << "\"> \" and \"[!note] \"";
    EXPECT_EQ(away.styleAt(17).font, MarkdownFont::semibold);
    EXPECT_EQ(away.styleAt(17).color, MarkdownColor::accent);
    EXPECT_TRUE(hidden(away, 27, 2));
    EXPECT_NE(away.styleAt(29).font, MarkdownFont::semibold) << "the body is no title";
    const QList<bool> band = {away.paragraphs[0].callout, away.paragraphs[1].callout,
                              away.paragraphs[2].callout, away.paragraphs[3].callout,
                              away.paragraphs[4].callout};
    EXPECT_EQ(band, (QList<bool>{false, true, true, true, false}));
    EXPECT_EQ(away.paragraphs[1].paragraphSpacing, 0) << "lines of one band touch";
    // The last line of the band gets the normal spacing back, which sets it off from the text
    // after it.
    EXPECT_EQ(away.paragraphs[3].paragraphSpacing, MarkdownSpans::baseParagraph(F).paragraphSpacing);
    EXPECT_EQ(away.paragraphs[2].headIndent, 16);

    const MarkdownSpans editing = build(text, caret(20));
    EXPECT_FALSE(hidden(editing, 9, 7)) << "the marker shows while the caret is in the block";

    // Without a title the type word stands as one.
    const MarkdownSpans bare = build(QStringLiteral("> [!tip]\n> x"), std::nullopt);
    // Hiding "> [!" at 0 to 3 and "]" at 7 leaves just "tip" to be read as the title.
    EXPECT_TRUE(hidden(bare, 0, 4));
    EXPECT_FALSE(hidden(bare, 4, 3));
    EXPECT_EQ(bare.styleAt(4).font, MarkdownFont::semibold);
    EXPECT_TRUE(hidden(bare, 7, 1));
}

TEST_F(MarkdownSpansTest, VerseNumbersAreRaisedWithTheirCaretsHidden) {
    const QString text = QStringLiteral("> [!verse] Rom 8:28-29\n> ^28^ And we know\n> ^29^ For whom");
    const MarkdownSpans away = build(text, std::nullopt);
    // The carets at 25 and 28 enclose the digits at 26 and 27, and only the digits are raised.
    EXPECT_TRUE(hidden(away, 25, 1));
    EXPECT_TRUE(away.styleAt(26).superscript);
    EXPECT_TRUE(away.styleAt(27).superscript);
    EXPECT_EQ(away.styleAt(26).color, MarkdownColor::accent);
    EXPECT_TRUE(hidden(away, 28, 1));
    EXPECT_FALSE(away.styleAt(30).superscript);
    EXPECT_EQ(away.styleAt(26).fill, MarkdownFill::verseTint) << "still inside the verse callout";
    const MarkdownSpans editing = build(text, caret(26));
    EXPECT_FALSE(hidden(editing, 25, 1)) << "the carets show under the caret";
}

TEST_F(MarkdownSpansTest, CiteCalloutLinksOnlyAfterTheLastOn) {
    // The label holds "on" twice. Splitting at the last one makes "John 3:16", 28 to 36, the link,
    // while "Notes" at 10 keeps the accent colour without a link.
    const QString text = QStringLiteral("> [!cite] Notes on Henry on John 3:16\n> text");
    const MarkdownSpans s = build(text, std::nullopt);
    EXPECT_EQ(s.styleAt(10).color, MarkdownColor::accent);
    EXPECT_EQ(s.styleAt(10).fill, MarkdownFill::citeTint);
    EXPECT_TRUE(s.styleAt(10).link.isEmpty());
    EXPECT_EQ(s.linkRangeAt(30), (TextRange{28, 9}));
    EXPECT_EQ(s.styleAt(30).link, EditorLink::verseURL(43003016));
}

TEST_F(MarkdownSpansTest, WikilinksAndProseReferences) {
    const QString text = QStringLiteral("[[Rom 8:28]] [[Prayer journal]] [[Note#Section]] see Rom 8:28.");
    const MarkdownSpans s = build(text, std::nullopt);
    // A wikilink target that reads as a Bible reference leads to the verse; other text, as in the
    // next link, leads to a note of that name.
    EXPECT_EQ(s.styleAt(3).link, EditorLink::verseURL(45008028));
    EXPECT_TRUE(s.styleAt(3).suggestion.isEmpty()) << "a wikilink is no prose suggestion";
    EXPECT_FALSE(s.styleAt(3).dottedUnderline);
    EXPECT_EQ(s.styleAt(15).link, EditorLink::wikiURL(QStringLiteral("Prayer journal")));
    EXPECT_EQ(s.styleAt(15).color, MarkdownColor::accent);
    EXPECT_EQ(s.styleAt(35).color, MarkdownColor::label) << "a heading link stays plain";
    EXPECT_TRUE(s.styleAt(35).link.isEmpty());
    const qsizetype prose = text.lastIndexOf(QStringLiteral("Rom"));
    const MarkdownStyle ref = s.styleAt(prose);
    EXPECT_TRUE(ref.dottedUnderline);
    EXPECT_EQ(ref.link, EditorLink::verseURL(45008028));
    EXPECT_EQ(ref.suggestion, QStringLiteral("Rom 8:28"));
    EXPECT_EQ(s.suggestionRangeAt(prose + 3), (TextRange{prose, 8}));
    // Offset prose + 8 is the full stop, just past the eight characters of "Rom 8:28", since a
    // range excludes its end.
    EXPECT_FALSE(s.suggestionRangeAt(prose + 8));
}

TEST_F(MarkdownSpansTest, FrontMatterHidesWithItsLineFeedOnlyWithoutACaret) {
    const QString text = QStringLiteral("---\ntitle: A\n---\nBody");
    const MarkdownSpans reading = build(text, std::nullopt);
    // The 17 characters include the line feed after the closing dashes; left visible, it would put
    // an empty line above "Body".
    EXPECT_TRUE(hidden(reading, 0, 17));
    EXPECT_FALSE(reading.styleAt(17).hidden());
    // This caret is in "Body", not in the front matter, which is nevertheless styled as monospaced
    // text.
    const MarkdownSpans editing = build(text, caret(20));
    EXPECT_EQ(editing.styleAt(5).font, MarkdownFont::mono);
    EXPECT_EQ(editing.styleAt(5).color, MarkdownColor::secondary);

    const MarkdownSpans bare = build(QStringLiteral("---\n---"), std::nullopt);
    EXPECT_TRUE(hidden(bare, 0, 7));
}

// The front matter is found without the pattern; both must agree on every shape of opening.
TEST_F(MarkdownSpansTest, FrontMatterIsWhatItsPatternMatches) {
    // Among the shapes are a missing closing line, blanks before or after the dashes, carriage
    // returns, and U+2028, a line separator that is not a line feed.
    const QString texts[] = {
        QStringLiteral("---\ntitle: A\n---\nBody"),
        QStringLiteral("---\n---"),
        QStringLiteral("---\n"),
        QStringLiteral("---"),
        QStringLiteral("---\ntitle\n"),
        QStringLiteral("---\na\n----b\n---\n"),
        QStringLiteral(" ---\na\n---"),
        QStringLiteral("---\r\na\r\n---\r\n"),
        QStringLiteral("---\na\u2028---\nb\n---"),
        QStringLiteral("--- \na\n---"),
        QStringLiteral("---\n\n\n--"),
        QStringLiteral("---\na\n ---\n---x"),
    };
    for (const QString& text : texts) {
        const auto m = MarkdownSpans::frontMatterRegex().match(text);
        // No match becomes an empty optional, so the comparison also fails when only one side
        // finds front matter.
        const std::optional<TextRange> byPattern =
            m.hasMatch() ? std::optional(TextRange{m.capturedStart(), m.capturedLength()}) : std::nullopt;
        EXPECT_EQ(MarkdownSpans::frontMatter(text), byPattern) << text.toStdString();
    }
}

TEST_F(MarkdownSpansTest, ListsIndentAndTasksStrike) {
    const QString text = QStringLiteral("- item\n  - nested\n- [x] done\n- [X] done\n- [ ] open\n1. first");
    const MarkdownSpans s = build(text, std::nullopt);
    EXPECT_EQ(s.paragraphs[0].firstLineIndent, 0);
    EXPECT_EQ(s.paragraphs[0].headIndent, 16);
    EXPECT_EQ(s.paragraphs[0].paragraphSpacing, 0.18 * F);
    // Two leading blanks make one level of 16, and wrapped lines hang another 16 further in,
    // giving 32.
    EXPECT_EQ(s.paragraphs[1].firstLineIndent, 16);
    EXPECT_EQ(s.paragraphs[1].headIndent, 32);
    EXPECT_EQ(s.styleAt(0).color, MarkdownColor::accent);
    EXPECT_EQ(s.styleAt(2).color, MarkdownColor::label);
    EXPECT_EQ(s.paragraphs[2], MarkdownSpans::baseParagraph(F)) << "a task is no list item";
    for (int line : {2, 3}) {
        // "- [x] " is six characters long, so + 6 is the first letter of "done" and + 3 the mark
        // between the brackets.
        const qsizetype done = s.lineStarts[line] + 6;
        EXPECT_TRUE(s.styleAt(done).strike) << line;
        EXPECT_EQ(s.styleAt(done).color, MarkdownColor::tertiary);
        EXPECT_EQ(s.styleAt(s.lineStarts[line] + 3).color, MarkdownColor::accent);
    }
    EXPECT_FALSE(s.styleAt(s.lineStarts[4] + 6).strike);
    EXPECT_EQ(s.styleAt(s.lineStarts[5]).color, MarkdownColor::accent) << "the number";
    EXPECT_EQ(s.styleAt(s.lineStarts[5] + 1).color, MarkdownColor::accent) << "and its dot";
}

TEST_F(MarkdownSpansTest, BlankLinesBeforeAnItemDoNotIndentIt) {
    // Line feeds before an item must not count as its leading blanks. Blank lines are paragraphs
    // too, so the items are at index 2 and 4.
    const MarkdownSpans s = build(QStringLiteral("para\n\n- item\n\n  - nested"), std::nullopt);
    EXPECT_EQ(s.paragraphs[1], MarkdownSpans::baseParagraph(F)) << "the blank line";
    EXPECT_EQ(s.paragraphs[2].firstLineIndent, 0);
    EXPECT_EQ(s.paragraphs[2].headIndent, 16);
    EXPECT_EQ(s.paragraphs[4].firstLineIndent, 16);
}

TEST_F(MarkdownSpansTest, FencesQuotesAndCode) {
    // The caret is in the fence, so the quote's marker at 13 stays hidden.
    const MarkdownSpans s = build(QStringLiteral("```\ncode\n```\n> quoted"), caret(0));
    EXPECT_EQ(s.styleAt(5).font, MarkdownFont::mono);
    EXPECT_EQ(s.styleAt(5).fill, MarkdownFill::code);
    EXPECT_EQ(s.styleAt(16).font, MarkdownFont::italic);
    EXPECT_EQ(s.styleAt(16).color, MarkdownColor::secondary);
    EXPECT_TRUE(s.styleAt(13).hidden());
}

TEST_F(MarkdownSpansTest, EmptyTextAndTrailingLineFeed) {
    const MarkdownSpans empty = build(QString(), std::nullopt);
    EXPECT_TRUE(empty.spans.isEmpty());
    EXPECT_EQ(empty.paragraphs, QList<MarkdownParagraph>{MarkdownSpans::baseParagraph(F)});
    const MarkdownSpans trailing = build(QStringLiteral("- a\n"), std::nullopt);
    EXPECT_EQ(trailing.paragraphs[1], MarkdownSpans::baseParagraph(F)) << "the empty last line";
    // With no runs there is nothing to point to, so callers must expect null.
    EXPECT_EQ(empty.spanAt(0), nullptr);
}
