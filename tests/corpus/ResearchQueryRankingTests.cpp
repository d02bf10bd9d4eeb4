#include "corpus/ResearchQuery.h"
#include "corpus/ResearchQueryRanking.h"

#include <gtest/gtest.h>

using corpus::ResearchQueryRanking;

namespace {

constexpr std::int64_t verses = 31102;

// The texts in the order the ranking puts them, scored by keywords, with each keyword's verse count.
QStringList order(const QString& question, const QList<std::int64_t>& holding, const QStringList& texts,
                  const QList<double>& bm25 = {}) {
    ResearchQueryRanking ranking(question);
    for (qsizetype k = 0; k < holding.size(); ++k) ranking.setDocumentFrequency(k, holding[k], verses);
    ranking.setScoreByKeywords(true);
    QList<ResearchQueryRanking::Hit> hits;
    for (qsizetype i = 0; i < texts.size(); ++i) hits.append({i, bm25.value(i), texts[i], 0, 0});
    QStringList out;
    for (const auto& hit : ranking.ranked(hits)) out.append(texts[hit.id]);
    return out;
}

}  // namespace

TEST(ResearchQueryRanking, EachKeywordWeighsOnceWhicheverFormsAVerseUses) {
    struct Case {
        const char* what;
        const char* question;
        QList<std::int64_t> holding;  // verses holding each keyword
        QStringList texts;            // the one expected first comes first
        QList<double> bm25;           // FTS5's view, which the keywords' score overrules
    };
    const Case cases[] = {
        // FTS5 weighed "get" and "getting" as two rare words and put this verse first.
        {"forms of one keyword against two keywords",
         "where did Paul get wisdom",
         {160, 400, 230},
         {"Paul departed, and sought wisdom in the city",
          "get thee hence: and with all thy getting get thee out"},
         {-8, -20}},
        // The question's order is not the text's: "was Jesus born" is "Jesus was born".
        {"keywords close together in either order",
         "where was Jesus born",
         {940, 700},
         {"Now when Jesus was born in Bethlehem of Judaea in the days of Herod",
          "Jesus answered and said, I tell you, except a man be born again of the spirit"},
         {-6, -6}},
        // The word the reader typed answers better than another of its forms.
        {"the typed form before another form",
         "drunk",
         {300},
         {"And be not drunk with wine", "And drink not wine"},
         {-5, -9}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(order(c.question, c.holding, c.texts, c.bm25).first(), c.texts.first()) << c.what;
}

TEST(ResearchQueryRanking, ExactFormsMatchOnlyThemselves) {
    ResearchQueryRanking ranking("who keeps hurting me");
    const qsizetype hurting = ranking.keywords().indexOf("hurting");
    ASSERT_GE(hurting, 0);
    ranking.setExactForms(hurting, {"hurt"});
    EXPECT_EQ(ranking.keywordMatch(hurting), "\"hurt\"");
    ranking.setDocumentFrequency(hurting, 50, verses);
    ranking.setScoreByKeywords(true);
    // "hurtful" is not "hurt": a stem is searched as the word itself, not as a prefix.
    const QList<ResearchQueryRanking::Hit> hits{{0, 0, "a hurtful thing", 0, 0},
                                                {1, 0, "they shall not hurt", 0, 0}};
    EXPECT_EQ(ranking.ranked(hits).first().id, 1);
    EXPECT_EQ(ranking.keywordScore({"hurtful"}, 3), 0);
}

// What a question is most about: the keyword the fewest verses hold among those some verse holds
// ("shipwrecked" before "paul" and "get"); a keyword no verse holds is never it, however rare it
// weighs. A text holds a keyword in any of its forms.
TEST(ResearchQueryRanking, TheRarestKeywordTheTextHoldsAndWhoHoldsIt) {
    struct Case {
        const char* question;
        QList<std::int64_t> holding;
        std::optional<qsizetype> rarest;
        const char* text;
        bool textHoldsRarest;
    };
    const Case cases[] = {
        {"where did Paul get shipwrecked", {160, 400, 3}, 2, "thrice I suffered shipwrecked", true},
        {"where did Paul get shipwrecked", {160, 400, 3}, 2, "Paul, a servant of Jesus Christ", false},
        {"who built the ark", {209, 199}, 1, "Make thee an ark of gopher wood", true},
        {"why did Jesus weep", {940, 0}, 0, "Jesus wept", true},  // "weep" held by none: not it
        {"why am I so anxious", {0}, std::nullopt, "Be careful for nothing", false},
        {"the of and", {}, std::nullopt, "the of and", false},  // no keyword at all
    };
    for (const Case& c : cases) {
        ResearchQueryRanking ranking(c.question);
        for (qsizetype k = 0; k < c.holding.size(); ++k)
            ranking.setDocumentFrequency(k, c.holding[k], verses);
        EXPECT_EQ(ranking.rarestHeld(), c.rarest) << c.question;
        if (!c.rarest) continue;
        EXPECT_EQ(ranking.holding(*c.rarest), c.holding[*c.rarest]) << c.question;
        EXPECT_EQ(ranking.holds(*c.rarest, corpus::ResearchQuery::words(c.text)), c.textHoldsRarest)
            << c.question << " / " << c.text;
    }
}
