/*
 * Checks how flat store rows become glosses, margin topics and red spans keyed by verse, and how
 * the note actions turn optional callbacks into menu titles and links. Empty parts are dropped
 * during assembly, so the tests compare the keys left in each map as well as the values. The
 * action tests fill in callbacks step by step, because an entry appears only once what it needs is
 * present.
 */
#include "DodozadAre/ChapterApparatus.h"
#include "DodozadAre/ReadingNoteActions.h"

#include <gtest/gtest.h>

using namespace DodozadAre;

TEST(ChapterApparatus, EmptyOnlyWhenAllThreeAreEmpty) {
    ChapterApparatus apparatus;
    EXPECT_TRUE(apparatus.isEmpty());
    apparatus.glossesByVerse[3] = {{"wist", "knew", "", ""}};  // a gloss without Webster still counts
    EXPECT_FALSE(apparatus.isEmpty());
    ChapterApparatus margins;
    // The key alone counts: the note under verse 1 holds nothing, yet the map has an entry.
    margins.marginNotes[1] = {};
    EXPECT_FALSE(margins.isEmpty());
}

TEST(ChapterApparatus, AssembledFromTheStores) {
    const QList<corpus::GlossEntry> glosses = {
        {43003002, "Rabbi", "master", "margin", ""},
        {43003002, "wist", "knew", "archaic", "To know."},
    };
    // The last three digits of an id are the verse, so 43003003 is verse 3. Love is listed first
    // at verse 16 but must land on 3, its lowest verse, and the row for new-birth at 5 must
    // vanish.
    const QList<corpus::TopicTag> topics = {
        {43003016, "love", "Love", 3, ""},
        {43003003, "new-birth", "Born again", 1, ""},
        {43003005, "new-birth", "Born again", 1, ""},
        {43003003, "love", "Love", 3, ""},
    };
    const QMap<std::int64_t, QList<RedSpan>> red = {{43003003, {{30, 93}}}, {43003004, {}}};
    const auto apparatus = ChapterApparatus::assemble(glosses, topics, red);
    ASSERT_TRUE(apparatus);
    EXPECT_EQ(apparatus->glossesByVerse.keys(), QList<std::int64_t>{2});
    // The store row puts the source before the Webster text and Gloss holds them the other way
    // round, so a mix-up shows here.
    EXPECT_EQ(apparatus->glossesByVerse[2][1], (Gloss{"wist", "knew", "To know.", "archaic"}));
    // Each topic once, at its first verse, in the store's order within a verse.
    EXPECT_EQ(apparatus->marginNotes.keys(), QList<std::int64_t>{3});
    EXPECT_EQ(apparatus->marginNotes[3].right,
              (QList<MarginNote::Topic>{{"new-birth", "Born again"}, {"love", "Love"}}));
    EXPECT_EQ(apparatus->redSpansByVerse.keys(), QList<std::int64_t>{3});

    // A verse with no spans is dropped, which leaves nothing to assemble.
    EXPECT_FALSE(ChapterApparatus::assemble({}, {}, {{43003004, {}}}));
}

TEST(ReadingNoteActions, MenuEntriesFollowWhatIsPresent) {
    ReadingNoteActions actions;
    // Starts as something other than the empty string, to prove that the callback ran.
    QString captured = "untouched";
    actions.captureTitle = [](std::int64_t v) { return QString("New Note on John 3:%1").arg(v); };
    actions.capture = [&](std::int64_t, const QString& text) { captured = text; };
    EXPECT_EQ(actions.captureEntryTitle(16), "New Note on John 3:16");
    actions.capture(16, {});
    EXPECT_EQ(captured, "");  // an empty selection still captures

    EXPECT_FALSE(actions.appendEntryTitle("selected"));  // no target
    EXPECT_FALSE(actions.captureTodayEntryTitle());
    actions.appendTargetTitle = "Study";
    EXPECT_FALSE(actions.appendEntryTitle(""));  // nothing selected
    EXPECT_EQ(actions.appendEntryTitle("selected"), QString("Append to \u201CStudy\u201D"));
    actions.captureToday = [](std::int64_t, const QString&) {};
    EXPECT_EQ(actions.captureTodayEntryTitle(), QString("Capture to Today\u2019s Note"));
}

TEST(ReadingNoteActions, DotWithoutNotesListsNothing) {
    ReadingNoteActions actions;
    actions.dotVerses = {16, 3};
    EXPECT_TRUE(actions.notes(16).isEmpty());  // no callback
    int opened = 0;
    actions.notesForVerse = [&](std::int64_t v) {
        return v == 3 ? QList<ReadingNoteActions::NoteLink>{{"Born again", [&] { ++opened; }}}
                      : QList<ReadingNoteActions::NoteLink>{};
    };
    EXPECT_TRUE(actions.notes(16).isEmpty());
    ASSERT_EQ(actions.notes(3).size(), 1);
    actions.notes(3)[0].open();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(actions.sortedDotVerses(), (QList<std::int64_t>{3, 16}));
}
