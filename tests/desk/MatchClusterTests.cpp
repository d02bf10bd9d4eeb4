#include "desk/MatchCluster.h"

#include <gtest/gtest.h>

using desk::MatchCluster;

namespace {

// The text the best cluster covers, or "(none)".
QString bestText(const QString& text, const QList<QStringList>& groups) {
    const auto range = MatchCluster::best(text, groups);
    return range ? text.mid(range->start, range->length) : QStringLiteral("(none)");
}

TEST(MatchCluster, BestPlaceOfTheSearchedWords) {
    const QList<QStringList> stillWaters{{"still"}, {"waters", "water"}};
    const struct {
        const char* text;
        QList<QStringList> groups;
        const char* expected;
    } cases[] = {
        // A lone word near the top loses to the phrase further down.
        {"The waters stood above the mountains. He leadeth me beside the still waters.", stillWaters,
         "still waters"},
        // Both words near each other beat both words far apart; the tighter of two wins.
        {"still they came, and after many days the waters rose; the water is still here", stillWaters,
         "water is still"},
        // The word's other forms count as the word.
        {"He sendeth the springs; be still, for the water runneth", stillWaters, "still, for the water"},
        // Words further apart than the reach do not make a cluster: the first word alone stands.
        {"waters ......................................................................................"
         "..........................................................................................."
         "........................................................................... still",
         stillWaters, "waters"},
        // A word matches by its start ("backwaters" is no water), whatever its case.
        {"Stillness; the backwaters; STILL WATERS", stillWaters, "STILL WATERS"},
        // Of clusters alike, the first.
        {"still waters and still waters", stillWaters, "still waters"},
        {"no word of the search here", stillWaters, "(none)"},
        {"", stillWaters, "(none)"},
        {"still waters", {}, "(none)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bestText(QString::fromUtf8(c.text), c.groups), QString::fromUtf8(c.expected)) << c.text;
}

// The query's keywords give one group each, holding the forms the search used.
TEST(MatchCluster, TermGroupsPerKeyword) {
    const QList<QStringList> groups = MatchCluster::termGroups("the still waters");
    ASSERT_EQ(groups.size(), 2);
    EXPECT_TRUE(groups[0].contains("still"));
    EXPECT_TRUE(groups[1].contains("waters"));
    EXPECT_TRUE(groups[1].contains("water")) << groups[1].join(',').toStdString();
    EXPECT_TRUE(MatchCluster::termGroups("of the").isEmpty());
}

}  // namespace
