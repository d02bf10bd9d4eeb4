/*
 * Checks the rules that turn the words of a modern question into the wording of the King James
 * text, such as "anxiety" into "careful for nothing". Parsing splits a rule line at its arrow into
 * triggers and expansions, and a question fires the rules whose triggers it holds. Their
 * expansions become FTS5 terms joined by OR, or single words to highlight, in rule order. Some
 * tests parse small rule texts of their own, while others use the bundled rules, which are also
 * run against a real index.
 */
#include "corpus/KJVStore.h"
#include "corpus/ResearchLexicon.h"
#include "corpus/ResearchQuery.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace corpus;
using namespace corpus::ResearchLexicon;

namespace {

// Adds the quotes of an FTS5 phrase but doubles none inside, so it suits only phrases that hold no
// double quote.
QString quoted(const QString& phrase) { return '"' + phrase + '"'; }

QStringList termsOf(const QList<Expansion>& expansions) {
    QStringList out;
    for (const Expansion& e : expansions) out.append(term(e));
    return out;
}

}  // namespace

TEST(ResearchLexiconExamples, QuestionsAndTheTermsTheyYield) {
    struct Case {
        const char* question;
        QStringList leadingTerms;  // the clause starts with these, in this order
    };
    // Only the leading terms are listed, because a question may fire further rules and a rule may
    // have more expansions than a case names.
    const Case cases[] = {
        {"Why am I so anxious and worried?",
         {quoted("careful for nothing"), quoted("casting all your care"), quoted("take no thought")}},
        {"anxiety", {quoted("careful for nothing")}},
        {"What does the Bible say about stress at work?", {quoted("careful for nothing")}},
        {"the Lord's supper", {quoted("lord's supper"), quoted("breaking of bread")}},
        {"communion", {quoted("lord's supper")}},
        {"honor your parents", {"honour*", "honoured*", quoted("honour thy father and thy mother")}},
        {"ax", {"axe"}},
        {"Ax!", {"axe"}},
        {"my neighbors", {"neighbour*", "neighbours*"}},
        {"prodigal son", {quoted("younger son"), quoted("riotous living")}},
        {"How should I pray?", {quoted("Our Father which art in heaven")}},  // phrase sees stop words
        {"how to pray for a friend",
         {quoted("friend loveth at all times")}},  // rule order, not question order
        {"free will", {quoted("whosoever will")}},
        {"what is faith?", {quoted("faith is the substance of things hoped for")}},
        {"I need help", {"succour*", quoted("very present help")}},
        {"we all fall short", {quoted("come short"), quoted("all have sinned")}},
    };
    for (const Case& c : cases) {
        const QStringList got = terms(c.question);
        ASSERT_GE(got.size(), c.leadingTerms.size()) << c.question;
        EXPECT_EQ(got.mid(0, c.leadingTerms.size()), c.leadingTerms) << c.question;
        // The clause must be exactly these terms joined by OR. An absent clause would compare as
        // unequal, so this also checks that there is one.
        EXPECT_EQ(ftsClause(c.question), got.join(" OR ")) << c.question;
    }
}

TEST(ResearchLexiconExamples, SatanAndDevilExpandOnceEach) {
    // The first five terms come from the rule that "satan" fires, as the last check shows; "devil"
    // adds the final two. Naming a word twice does not fire its rule twice.
    const QStringList expected{"devil*",
                               "adversary*",
                               quoted("roaring lion"),
                               quoted("prince of the power of the air"),
                               quoted("old serpent"),
                               "satan*",
                               quoted("father of it")};
    EXPECT_EQ(terms("satan and the devil"), expected);
    EXPECT_EQ(terms("the devil and satan"), expected);  // rule order, not question order
    EXPECT_EQ(terms("satan satan"), expected.mid(0, 5));
}

TEST(ResearchLexiconExamples, HonorYourParentsIsTheSpellingRuleThenTheParentsRule) {
    // "honor" gives the two spelling stems, and "parents" the six phrases after them.
    EXPECT_EQ(terms("honor your parents"),
              (QStringList{"honour*", "honoured*", quoted("honour thy father and thy mother"),
                           quoted("train up a child"), quoted("provoke not your children"),
                           quoted("children, obey your parents"), quoted("teach them diligently"),
                           quoted("nurture and admonition")}));
}

TEST(ResearchLexiconExamples, QuestionsThatFireNothing) {
    // Stop words never fire a word or stem trigger on their own, and short or unknown words do nothing.
    for (const char* question : {"", "   ", "will", "what is it", "how should we", "the", "Melchizedek",
                                 "axes", "honorable", "lord s"}) {
        // "axes" and "honorable" stay silent because those triggers are whole words, not stems.
        // The clause is absent rather than an empty string, so a caller can tell that there is
        // nothing to search for.
        EXPECT_TRUE(terms(question).isEmpty()) << question;
        EXPECT_FALSE(ftsClause(question).has_value()) << question;
        EXPECT_TRUE(highlightTerms(question).isEmpty()) << question;
    }
}

TEST(ResearchLexiconMatching, StopWordsCountOnlyInsidePhraseTriggers) {
    // One rule for each kind of trigger: two separate words, a quoted phrase and a stem. "will"
    // would fit the first and the third, but as a stop word it fires neither.
    const auto rules = parse("the will -> stopped\n\"will of god\" -> phrased\nwil* -> stemmed\n");
    struct Case {
        const char* question;
        QStringList expected;
    };
    const Case cases[] = {
        {"the will", {}},                         // both words are stop words
        {"will of God", {"phrased*"}},            // a phrase trigger sees them
        {"God's willing servant", {"stemmed*"}},  // "willing" is content, starts with "wil"
        {"the will of god's", {"phrased*"}},      // "god s" still contains "of god" in sequence
        {"will-of-god", {"phrased*"}},            // punctuation separates words
        {"goodwill of god", {}},                  // phrases match whole words only
    };
    for (const Case& c : cases)
        EXPECT_EQ(termsOf(matchedExpansions(c.question, rules)), c.expected) << c.question;
}

TEST(ResearchLexiconTerms, FtsTermsOfExpansions) {
    struct Case {
        Expansion expansion;
        QString term;
    };
    // A plain word of four letters or more gets a "*" and also finds longer forms. "æon" is three
    // characters but four bytes in UTF-8, so counting bytes would wrongly give it one. Quotes
    // inside a phrase are doubled, as FTS5 strings need.
    const Case cases[] = {
        {Expansion::word("joy"), "joy"},  // three letters: searched exactly
        {Expansion::word("axe"), "axe"},
        {Expansion::word("rest"), "rest*"},
        {Expansion::word("baptiz*"), "baptiz*"},  // already a stem
        {Expansion::word("æon"), "æon"},          // characters, not bytes
        {Expansion::phrase("wait on the LORD"), "\"wait on the LORD\""},
        {Expansion::phrase("lord's supper"), "\"lord's supper\""},
        {Expansion::phrase("say \"hi\""), "\"say \"\"hi\"\"\""},
        {Expansion::phrase(""), "\"\""},
    };
    for (const Case& c : cases) EXPECT_EQ(term(c.expansion), c.term) << c.expansion.text.toStdString();
}

TEST(ResearchLexiconHighlights, WordsToEmphasise) {
    // Highlighting uses the same expansions as the search, but as single lower-case words: phrases
    // are taken apart, and no quotes or stars remain.
    const QStringList patience = highlightTerms("patience");
    ASSERT_GE(patience.size(), 4);
    // "wait on the LORD" gives wait and lord; "on" and "the" are dropped.
    EXPECT_EQ(patience.mid(0, 4), (QStringList{"wait", "lord", "patient", "tribulation"}));

    // A stem expansion is emphasised without its "*"; short words of phrases are dropped.
    const QStringList baptism = highlightTerms("baptism");
    EXPECT_EQ(baptism.mid(0, 2), (QStringList{"baptism", "baptiz"}));
    EXPECT_TRUE(baptism.contains("buried"));
    EXPECT_FALSE(baptism.contains("with"));               // a stop word
    EXPECT_FALSE(baptism.contains("one"));                // too short
    EXPECT_EQ(highlightTerms("ax"), QStringList{"axe"});  // words keep any length

    // Repeats across expansions are kept.
    EXPECT_EQ(baptism.count("baptism"), 3);
    EXPECT_EQ(highlightTerms("prodigal").count("son"), 0);
}

TEST(ResearchLexiconParsing, RuleLinesTokensAndTriggerForms) {
    const QString text =
        "# --- a heading -> that holds an arrow --------\n"
        "\n"
        "a line without an arrow\n"
        "  \tFear* \"Lord's  Supper\" Ax ->  Axe \"wait on the LORD\" \"\" un\"closed\n"
        "one -> two -> three\n"
        "\"Self-Esteem\" -> \"unclosed phrase";
    const auto rules = parse(text);
    // The heading, the blank line and the line without an arrow give no rule, so three of the six
    // lines are left. The heading is skipped even though it holds an arrow.
    ASSERT_EQ(rules.size(), 3);

    EXPECT_EQ(rules[0].prefixes, QStringList{"fear"});
    // A phrase trigger is reduced to its words with a space on both sides. Looking for it in a
    // question padded the same way matches whole words only: " will of god " is not in " goodwill
    // of god ".
    EXPECT_EQ(rules[0].phrases, QStringList{" lord s supper "});
    EXPECT_EQ(rules[0].words, QSet<QString>{"ax"});
    // Expansion words are lower-cased, while phrases keep their case, as in "LORD". Empty quotes
    // still make an empty phrase, and the stray quote in un"closed is dropped from the word.
    EXPECT_EQ(rules[0].expansions,
              (QList<Expansion>{Expansion::word("axe"), Expansion::phrase("wait on the LORD"),
                                Expansion::phrase(""), Expansion::word("unclosed")}));

    // Only the first arrow splits; later ones are expansion words.
    EXPECT_EQ(rules[1].words, QSet<QString>{"one"});
    EXPECT_EQ(rules[1].expansions,
              (QList<Expansion>{Expansion::word("two"), Expansion::word("->"), Expansion::word("three")}));

    EXPECT_EQ(rules[2].phrases, QStringList{" self esteem "});
    // Without a closing quote the text keeps its spaces up to the end of the line, but it counts
    // as a word and not as a phrase.
    EXPECT_EQ(rules[2].expansions, QList<Expansion>{Expansion::word("unclosed phrase")});

    struct Case {
        const char* side;
        QList<Token> tokens;
    };
    // The first member of a token is true for a phrase, which takes a closing quote. Letters just
    // before the opening quote join it, so x"y z" is the one phrase "xy z".
    const Case cases[] = {
        {"  a  b\t", {{false, "a"}, {false, "b"}}},
        {"x\"y z\" w", {{true, "xy z"}, {false, "w"}}},  // an opening quote does not end a word
        {"\"a\"\"b\"", {{true, "a"}, {true, "b"}}},
        {"“curly”", {{false, "“curly”"}}},  // only straight quotes delimit phrases
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(tokenize(c.side), c.tokens) << c.side;

    // The curly apostrophe separates words just as a straight one does, digits are kept, and
    // letters outside ASCII are lower-cased too.
    EXPECT_EQ(words("The LORD’s Ṡupper, 1611!"), (QStringList{"the", "lord", "s", "ṡupper", "1611"}));
}

TEST(ResearchLexiconData, TheBundledRulesParse) {
    const auto& rules = entries();
    // The counts here belong together: 209 rules and 7 headings make the 216 line ends, so no line
    // is lost for want of an arrow. A new rule raises both 209 and 216.
    ASSERT_EQ(rules.size(), 209);
    EXPECT_EQ(&rules, &entries());  // parsed once, shared
    const QString text = ruleText();
    EXPECT_EQ(text.count('\n'), 216);
    EXPECT_EQ(text.split('\n').filter(QRegularExpression("^# --- ")).size(), 7);
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const Entry& rule = rules[i];
        // Adds the index of the rule to a failure message, as the checks below don't name the
        // rule.
        SCOPED_TRACE(i);
        EXPECT_FALSE(rule.words.isEmpty() && rule.prefixes.isEmpty() && rule.phrases.isEmpty());
        EXPECT_GE(rule.expansions.size(), 1);
        EXPECT_LE(rule.expansions.size(), 8);
        for (const QString& phrase : rule.phrases) EXPECT_NE(phrase.trimmed(), "");
        // Any word starts with an empty prefix, so such a trigger would fire its rule for almost
        // every question.
        for (const QString& prefix : rule.prefixes) EXPECT_FALSE(prefix.isEmpty());
        for (const Expansion& e : rule.expansions) EXPECT_FALSE(e.text.trimmed().isEmpty());
    }
    // The first and last rules are pinned to show that file order is kept, since the order of
    // terms depends on it.
    EXPECT_EQ(rules.first().words, (QSet<QString>{"neighbor", "neighbors"}));
    EXPECT_EQ(rules.last().phrases, (QStringList{" fall short ", " falls short ", " fallen short "}));
}

TEST(ResearchLexiconData, EveryRuleGivesAValidFullTextClause) {
    // Run each rule's whole expansion side against a real FTS5 table: a stray quote or operator in the
    // rule text would surface as a syntax error.
    QTemporaryDir dir;
    testsupport::buildDatabase(dir.path() + "/kjv_core.sqlite", "kjv_core.sql");
    KJVStore store(dir.path() + "/kjv_core.sqlite");
    for (const Entry& rule : entries()) {
        const QString clause = termsOf(rule.expansions).join(" OR ");
        // The raw match call is used so that the clause reaches FTS5 as written. Only its syntax
        // is tested: the fixture holds few verses, and a clause that finds none still passes.
        EXPECT_NO_THROW(store.searchMatch(clause, 5)) << clause.toStdString();
    }
}
