#include "corpus/ResearchQuery.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "corpus/SQLiteDB.h"
#include "support/TestSupport.h"

using namespace corpus;

namespace {
struct MatchCase {
    const char* question;
    const char* expected;  // nullptr: no expression
};
}  // namespace

TEST(ResearchQuery, MatchExpressions) {
    const MatchCase cases[] = {
        {"what does the Bible say about Elijah?", "elijah* OR elias*"},
        {"the \"good samaritan\" story", "\"good samaritan\" OR story*"},
        {"is it so", nullptr},
        {"", nullptr},
        {"god", "god"},
        {"lord", "lord*"},
        {"jeremiah", "jeremiah* OR jeremias* OR jeremy*"},
        {"elias", "elias* OR elijah*"},
        // The KJV's forms of a word join it ("charity" is how the KJV says love in 1 Cor 13);
        // "loved" needs no term of its own beside the prefix term love*.
        {"love love LOVE", "love* OR charity* OR loving*"},
        {"\"love\" and love but Love", "\"love\" OR but OR love* OR charity* OR loving*"},
        {"why did Jesus weep", "jesus* OR weep* OR wept*"},
        {"speak", "speak* OR spake* OR spoken*"},
        {"\u201Cbread of life\" today", "\"bread of life\" OR today*"},
        {"an \"unclosed phrase of grace", "unclosed* OR phrase* OR grace*"},
        {"lord's day", "lord* OR day"},
        {"\"   \" faith", "faith*"},
        {"say \"he said \"\"no\"\"\"", "\"he said\" OR \"no\""},
        {"Ἰησοῦς Χριστός", "ἰησοῦς* OR χριστός*"},
        {"ox  \t go", nullptr},
    };
    for (const MatchCase& c : cases) {
        const auto match = ResearchQuery::ftsMatch(QString::fromUtf8(c.question));
        if (c.expected == nullptr) {
            EXPECT_FALSE(match.has_value()) << c.question << " gave " << match.value_or("").toStdString();
        } else {
            EXPECT_EQ(match.value_or("<none>"), QString::fromUtf8(c.expected)) << c.question;
        }
    }
}

TEST(ResearchQuery, PhrasesKeywordsAndVariants) {
    EXPECT_EQ(ResearchQuery::phrases("a \" Good Samaritan\t\" b \"x"), QStringList{"Good Samaritan"});
    EXPECT_EQ(ResearchQuery::keywords("Who was Moses, and who was Aaron? moses"),
              (QStringList{"moses", "aaron"}));
    EXPECT_EQ(ResearchQuery::variants("jeremiah"), (QStringList{"jeremias", "jeremy"}));
    EXPECT_EQ(ResearchQuery::variants("jeremy"), QStringList{"jeremiah"});
    EXPECT_TRUE(ResearchQuery::variants("Elijah").isEmpty());  // no case folding
    EXPECT_EQ(ResearchQuery::stopWords().size(), 90);
    EXPECT_TRUE(ResearchQuery::stopWords().contains("hath"));
}

// Hostile text must give a well-formed expression or none: run each through a real FTS5 table.
TEST(ResearchQuery, HostileQuestionsGiveWellFormedExpressions) {
    QTemporaryDir dir;
    auto db = SQLiteDB::openWritable(dir.path() + "/fts.sqlite");
    db->execScript("CREATE VIRTUAL TABLE f USING fts5(text); INSERT INTO f VALUES ('grace and peace');");
    QString control;
    for (char16_t c = 0; c < 32; ++c) control.append(QChar(c));
    const QStringList questions = {"\"",
                                   "\"\"\"",
                                   "'single' `back` \u00AB guillemets \u00BB",
                                   "(grace) AND (peace OR",
                                   "text: grace col:peace {text}: x",
                                   "NEAR(grace peace, 2)",
                                   "near(grace",
                                   "*",
                                   "grace*",
                                   "^grace",
                                   "- grace + peace",
                                   QString(10000, QChar('a')),
                                   QString(3000, QChar('"')),
                                   "\u4F60\u597D\u4E16\u754C",
                                   "\u0645\u0631\u062D\u0628\u0627 \u05E9\u05DC\u05D5\u05DD",
                                   control,
                                   "\"a\u0000b\" c\u0000d",
                                   "AND OR NOT",
                                   "\U0001F600 grace \U0001D400\U0001D401\U0001D402",
                                   "e\u0301e\u0301e\u0301"};
    for (const QString& q : questions) {
        const auto match = ResearchQuery::ftsMatch(q);
        if (!match) continue;
        EXPECT_NO_THROW(db->query<std::int64_t>("SELECT rowid FROM f WHERE f MATCH ?", {*match},
                                                [](auto& s) { return s.int64(0); }))
            << q.left(40).toStdString() << " -> " << match->left(80).toStdString();
    }
}

// The word-form table: irregular and old forms both ways; stop words keep their forms too (they are
// matched in runs of the question's words, never searched alone).
TEST(ResearchQuery, WordForms) {
    struct Case {
        const char* word;
        QStringList has;
    };
    const Case cases[] = {
        {"weep", {"wept"}},          {"wept", {"weep"}}, {"speak", {"spake", "spoken"}},
        {"give", {"gave", "given"}}, {"gave", {"give"}}, {"you", {"ye", "thou", "thee"}},
        {"your", {"thy", "thine"}},
    };
    for (const Case& c : cases)
        for (const QString& form : c.has)
            EXPECT_TRUE(ResearchQuery::wordForms(c.word).contains(form))
                << c.word << " lacks " << form.toStdString();
    EXPECT_TRUE(ResearchQuery::wordForms("shepherdess").isEmpty());
    EXPECT_EQ(ResearchQuery::searchForms("weep"), (QStringList{"weep", "wept"}));  // weeping: weep*
    EXPECT_EQ(ResearchQuery::words("The LORD\u2019s day"), (QStringList{"the", "lord", "s", "day"}));
}

// A word the text never uses is searched by a shorter form: "shipwrecked" by the KJV's "shipwreck".
TEST(ResearchQuery, StemsTakeOffOneEnglishEnding) {
    struct Case {
        const char* word;
        QStringList stems;
    };
    const Case cases[] = {
        {"shipwrecked", {"shipwreck"}},
        {"hurting", {"hurt"}},
        {"kings", {"king"}},
        {"carried", {"carry", "carri"}},  // longest first, "ied" before "ed" among equals
        {"goes", {}},                     // "go" and "goe" are too short to search
        {"faith", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ResearchQuery::stems(c.word), c.stems) << c.word;
}

// Past the longest question the rest is not read: a 100 KB hostile string builds the same expression
// as its first part, and the cut never splits a surrogate pair.
TEST(ResearchQuery, AnOverlongQuestionIsReadInPart) {
    QString hostile;
    int n = 0;
    while (hostile.size() < 100 * 1024)
        hostile += QStringLiteral("\"grace%1 ^mercy\" love%1* NEAR(").arg(n++);
    ASSERT_TRUE(ResearchQuery::isCut(hostile));
    const QString head = ResearchQuery::searched(hostile);
    EXPECT_EQ(head.size(), ResearchQuery::longestQuestion);
    EXPECT_EQ(ResearchQuery::ftsMatch(hostile), ResearchQuery::ftsMatch(head));
    EXPECT_EQ(ResearchQuery::keywords(hostile), ResearchQuery::keywords(head));
    EXPECT_FALSE(ResearchQuery::keywords(hostile).contains("love500"));

    const QString astral = QString(ResearchQuery::longestQuestion - 1, u'a') + QStringLiteral("\U0001D400b");
    EXPECT_EQ(ResearchQuery::searched(astral).size(), ResearchQuery::longestQuestion - 1);
    const QString exact = QString(ResearchQuery::longestQuestion, u'a');
    EXPECT_FALSE(ResearchQuery::isCut(exact));
    EXPECT_EQ(ResearchQuery::searched(exact), exact);
}
