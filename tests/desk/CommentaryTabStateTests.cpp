// The commentary tab's rules read without a view: the note covering a verse, the commentator and the
// texts of its headings, empty states and citations.
#include "desk/CommentaryTabState.h"

#include <gtest/gtest.h>
#include <QMimeData>
#include <memory>

namespace {

using State = desk::CommentaryTabState;
using corpus::CommentaryEntry;

// Sets just the id and the two bounds, both inclusive in the cases below; the other fields keep
// their defaults.
CommentaryEntry span(std::int64_t id, std::int64_t start, std::int64_t end) {
    CommentaryEntry covering;
    covering.id = id;
    covering.verseStart = start;
    covering.verseEnd = end;
    return covering;
}

TEST(CommentaryTabState, EntryCoveringTakesTheSpanElseTheNearestBefore) {
    // Verse 8 lies in both 7–9 and 8–8, and the earlier entry in the list wins. Verse 12 lies in
    // none and falls back to entry 4, the last to start before it, although entry 3 reaches
    // further. Verse 1 finds nothing: the entry at verse 0 is no fallback.
    const QList<CommentaryEntry> entries{span(1, 0, 0), span(2, 4, 6), span(3, 7, 9), span(4, 8, 8)};
    const struct {
        std::int64_t verse;
        std::optional<std::int64_t> id;
    } cases[] = {{1, std::nullopt}, {4, 2}, {6, 2}, {8, 3}, {9, 3}, {12, 4}};
    for (const auto& c : cases) {
        const auto found = State::entryCovering(c.verse, entries);
        EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.id) << c.verse;
    }
}

TEST(CommentaryTabState, PositionsFollowAndCommentatorWithoutAStore) {
    // The last number is the largest a signed 64-bit integer holds. It would fit the type and is
    // refused all the same.
    const struct {
        std::optional<QString> position;
        std::optional<std::int64_t> number;
    } positions[] = {{"45002001", 45002001},
                     {"abc", std::nullopt},
                     {std::nullopt, std::nullopt},
                     {"9223372036854775807", std::nullopt},
                     {"", std::nullopt}};
    for (const auto& c : positions)
        EXPECT_EQ(State::positionNumber(c.position), c.number) << c.position.value_or("none").toStdString();

    // A tab with no state does not follow, and its commentator falls back to "jfb".
    auto tab = layout_model::TabDescriptor::make(layout_model::TabKind::commentary, {}, std::nullopt, {});
    EXPECT_FALSE(State::follows(tab));
    EXPECT_EQ(State::followedVerse(tab, 45002003, {45, 2}), std::nullopt);
    EXPECT_EQ(State::sourceID(tab, nullptr), "jfb");
    tab.state = {{"follow", "1"}, {"source", "gill"}};
    EXPECT_TRUE(State::follows(tab));
    // 45002003 is book 45, chapter 2, verse 3, so within the shown chapter the result is the bare
    // verse number 3.
    EXPECT_EQ(State::followedVerse(tab, 45002003, {45, 2}), 3);
    EXPECT_EQ(State::followedVerse(tab, 45003003, {45, 2}), std::nullopt);  // another chapter is shown
    EXPECT_EQ(State::sourceID(tab, nullptr), "gill");
    // The tab's choice of "gill" stands without a store, but its record cannot be looked up, so a
    // citation uses the general word.
    EXPECT_EQ(State::currentSource(nullptr, "gill"), std::nullopt);
    EXPECT_EQ(State::citationName(nullptr, "gill"), "commentary");
    EXPECT_EQ(State::introShownKey("gill", 45), "commentary.introShown.gill.45");
}

TEST(CommentaryTabState, CitationCarriesBothFormsPlainTextFirst) {
    // The function returns a raw pointer that the caller owns. The order of the formats matters to
    // a receiver that takes the first one it can use.
    const std::unique_ptr<QMimeData> data(State::citationMimeData("plain", "> quote"));
    EXPECT_EQ(data->formats().first(), "text/plain");
    EXPECT_EQ(data->text(), "plain");
    EXPECT_EQ(data->data(State::citeQuoteMimeType()), "> quote");
    // A link keeps its label and loses its target; the bold marks go and their text stays.
    EXPECT_EQ(State::cleanNoteText("See [Rom 1:17](verse://45001017), **the just**"),
              "See Rom 1:17, the just");
}

}  // namespace
