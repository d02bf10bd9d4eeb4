/*
 * Builds small chapters into text documents and checks the paragraphs, character formats and
 * custom attributes that the rest of the reader looks up by position. The table-driven cases
 * compare one summary string per paragraph, which covers grouping, numbering and spacing; the
 * later tests look closely at single features such as footers, glosses, headings and colours.
 * Lookups go from a phrase to its position in the plain text and from there to the attributes, so
 * sample phrases have to be distinct or be searched for in order. The chapters go through the same
 * helper, which fixes the body size at 10 and the light appearance, and the expected sizes and
 * margins hold for that size.
 */
#include "ChapterSamples.h"
#include "DodozadAre/ChapterBuilder.h"
#include "DodozadAre/ChapterTextAttributes.h"
#include "DodozadAre/Fonts.h"
#include "DodozadAre/Tokens.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QTextBlock>
#include <QTextCursor>

using namespace DodozadAre;
using namespace samples;
namespace Attr = DodozadAre::ChapterTextAttributes;

namespace {

// The defaults leave out the apparatus and both neighbouring chapters, so a test that passes only
// a chapter gets no glosses and no footer. Apparatus and titles are taken by value and moved on,
// so a test can build twice from the same variables.
std::unique_ptr<QTextDocument> build(const Chapter& chapter, std::optional<ChapterApparatus> apparatus = {},
                                     std::optional<QString> previous = {}, std::optional<QString> next = {},
                                     bool showRedLetter = true) {
    return ChapterBuilder(chapter, 10, std::move(apparatus), std::move(previous), std::move(next),
                          Appearance::light)
        .withRedLetters(showRedLetter)
        .build();
}

// Position of the first occurrence of `needle` in the document's text.
int positionOf(const QTextDocument& document, const QString& needle) {
    // Gives -1 when the text is absent. The plain text has one character for each document
    // position, paragraph breaks included, so the index serves directly as a position; verse
    // numbers are part of the text and are counted.
    return int(document.toPlainText().indexOf(needle));
}

QColor foregroundAt(const QTextDocument& document, int position) {
    // The format is dereferenced unchecked, so the position must lie on a character of the
    // document.
    return Attr::charFormatAt(document, position)->foreground().color();
}

PoeticLine line(const QString& text, std::int64_t indent) { return {text, indent}; }

// One chapter and the paragraphs it must give. In an expected string the text comes first, led by
// its verse number if one is shown; then [tN] is the turn, vN the verse held by the paragraph, @N
// the verse it anchors and +N the space above it. The header paragraphs are not listed.
struct StructureCase {
    const char* name;
    QString book;
    QList<Block> blocks;
    QStringList expected;
};
// A failing case names itself and its book, not the bytes of the struct.
void PrintTo(const StructureCase& c, std::ostream* os) {
    *os << c.name << " (" << c.book.toStdString() << ')';
}

Block voiced(Block b, const QString& voice, const QString& to) {
    b.voice = voice;
    b.to = to;
    return b;
}

// Clears the text so that the lines are the block's only content; with an empty list the block has
// nothing to show at all.
Block withLines(Block b, const QList<PoeticLine>& lines) {
    b.lines = lines;
    b.text.reset();
    return b;
}

// A few rules traced: narration between two speeches of A ends the turn, so they are t0 and t1,
// while an attribution shares the turn of the speech it introduces. A change of list item after an
// earlier one gives +7 instead of +4, so b after a stands apart but b after b does not. Prose
// blocks merge while their units match, two missing units included, and the merged paragraph
// anchors its first verse only: in "3a b 4c" that is 3, so the narration that follows still shows
// and anchors verse 4.
const StructureCase kStructureCases[] = {
    {"speech_narration_speech_gives_two_turns",
     "John",
     {speech(1, "A", "Hi."), narr(1, "He went."), speech(2, "A", "Bye.")},
     {"1Hi. [t0] v1 @1 +1.5", "He went. v1 +4", "2Bye. [t1] v2 @2 +1.5"}},
    {"attribution_spacing_follows_the_speaker",
     "John",
     {attrib(1, "A", "A said,"), speech(1, "A", "Come."), attrib(1, "B", "B said,"), speech(1, "B", "No.")},
     {"1A said, [t0] v1 @1 +6", "Come. [t0] v1 +1.5", "B said, [t1] v1 +6", "No. [t1] v1 +1.5"}},
    {"first_attribution_without_speaker_has_turn_minus_one",
     "John",
     {attrib(1, std::nullopt, "Then")},
     {"1Then [t-1] v1 @1 +0"}},
    {"list_items_across_narration",
     "Numbers",
     {listItem(1, "a", "one"), narr(1, "mid"), listItem(2, "b", "two"), listItem(3, "b", "three")},
     {"1one v1 @1 +4", "mid v1 +4", "2two v2 @2 +7", "3three v3 @3 +4"}},
    {"list_after_an_itemless_list_block",
     "Numbers",
     {listItem(1, std::nullopt, "one"), listItem(2, "b", "two")},
     {"1one v1 @1 +4", "2two v2 @2 +4"}},
    {"prose_of_one_unit_is_one_paragraph",
     "Romans",
     {prose(3, 1, "a"), prose(3, 1, "b"), prose(4, 1, "c"), narr(4, "d")},
     {"3a b 4c @3 +4", "4d v4 @4 +4"}},
    {"parenthetical_prose_is_never_merged",
     "Romans",
     {prose(1, 1, "a"), prose(1, 1, "b", true), prose(1, 1, "c")},
     {"1a @1 +4", "1b +4", "1c +4"}},
    {"prose_units_must_match",
     "Romans",
     {prose(1, 1, "a"), prose(1, 2, "b"), prose(2, std::nullopt, "c"), prose(3, std::nullopt, "d")},
     {"1a @1 +4", "1b +4", "2c 3d @2 +4"}},
    {"song_of_solomon_verse_is_numbered_beneath_its_voice_label",
     "Song of Solomon",
     {voiced(poetry(1, {line("a", 0), line("b", 1)}), "Bride", "Groom")},
     {"[BRIDE \u2192 Groom] v1 @1 +4", "1a v1 +0", "b v1 +0"}},
    {"label_without_lines_leaves_the_number_to_the_next_block",
     "Song of Solomon",
     {voiced(poetry(2, {}), "Bride", "Groom"), poetry(2, {line("a", 0)}), poetry(3, {line("b", 0)})},
     {"[BRIDE \u2192 Groom] v2 @2 +4", "2a v2 +4", "3b v3 @3 +4"}},
    {"voice_outside_song_of_solomon_is_not_labelled",
     "Psalms",
     {voiced(poetry(1, {line("a", 0), line("b", 1)}), "Bride", "Groom")},
     {"1a v1 @1 +4", "b v1 +0"}},
    {"speech_given_as_lines",
     "John",
     {withLines(speech(1, "A", {}), {line("x", 0), line("y", 1)})},
     {"1x [t0] v1 @1 +0", "y [t0] v1 +0"}},
    {"speech_with_no_lines_yields_no_paragraph",
     "John",
     {withLines(speech(1, "A", {}), {}), narr(1, "z")},
     {"1z v1 @1 +4"}},
};

// GoogleTest makes a new fixture object for each case, so no case shares its TempHome with
// another.
class ChapterBuilderStructure : public ::testing::TestWithParam<StructureCase> {
protected:
    testsupport::TempHome home;
};

}  // namespace

TEST_P(ChapterBuilderStructure, Paragraphs) {
    const StructureCase& c = GetParam();
    const auto document = build(chapter(c.blocks, c.book));
    // The whole list is compared, so an extra, missing or reordered paragraph fails as well as a
    // wrong one.
    EXPECT_EQ(summaries(*document), c.expected);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ChapterBuilderStructure, ::testing::ValuesIn(kStructureCases),
                         [](const auto& info) { return std::string(info.param.name); });

class ChapterBuilderTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
};

TEST_F(ChapterBuilderTest, NoBlocksAndNoLabelsGiveTheHeaderOnly) {
    const auto twoLine = build(chapter({}));
    // The book's name heads every chapter, whatever long title a typeset file carries.
    EXPECT_EQ(twoLine->toPlainText(), "GENESIS\nChapter III");
    // A new QTextDocument already has one empty block; the header has to fill it, or a third block
    // would show up here.
    EXPECT_EQ(twoLine->blockCount(), 2);
    EXPECT_EQ(twoLine->lastBlock().blockFormat().bottomMargin(), 0);
    // The mask drops any vertical alignment flags, leaving the horizontal part to compare.
    EXPECT_EQ(twoLine->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_FALSE(Attr::blockVerse(twoLine->firstBlock()));
    EXPECT_FALSE(Attr::verseAt(*twoLine, 0));

    const auto threeLine = build(chapter({}, "Genesis", "In the beginning"));
    EXPECT_EQ(threeLine->toPlainText(), "GENESIS\nChapter III\nIn the beginning");
    // A chapter of the Psalms is a psalm, numbered as the reader cites it.
    Chapter psalm = chapter({}, "Psalms");
    psalm.chapter = 23;
    EXPECT_EQ(build(psalm)->toPlainText(), "PSALMS\nPsalm 23");
    const QTextBlockFormat subtitle = threeLine->lastBlock().blockFormat();
    EXPECT_DOUBLE_EQ(subtitle.topMargin(), 2);
    EXPECT_DOUBLE_EQ(subtitle.bottomMargin(), 24);
    EXPECT_TRUE(Attr::charFormatAt(*threeLine, positionOf(*threeLine, "beginning"))->fontItalic());
}

TEST_F(ChapterBuilderTest, FooterLinksCarryTheirDeltaAndNoVerse) {
    struct Case {
        std::optional<QString> previous, next;
        QString text;
    };
    const Case cases[] = {
        {"Genesis 2", "Genesis 4", "\u2190 Genesis 2      \u00B7      Genesis 4 \u2192"},
        {std::nullopt, "Genesis 4", "Genesis 4 \u2192"},
        {"Genesis 2", std::nullopt, "\u2190 Genesis 2"},
    };
    for (const Case& c : cases) {
        const auto document = build(chapter({narr(1, "Text.")}), {}, c.previous, c.next);
        const QTextBlock footer = document->lastBlock();
        EXPECT_EQ(footer.text(), c.text);
        EXPECT_DOUBLE_EQ(footer.blockFormat().topMargin(), 30);
        EXPECT_FALSE(Attr::blockVerse(footer));
        const int start = footer.position();
        // The first character belongs to the previous link if there is one, otherwise to the next
        // link, which then stands alone.
        EXPECT_EQ(Attr::chapterNavDeltaAt(*document, start), c.previous ? -1 : 1) << c.text.toStdString();
        // A block's length counts its closing separator, so the last visible character is at
        // length minus 2: "Genesis 4 →" has 11 characters and length 12, which gives offset 10.
        EXPECT_EQ(Attr::chapterNavDeltaAt(*document, start + footer.length() - 2), c.next ? 1 : -1);
        EXPECT_FALSE(Attr::verseAt(*document, start));
    }
    // With neither neighbour there is no footer paragraph, and the text itself comes last.
    EXPECT_EQ(build(chapter({narr(1, "Text.")}))->lastBlock().text(), "1Text.");
    const auto both = build(chapter({}), {}, "P", "N");
    // The dot between the links belongs to neither, so a click on it leads nowhere.
    EXPECT_FALSE(Attr::chapterNavDeltaAt(*both, positionOf(*both, "\u00B7")));
}

TEST_F(ChapterBuilderTest, RedSpanPastTheVerseEndIsClipped) {
    ChapterApparatus apparatus;
    const QString text = "abcdefghijklmnopqrst";  // 20 characters
    apparatus.redSpansByVerse[1] = {{5, 100}};
    apparatus.redSpansByVerse[2] = {{25, 3}, {-4, -2}};  // wholly outside: dropped
    const auto document = build(chapter({narr(1, text), narr(2, "xyz")}), apparatus);
    // The phrase is found after the verse number, and span offsets count from the same place:
    // offset 5 is the letter f, and the number before the text takes no part.
    const int start = positionOf(*document, text);
    const QColor red = Tokens::redLetter().resolve(Appearance::light);
    const QColor ink = Tokens::ink().resolve(Appearance::light);
    EXPECT_EQ(foregroundAt(*document, start + 4), ink);
    EXPECT_EQ(foregroundAt(*document, start + 5), red);
    EXPECT_EQ(foregroundAt(*document, start + 19), red);
    EXPECT_EQ(foregroundAt(*document, start - 1),
              Tokens::accent().resolve(Appearance::light));  // verse number
    for (int i = 0; i < 3; ++i) EXPECT_EQ(foregroundAt(*document, positionOf(*document, "xyz") + i), ink);
}

// Red comes from two sources, the block's christ flag and the spans of the apparatus. Verse 1 uses
// the first and verse 2 the second, so the preference has to switch off both.
TEST_F(ChapterBuilderTest, RedLettersFollowThePreference) {
    Block words = speech(1, "Jesus", "Follow me.");
    words.christ = true;
    ChapterApparatus apparatus;
    apparatus.redSpansByVerse[2] = {{0, 4}};
    const Chapter c = chapter({words, narr(2, "And they followed.")});
    const QColor red = Tokens::redLetter().resolve(Appearance::light);
    const QColor ink = Tokens::ink().resolve(Appearance::light);

    auto document = build(c, apparatus);
    EXPECT_EQ(foregroundAt(*document, positionOf(*document, "Follow")), red);
    EXPECT_EQ(foregroundAt(*document, positionOf(*document, "And they")), red);

    document = build(c, apparatus, {}, {}, false);
    EXPECT_EQ(foregroundAt(*document, positionOf(*document, "Follow")), ink);
    EXPECT_EQ(foregroundAt(*document, positionOf(*document, "And they")), ink);
}

TEST_F(ChapterBuilderTest, GlossWordIsMarkedOncePerVerse) {
    ChapterApparatus apparatus;
    // The second word is no valid regular expression because of its open bracket. It does not
    // occur in the text and must not keep the first word from being marked.
    apparatus.glossesByVerse[1] = {{"firmament", "expansion", "The sky.", ""},
                                   {"ab(", "bad pattern text", "", ""}};
    apparatus.glossesByVerse[2] = {{"Firmament", "expansion", "", ""}};
    const auto document =
        build(chapter({narr(1, "Let the firmament divide; the firmament stays."),
                       prose(2, 1, "Under the FIRMAMENT."), prose(3, 1, "firmament again")}),
              apparatus);
    // The second search starts one character past the first hit, which tells the two occurrences
    // in verse 1 apart.
    const QString plain = document->toPlainText();
    const int first = int(plain.indexOf("firmament"));
    const int second = int(plain.indexOf("firmament", first + 1));
    const auto mark = Attr::glossAt(*document, first);
    ASSERT_TRUE(mark);
    EXPECT_EQ(*mark, (Attr::GlossMark{"firmament", "expansion", "The sky.", ""}));
    // The word has nine letters, so offset 8 is its last letter and offset 9 the space after it;
    // the mark covers exactly the word.
    EXPECT_TRUE(Attr::glossAt(*document, first + 8));
    EXPECT_FALSE(Attr::glossAt(*document, first + 9));
    EXPECT_FALSE(Attr::glossAt(*document, first - 1));
    EXPECT_FALSE(Attr::glossAt(*document, second));
    const auto format = Attr::charFormatAt(*document, first);
    EXPECT_EQ(format->underlineStyle(), QTextCharFormat::DotLine);
    EXPECT_EQ(format->underlineColor(), Tokens::muted().resolve(Appearance::light));

    // In prose the gloss is sought within its own block's range, case-insensitively, and lies
    // inside the block's verse; verse 3 has no gloss of its own.
    const int upper = int(plain.indexOf("FIRMAMENT"));
    // The mark keeps the spelling of the gloss entry, not the capitals of the text it was found
    // in.
    EXPECT_EQ(Attr::glossAt(*document, upper)->word, "Firmament");
    EXPECT_EQ(Attr::verseAt(*document, upper), 2);
    EXPECT_FALSE(Attr::glossAt(*document, int(plain.indexOf("firmament again"))));
}

TEST_F(ChapterBuilderTest, GlossCarriesWhereItsDefinitionComesFrom) {
    ChapterApparatus apparatus;
    // The third field, the Webster text, is empty while the fourth is filled, so the source must
    // come through without a Webster definition beside it.
    apparatus.glossesByVerse[1] = {{"firmament", "Heb. expansion", "", "KJV 1611 translators\u2019 margin"}};
    const auto document = build(chapter({narr(1, "Let the firmament divide.")}), apparatus);
    const auto mark = Attr::glossAt(*document, positionOf(*document, "firmament"));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->source, "KJV 1611 translators\u2019 margin");
}

TEST_F(ChapterBuilderTest, PsalmTitlesStandAboveTheirVerseInNoVerse) {
    Chapter psalm = chapter({poetry(1, {line("LORD, how are they increased that trouble me!", 0)}),
                             poetry(2, {line("Many there be which say of my soul,", 0)})},
                            "Psalms");
    // Headings are keyed by the verse they stand above. The second begins with a Hebrew letter,
    // which matters for the direction checked below.
    psalm.headings = {{1, "A Psalm of David, when he fled from Absalom his son."}, {2, "\u05D1 BETH."}};
    auto document = build(psalm);
    const QString plain = document->toPlainText();
    const int title = positionOf(*document, "A Psalm of David");
    const int acrostic = positionOf(*document, "\u05D1 BETH.");
    ASSERT_GE(title, 0);
    ASSERT_GE(acrostic, 0);
    EXPECT_LT(title, positionOf(*document, "1LORD"));
    EXPECT_LT(acrostic, positionOf(*document, "2Many"));
    // Titles are paragraphs of their own that belong to no verse.
    for (int at : {title, acrostic}) {
        EXPECT_FALSE(Attr::verseAt(*document, at));
        EXPECT_FALSE(Attr::blockAnchor(document->findBlock(at)));
        EXPECT_EQ(document->findBlock(at).text(), at == title ? psalm.headings[1] : psalm.headings[2]);
    }
    EXPECT_EQ(document->findBlock(acrostic).blockFormat().alignment(), Qt::AlignHCenter);
    // Qt takes an unset direction from the first strong character, which here is Hebrew and would
    // turn the paragraph right to left; the direction must be set explicitly.
    EXPECT_EQ(document->findBlock(acrostic).blockFormat().layoutDirection(), Qt::LeftToRight);
    // The anchor stays with the verse's own paragraph, not with the title above it.
    EXPECT_EQ(Attr::blockAnchor(document->findBlock(positionOf(*document, "1LORD"))), 1);

    // A typeset psalm that shows its title as the subtitle does not print it twice.
    psalm.display.subtitle = psalm.headings[1];
    document = build(psalm);
    // Both places hold the same string, so a count of 2 would mean that the heading was printed
    // under the subtitle again.
    EXPECT_EQ(document->toPlainText().count("A Psalm of David"), 1);
}

TEST_F(ChapterBuilderTest, ChapterWithoutApparatusCarriesNoGlossKeys) {
    const auto document = build(chapter({narr(1, "Let the firmament divide.")}));
    // Each run of each paragraph is visited, and the test is for the property itself: a key set to
    // an empty value would fail too.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            for (int key : {Attr::glossWord, Attr::glossDefinition, Attr::glossWebster})
                EXPECT_FALSE(it.fragment().charFormat().hasProperty(key));
}

TEST_F(ChapterBuilderTest, ProseVerseMarksAreSetBlockByBlock) {
    // This connective is the start of its text and is styled; the next block's "But" does not
    // begin "Then it was." and must change nothing.
    Block second = prose(4, 1, "And so it was.");
    second.conn = "And";
    Block noConn = prose(4, 1, "Then it was.");
    noConn.conn = "But";
    const auto document = build(chapter({prose(3, 1, "First."), second, noConn}));
    const QTextBlock para = document->lastBlock();
    EXPECT_EQ(para.text(), "3First. 4And so it was. Then it was.");
    // The paragraph spans verses 3 and 4, so it holds no verse of its own; the verse is kept on
    // the characters instead.
    EXPECT_FALSE(Attr::blockVerse(para));
    // Offsets into "3First. 4And so": 0 is the number, 1 to 6 the first text, 7 the joining space,
    // 8 the next number, 9 to 11 the connective and 12 the space after it.
    const int p = para.position();
    EXPECT_EQ(Attr::verseNumberTapAt(*document, p), 3);
    EXPECT_FALSE(Attr::charFormatAt(*document, p)->hasProperty(Attr::verseID));  // the number
    EXPECT_EQ(Attr::verseAt(*document, p + 1), 3);
    EXPECT_FALSE(Attr::verseAt(*document, p + 7));  // the space between blocks
    EXPECT_EQ(Attr::verseNumberTapAt(*document, p + 8), 4);
    EXPECT_EQ(Attr::verseAt(*document, p + 9), 4);

    const auto connective = Attr::charFormatAt(*document, p + 9);
    EXPECT_EQ(connective->fontCapitalization(), QFont::SmallCaps);
    EXPECT_EQ(connective->fontWeight(), QFont::DemiBold);
    EXPECT_EQ(connective->foreground().color(), Tokens::connective().resolve(Appearance::light));
    EXPECT_DOUBLE_EQ(connective->fontLetterSpacing(), 0.2);
    const auto rest = Attr::charFormatAt(*document, p + 12);
    EXPECT_NE(rest->fontCapitalization(), QFont::SmallCaps);
    // A connective that does not begin the text is not shown apart.
    EXPECT_NE(Attr::charFormatAt(*document, positionOf(*document, "Then"))->fontCapitalization(),
              QFont::SmallCaps);
}

TEST_F(ChapterBuilderTest, DialogueParagraphsCarryTurnColourAndVerseOnTheParagraph) {
    Chapter c =
        chapter({speech(1, "Jesus", "Come."), speech(2, "Peter", "Lord."), speech(3, "Stranger", "Who?")});
    // Jesus has a reserved colour, Peter is declared without one, and Stranger is not declared at
    // all, so the three paragraphs take three different paths to a colour.
    c.speakers = {{"Jesus", dialogue_format::Speaker::Reserved::christ}, {"Peter", std::nullopt}};
    c.scenes = {{"Jesus"}, {"Peter", "Jesus"}};
    // Maps a verse to an index into the scenes. Verse 1 has no entry, verse 2 uses the second
    // scene, and 7 lies past the end of the two.
    c.sceneOf = {{2, 1}, {3, 7}};
    const auto document = build(c);
    // Steps over the two header paragraphs, the book's name and the chapter line.
    QTextBlock b = document->begin().next().next();
    EXPECT_EQ(Attr::blockRailColor(b), Tokens::reservedSpeakers()["christ"]);
    b = b.next();
    // Peter stands first in his scene and so gets the first colour of the rotation.
    EXPECT_EQ(Attr::blockRailColor(b), Tokens::speakerRotation()[0]);
    b = b.next();
    EXPECT_EQ(Attr::blockRailColor(b), Tokens::standardGray());  // scene 7 is out of range: scene 0
    // Turns count from zero, so the third speaker in a row has turn 2.
    EXPECT_EQ(Attr::blockTurn(b), 2);
    EXPECT_EQ(Attr::blockVerse(b), 3);
    EXPECT_EQ(Attr::verseAt(*document, b.position()), 3);  // the verse number too
    EXPECT_EQ(Attr::anchorBlock(*document, 2).text(), "2Lord.");
    // A verse that is not in the chapter gives an invalid block, which callers can test for.
    EXPECT_FALSE(Attr::anchorBlock(*document, 9).isValid());
}

TEST_F(ChapterBuilderTest, ParagraphStylesAndRunTypography) {
    Block lines = withLines(speech(1, "A", {}), {line("flush", 0), line("deep", 2)});
    Block standalone = poetry(2, {line("alone", 0), line("last", 1)});
    // Adds the space of 9 below the block; it falls on the last line only, as the table shows.
    standalone.standalone = true;
    const auto document =
        build(chapter({attrib(1, "A", "He said,"), lines, standalone, prose(3, 1, "aside", true)}));
    // The margins expected at body size 10. A line starts at left plus indent: "flush" begins at
    // 24 - 12 = 12 and its wrapped lines at 24. Both "deep" and "last" stand 14 further right than
    // the flush line of their own block.
    struct Expected {
        QString text;
        double left, indent, right, bottom;
    };
    // Qt's left margin is the head indent; its text indent is the first line's offset from it.
    const Expected expected[] = {
        {"1He said,", 8, 0, 8, 0}, {"flush", 24, -12, 8, 0}, {"deep", 38, -12, 8, 0},
        {"2alone", 21, -12, 0, 0}, {"last", 35, -12, 0, 9},  {"3aside", 11, 0, 0, 0},
    };
    QTextBlock b = document->begin().next().next();
    for (const Expected& e : expected) {
        // Stops before reading an invalid block if the chapter gave fewer paragraphs than the
        // table has rows.
        ASSERT_TRUE(b.isValid());
        const QTextBlockFormat f = b.blockFormat();
        EXPECT_EQ(b.text(), e.text);
        EXPECT_DOUBLE_EQ(f.leftMargin(), e.left) << e.text.toStdString();
        EXPECT_DOUBLE_EQ(f.textIndent(), e.indent) << e.text.toStdString();
        EXPECT_DOUBLE_EQ(f.rightMargin(), e.right) << e.text.toStdString();
        EXPECT_DOUBLE_EQ(f.bottomMargin(), e.bottom) << e.text.toStdString();
        EXPECT_EQ(f.lineHeightType(), QTextBlockFormat::ProportionalHeight);
        // Proportional height is a percentage, so this is 1.4 times the natural line height.
        EXPECT_DOUBLE_EQ(f.lineHeight(), 140);
        b = b.next();
    }

    const auto number = Attr::charFormatAt(*document, positionOf(*document, "1He"));
    EXPECT_EQ(number->property(Attr::verseNumberTap).toLongLong(), 1);
    EXPECT_EQ(number->fontWeight(), QFont::DemiBold);
    // Sizes go through the same conversion the fonts use, so the numbers here are in the units of
    // the body size: 6 for the verse number, 9 for the attribution and 9.4 for the aside, against
    // a body of 10.
    EXPECT_DOUBLE_EQ(number->fontPointSize(), Fonts::qtPointSize(6));
    // A positive offset raises the number above the baseline.
    EXPECT_GT(number->baselineOffset(), 0);
    EXPECT_EQ(number->foreground().color(), Tokens::accent().resolve(Appearance::light));
    const auto attribution = Attr::charFormatAt(*document, positionOf(*document, "He said"));
    EXPECT_TRUE(attribution->fontItalic());
    EXPECT_DOUBLE_EQ(attribution->fontPointSize(), Fonts::qtPointSize(9));
    EXPECT_EQ(attribution->foreground().color(), Tokens::attribution().resolve(Appearance::light));
    const auto aside = Attr::charFormatAt(*document, positionOf(*document, "aside"));
    EXPECT_DOUBLE_EQ(aside->fontPointSize(), Fonts::qtPointSize(9.4));
    EXPECT_EQ(aside->foreground().color(), Tokens::parenthetical().resolve(Appearance::light));
}

TEST_F(ChapterBuilderTest, LineBreaksInsideABlockStayInItsParagraph) {
    const auto document = build(chapter({narr(1, "one\ntwo"), poetry(2, {line("a\r\nb", 0)})}));
    // Two header paragraphs and one for each block. A plain newline inserted through a text cursor
    // would start a new paragraph and raise the count.
    EXPECT_EQ(document->blockCount(), 4);
    // Read from the block and not from toPlainText, which would turn the line separator back into
    // a newline.
    EXPECT_EQ(document->findBlockByNumber(2).text(), QString("1one") + QChar::LineSeparator + "two");
}

TEST_F(ChapterBuilderTest, ApplyAppearanceRecoloursWithoutRebuilding) {
    ChapterApparatus apparatus;
    apparatus.glossesByVerse[1] = {{"word", "meaning", "", ""}};
    auto document = build(chapter({narr(1, "A word here.")}), apparatus);
    // Recolouring leaves the text alone, so this position stays good through both changes of
    // appearance.
    const int word = positionOf(*document, "word");
    Attr::applyAppearance(*document, Appearance::dark);
    EXPECT_EQ(foregroundAt(*document, word), Tokens::ink().resolve(Appearance::dark));
    EXPECT_EQ(Attr::charFormatAt(*document, word)->underlineColor(),
              Tokens::muted().resolve(Appearance::dark));
    // The header must follow the change too, not just the body text.
    EXPECT_EQ(foregroundAt(*document, 0), Tokens::muted().resolve(Appearance::dark));
    EXPECT_EQ(Attr::glossAt(*document, word)->definition, "meaning");  // attributes survive
    // Going back to light shows that the first change did not lose what is needed to find each
    // colour again.
    Attr::applyAppearance(*document, Appearance::light);
    EXPECT_EQ(foregroundAt(*document, word), Tokens::ink().resolve(Appearance::light));
}

TEST_F(ChapterBuilderTest, AttributeNames) {
    EXPECT_EQ(Attr::keyName(Attr::railColor), "velmaran.railColor");
    EXPECT_EQ(Attr::keyName(Attr::chapterNavDelta), "velmaran.chapterNavDelta");
    EXPECT_EQ(Attr::keyName(Attr::glossWebster), "velmaran.glossWebster");
    EXPECT_EQ(Attr::keyName(Attr::foregroundToken), "");
    // Verses from a file can be any 64-bit number; they survive the int storage.
    EXPECT_EQ(Attr::integerValue(-1).typeId(), QMetaType::Int);
    // Five billion is above 2,147,483,647, the largest 32-bit int, so it has to be stored in a
    // wider type; small values such as -1 stay an int.
    EXPECT_EQ(Attr::integerValue(5'000'000'000).toLongLong(), 5'000'000'000);
    // Sends the same large number through a whole build, from the block's verse to the lookup by
    // position.
    const auto document = build(chapter({narr(5'000'000'000, "Far.")}));
    EXPECT_EQ(Attr::verseAt(*document, positionOf(*document, "Far")), 5'000'000'000);
}
