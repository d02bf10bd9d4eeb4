/*
 * Checks the issues that Chapter::validate returns for chapters built directly in memory, without
 * any JSON. Small builders make a block, adjust it and wrap it in a chapter, and the tests compare
 * the resulting list, usually as text through description(), so both the wording and the order of
 * issues count. The cases go from findings about the whole chapter, through the rules for each
 * block kind, to references between verses, profiles, conversations and scenes, and end with the
 * quoting of values in messages. Validation does not stop at the first finding, so one chapter can
 * yield several.
 */
#include "dialogue_format/Chapter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace dialogue_format;

namespace {

// Keeps the order of the issues, and each text carries severity, verse and message, so comparing
// two string lists covers all three.
QStringList descriptions(const QList<ValidationIssue>& issues) {
    QStringList out;
    for (const ValidationIssue& issue : issues) out.append(issue.description());
    return out;
}

// Sets just the verse and the kind and leaves the optional fields absent, which lets the "bare"
// cases show what a kind demands.
Block block(std::int64_t v, BlockKind kind) {
    Block b;
    b.v = v;
    b.kind = kind;
    return b;
}

// The schema version is left at its default, which has to be a supported one or the clean cases
// would report an issue. No speakers are listed either, so speaker names go unchecked unless a
// test adds some.
Chapter chapterOf(QList<Block> blocks) {
    Chapter c;
    c.book = "John";
    c.chapter = 4;
    c.blocks = std::move(blocks);
    return c;
}

// Works on its own copy and returns it, so a table entry can adjust a fresh block inside the
// initialiser.
template <typename F>
Block with(Block b, F change) {
    change(b);
    return b;
}

}  // namespace

TEST(ChapterValidator, IssueTextForm) {
    EXPECT_EQ((ValidationIssue{ValidationIssue::Severity::error, 3, "m"}.description()), "[error v3] m");
    // The sign is kept, so verse -1 prints as "v-1"; an issue without a verse drops that part
    // together with its space.
    EXPECT_EQ((ValidationIssue{ValidationIssue::Severity::warning, -1, "m"}.description()),
              "[warning v-1] m");
    EXPECT_EQ((ValidationIssue{ValidationIssue::Severity::error, std::nullopt, "no blocks"}.description()),
              "[error] no blocks");
}

TEST(ChapterValidator, VersionTwoWithoutBlocksGivesTwoChapterIssues) {
    // Both problems belong to the chapter as a whole and so carry no verse. The unsupported
    // version does not keep the missing blocks from being reported after it.
    Chapter c = chapterOf({});
    c.schemaVersion = 2;
    EXPECT_EQ(c.validate(),
              (QList<ValidationIssue>{
                  {ValidationIssue::Severity::error, std::nullopt, "unsupported schemaVersion 2"},
                  {ValidationIssue::Severity::error, std::nullopt, "no blocks"},
              }));
    // Versions below the supported one are refused as well. The block added next is valid, which
    // leaves the version as the single issue.
    c.schemaVersion = 0;
    c.blocks = {with(block(1, BlockKind::narr), [](Block& b) { b.text = "x"; })};
    EXPECT_EQ(descriptions(c.validate()), QStringList{"[error] unsupported schemaVersion 0"});
}

TEST(ChapterValidator, KindRules) {
    struct Case {
        const char* name;
        Block block;
        QStringList expected;
    };
    const auto text = [](Block& b) { b.text = "Give me to drink."; };
    const QList<Case> cases{
        {"narr clean with to",
         with(block(1, BlockKind::narr),
              [](Block& b) {
                  b.text = "t";
                  // An addressee is allowed on narration; it is not among the speech fields that
                  // the next cases refuse.
                  b.to = "her";
              }),
         {}},
        {"narr bare", block(2, BlockKind::narr), {"[error v2] narr block requires text"}},
        {"narr with sp",
         with(block(2, BlockKind::narr),
              [](Block& b) {
                  b.text = "t";
                  b.sp = "Jesus";
              }),
         {"[error v2] narr block carries speech/poetry fields"}},
        {"narr with lines only",
         with(block(2, BlockKind::narr), [](Block& b) { b.lines = QList<PoeticLine>{}; }),
         {"[error v2] narr block requires text", "[error v2] narr block carries speech/poetry fields"}},
        {"attrib bare",
         block(3, BlockKind::attrib),
         {"[error v3] attrib block requires text", "[error v3] attrib block requires sp"}},
        {"attrib clean",
         with(block(3, BlockKind::attrib),
              [](Block& b) {
                  b.text = "saith";
                  b.sp = "Jesus";
              }),
         {}},
        {"speech bare",
         block(4, BlockKind::speech),
         {"[error v4] speech block requires sp",
          "[error v4] speech block requires exactly one of text | lines"}},
        {"speech both",
         with(block(4, BlockKind::speech),
              [](Block& b) {
                  b.sp = "Jesus";
                  b.text = "a";
                  // Presence is what counts for speech: an empty list beside a text already makes
                  // two sources.
                  b.lines = QList<PoeticLine>{};
              }),
         {"[error v4] speech block requires exactly one of text | lines"}},
        {"speech text",
         with(block(4, BlockKind::speech),
              [&](Block& b) {
                  b.sp = "Jesus";
                  text(b);
              }),
         {}},
        {"speech empty lines",
         with(block(4, BlockKind::speech),
              [](Block& b) {
                  b.sp = "Jesus";
                  // On its own, the same empty list is enough to meet the speech rule.
                  b.lines = QList<PoeticLine>{};
              }),
         {}},
        {"poetry bare", block(5, BlockKind::poetry), {"[error v5] poetry block requires lines"}},
        {"poetry empty lines and text",
         with(block(5, BlockKind::poetry),
              [](Block& b) {
                  // Poetry is stricter than speech and treats an empty list as missing. The text
                  // is then reported as a second, separate issue.
                  b.lines = QList<PoeticLine>{};
                  b.text = "x";
              }),
         {"[error v5] poetry block requires lines", "[error v5] poetry block must not carry text"}},
        {"prose bare",
         block(6, BlockKind::prose),
         {"[error v6] prose block requires text", "[error v6] prose block requires unit"}},
        {"prose conn not a prefix",
         with(block(6, BlockKind::prose),
              [](Block& b) {
                  b.text = "And he said";
                  b.unit = 1;
                  b.conn = "But";
              }),
         {"[error v6] conn \"But\" is not a prefix of the verse text"}},
        {"prose conn prefix",
         with(block(6, BlockKind::prose),
              [](Block& b) {
                  b.text = "And he said";
                  b.unit = 1;
                  b.conn = "And";
              }),
         {}},
        {"prose conn empty",
         with(block(6, BlockKind::prose),
              [](Block& b) {
                  b.text = "x";
                  b.unit = 1;
                  // An empty string is a prefix of any text, so this passes.
                  b.conn = "";
              }),
         {}},
        {"prose conn differs in case",
         with(block(6, BlockKind::prose),
              [](Block& b) {
                  b.text = "and";
                  // Zero is a present unit; the rule asks whether the field is there, not whether
                  // it is positive.
                  b.unit = 0;
                  b.conn = "And";
              }),
         {"[error v6] conn \"And\" is not a prefix of the verse text"}},
        {"prose conn without text",
         with(block(6, BlockKind::prose),
              [](Block& b) {
                  b.unit = 1;
                  // With no text there is nothing to compare conn with, so the missing text is
                  // reported once and no prefix issue is added.
                  b.conn = "And";
              }),
         {"[error v6] prose block requires text"}},
        {"list bare with em",
         with(block(7, BlockKind::list),
              [](Block& b) {
                  // Unlike conn, em phrases are still looked up when the text is missing, so "Huz"
                  // is reported too. The empty phrase gives no issue.
                  b.em = QStringList{"Huz", ""};
              }),
         {"[error v7] list block requires text", "[error v7] em phrase \"Huz\" not found in text"}},
        {"list em in order",
         with(block(7, BlockKind::list),
              [](Block& b) {
                  b.text = "Huz his firstborn, and Buz";
                  // The search is case-sensitive, so "huz" fails although the text starts with
                  // "Huz". "Buz" is found, and the other phrases are reported in the order of this
                  // list, not in that of the text.
                  b.em = QStringList{"Kemuel", "Buz", "huz", "Aram"};
              }),
         {"[error v7] em phrase \"Kemuel\" not found in text",
          "[error v7] em phrase \"huz\" not found in text",
          "[error v7] em phrase \"Aram\" not found in text"}},
        // Fields a kind does not mention are not checked for it.
        {"em ignored on narr",
         with(block(8, BlockKind::narr),
              [](Block& b) {
                  b.text = "t";
                  b.em = QStringList{"zzz"};
                  b.voice = "v";
                  b.unit = 2;
              }),
         {}},
    };
    // Each block gets a chapter of its own, so the issues of one case cannot show up in another.
    for (const Case& c : cases)
        EXPECT_EQ(descriptions(chapterOf({c.block}).validate()), c.expected) << c.name;
}

TEST(ChapterValidator, LineIndentsAndSpeakers) {
    Block poem = block(9, BlockKind::poetry);
    // Both ends of the range 0 to 3 are allowed: 0 and 3 pass, while 4 and -1 are each reported in
    // line order. The speech block below shows that the rule is not limited to poetry.
    poem.lines = QList<PoeticLine>{{"a", 0}, {"b", 3}, {"c", 4}, {"d", -1}, {"e", 1}, {"f", 2}};
    Block speech = block(10, BlockKind::speech);
    speech.sp = "jesus";
    speech.lines = QList<PoeticLine>{{"Go thy way;", 7}};
    Chapter c = chapterOf({poem, speech});
    EXPECT_EQ(descriptions(c.validate()), (QStringList{"[error v9] line indent 4 out of range 0...3",
                                                       "[error v9] line indent -1 out of range 0...3",
                                                       "[error v10] line indent 7 out of range 0...3"}));
    // Speaker names compare exactly, and only when the chapter lists speakers.
    c.speakers = {{"Jesus", Speaker::Reserved::christ}};
    const auto issues = c.validate();
    // The three indent errors from before plus one new warning. Stopping here on a mismatch also
    // keeps last() from being called on an empty list.
    ASSERT_EQ(issues.size(), 4);
    // An unlisted speaker is a warning, whereas the broken references tested further down are
    // errors.
    EXPECT_EQ(issues.last(), (ValidationIssue{ValidationIssue::Severity::warning, 10,
                                              "speaker \"jesus\" not in speakers list"}));
    EXPECT_EQ(issues.last().description(), "[warning v10] speaker \"jesus\" not in speakers list");
}

TEST(ChapterValidator, ReferencesComeOutInVerseOrder) {
    Block narr = block(1, BlockKind::narr);
    narr.text = "t";
    Chapter c = chapterOf({narr});
    c.profiles = {{"abr", "abraham_58", "Abraham", "", Profile::Kind::person}};
    // Only "abr" is a known key. Verse 12 names "isa" twice and gets two reports, so repeats are
    // not merged. The verses are written out of order on purpose, because the map sorts them.
    c.verseProfiles = {{12, {"isa", "abr", "isa"}}, {2, {"moriah"}}};
    // A range is inverted when the first verse is greater than the last: 9 to 4 and 2 to 1 are
    // reported, while 4 to 4 is a valid single verse. The letter goes into the message as it
    // stands, with its quotation marks unescaped.
    c.conversations = {{"a", "", "", 9, 4}, {"b", "", "", 4, 4}, {"\"c\"", "", "", 2, 1}};
    c.convOf = {{30, "a"}, {5, "z"}, {1, "b"}};
    c.scenes = {{"Abraham"}, {"Isaac"}};
    // Two scenes allow the indexes 0 and 1, so verse 4 passes while -1, 2 and 5 are out of range.
    c.sceneOf = {{20, 5}, {3, -1}, {4, 1}, {1, 2}};
    // Verse order holds within a group, not across the list: profile references come first, then
    // conversation references, scene indexes and finally inverted ranges.
    EXPECT_EQ(descriptions(c.validate()),
              (QStringList{
                  "[error v2] verseProfiles references unknown profile key \"moriah\"",
                  "[error v12] verseProfiles references unknown profile key \"isa\"",
                  "[error v12] verseProfiles references unknown profile key \"isa\"",
                  "[error v5] convOf references unknown conversation \"z\"",
                  "[error v1] sceneOf index 2 out of range for 2 scenes",
                  "[error v3] sceneOf index -1 out of range for 2 scenes",
                  "[error v20] sceneOf index 5 out of range for 2 scenes",
                  "[error] conversation a has inverted verse range",
                  "[error] conversation \"c\" has inverted verse range",
              }));
    // With no scenes, sceneOf is not checked; with no profiles or conversations, every reference is reported.
    c.scenes.clear();
    c.profiles.clear();
    c.conversations.clear();
    // The inverted ranges are gone along with the conversations that held them, and "abr" and "b",
    // accepted before, now count as unknown.
    EXPECT_EQ(descriptions(c.validate()),
              (QStringList{
                  "[error v2] verseProfiles references unknown profile key \"moriah\"",
                  "[error v12] verseProfiles references unknown profile key \"isa\"",
                  "[error v12] verseProfiles references unknown profile key \"abr\"",
                  "[error v12] verseProfiles references unknown profile key \"isa\"",
                  "[error v1] convOf references unknown conversation \"b\"",
                  "[error v5] convOf references unknown conversation \"z\"",
                  "[error v30] convOf references unknown conversation \"a\"",
              }));
}

TEST(ChapterValidator, QuotedValuesEscapeQuotesAndControls) {
    struct Case {
        QString sp;
        QString shown;
    };
    const QList<Case> cases{
        {"The \"LORD\"", R"("The \"LORD\"")"},
        {"Naomi's", R"("Naomi\'s")"},
        {"back\\slash", R"("back\\slash")"},
        {"a\nb\rc\td", R"("a\nb\rc\td")"},
        {QString("nul") + QChar(0), R"("nul\0")"},
        {"bell\x07 esc\x1b del\x7f", R"("bell\u{7} esc\u{1b} del\u{7f}")"},
        {"Judæa \u2019 \u05d0", "\"Judæa \u2019 \u05d0\""},
    };
    for (const Case& c : cases) {
        Block b = block(1, BlockKind::speech);
        b.sp = c.sp;
        b.text = "x";
        Chapter chapter = chapterOf({b});
        // The speaker check runs only when the chapter lists speakers, so one name that matches
        // none of the cases is needed to bring out the warning.
        chapter.speakers = {{"Jesus", std::nullopt}};
        EXPECT_EQ(descriptions(chapter.validate()),
                  QStringList{"[warning v1] speaker " + c.shown + " not in speakers list"});
    }
}
