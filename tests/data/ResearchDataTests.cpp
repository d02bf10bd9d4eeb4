#include "corpus/KJVStore.h"
#include "desk/StoreRegistry.h"
#include "platform/Resources.h"
#include "semantic/SemanticSearch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>

using desk::StoreRegistry;

namespace {

QList<std::int64_t> ids(const QList<corpus::Verse>& verses) {
    QList<std::int64_t> out;
    for (const auto& v : verses) out.append(v.id);
    return out;
}

// The registry over the built databases, with no installed modules and no user databases.
struct ResearchData : ::testing::Test {
    testsupport::TempHome home;
    void SetUp() override { platform::Resources::setFolderOverride(testsupport::resourcesDir()); }
    void TearDown() override { platform::Resources::setFolderOverride({}); }
    QString resource(const char* name) const { return testsupport::resourcesDir() + "/" + name + ".sqlite"; }
    StoreRegistry::ResearchResults ask(const QString& question) {
        corpus::KJVStore scripture(resource("kjv_core"));
        StoreRegistry registry(true);
        return registry.research(question, scripture, {});
    }
    // As a reader's desk asks when the research index is among the resources: the semantic hits
    // fused into the verses.
    StoreRegistry::ResearchResults askWithSemanticSearch(const QString& question) {
        corpus::KJVStore scripture(resource("kjv_core"));
        StoreRegistry registry(false);
        const semantic::SemanticSearch* search = registry.semantic();
        while (search && !search->isReady() && !search->failureMessage()) QThread::msleep(10);
        auto results = registry.research(question, scripture, {});
        EXPECT_EQ(results.semantic, StoreRegistry::ResearchResults::Semantic::on) << question.toStdString();
        return results;
    }
};

}  // namespace

TEST_F(ResearchData, TheWorriedReaderFindsTheVersesThatNeverSayWorry) {
    TOVRAMERE_REQUIRE_RESOURCE(resource("kjv_core"));
    const auto results = ask("Why am I so anxious and worried?");
    EXPECT_EQ(results.semantic, StoreRegistry::ResearchResults::Semantic::absent);
    ASSERT_FALSE(results.verses.isEmpty());
    EXPECT_LE(results.verses.size(), 30);
    EXPECT_TRUE(ids(results.verses).contains(50004006));  // Be careful for nothing
    EXPECT_TRUE(ids(results.verses).contains(60005007));  // Casting all your care upon him
}

TEST_F(ResearchData, ShepherdFindsVersesTopicsAndTheirThread) {
    TOVRAMERE_REQUIRE_RESOURCE(resource("kjv_core"));
    const auto results = ask("shepherd");
    ASSERT_FALSE(results.verses.isEmpty());
    for (const corpus::Verse& verse : results.verses)
        EXPECT_TRUE(verse.text.contains("shepherd", Qt::CaseInsensitive)) << verse.id;

    TOVRAMERE_REQUIRE_RESOURCE(resource("apparatus"));
    ASSERT_FALSE(results.topics.isEmpty());
    EXPECT_EQ(results.topics.first().name.toLower(), "shepherd");
    ASSERT_FALSE(results.threads.isEmpty());
    for (const corpus::Verse& verse : results.threads.first().verses)
        EXPECT_FALSE(ids(results.verses).contains(verse.id));
}

// Questions a new reader asks without quotes: the passage they mean comes first among the verses.
TEST_F(ResearchData, TheFamousPassageLeadsTheVerses) {
    TOVRAMERE_REQUIRE_RESOURCE(resource("kjv_core"));
    struct Case {
        const char* question;
        QList<std::int64_t> anyOf;  // at least one of these
        qsizetype within;           // among the first this many verses
    };
    const Case cases[] = {
        {"the Lord is my shepherd", {19023001}, 3},                     // the words in order
        {"shepherd psalm", {19023001}, 3},                              // the book the question names
        {"why did Jesus weep", {43011035}, 5},                          // "Jesus wept": weep, wept
        {"why did Jesus curse the fig tree", {40021019, 41011014}, 5},  // the story as readers name it
    };
    // Full text alone, and with the semantic hits fused in when the index is built among the resources
    // (the semantic list must not push the passage down).
    const bool semantic = QFile::exists(resource("research"));
    for (const bool withSemantic : {false, true}) {
        if (withSemantic && !semantic) continue;
        for (const Case& c : cases) {
            const auto results = withSemantic ? askWithSemanticSearch(c.question) : ask(c.question);
            const QList<std::int64_t> found = ids(results.verses).mid(0, c.within);
            QStringList shown;
            for (std::int64_t id : found) shown.append(QString::number(id));
            EXPECT_TRUE(std::any_of(c.anyOf.cbegin(), c.anyOf.cend(),
                                    [&](std::int64_t id) { return found.contains(id); }))
                << c.question << (withSemantic ? " (semantic on)" : "") << ": "
                << shown.join(' ').toStdString();
        }
    }
}

// Who and where questions: the question's names and nouns decide, not a verb ("get", "born") that
// many verses use, and the verses readers look up most are not lifted into a question they do not
// answer (John 3:16 for "who betrayed Jesus").
TEST_F(ResearchData, PlainQuestionsFindTheirVersesAndNoFamousStrangers) {
    TOVRAMERE_REQUIRE_RESOURCE(resource("kjv_core"));
    struct Case {
        const char* question;
        QList<std::int64_t> anyOf;   // one of these among the first five verses
        QList<std::int64_t> noneOf;  // none of these among the first six
    };
    // Full text alone, and with the semantic hits fused in: the verses about Paul that the semantic
    // list finds, and the famous verses its prior lifts, must not push out the shipwreck.
    const Case cases[] = {
        {"where was Jesus born", {40002001, 42002007}, {}},                            // Matt 2:1, Luke 2:7
        {"who betrayed Jesus", {40010004, 40026048}, {43003016, 41016016, 66001005}},  // not John 3:16 …
        {"where did Paul get shipwrecked", {47011025, 44027041}, {}},                  // 2 Cor 11:25
        {"who built the ark", {1006014, 58011007}, {}},                                // Gen 6:14, Heb 11:7
    };
    const bool semantic = QFile::exists(resource("research"));
    for (const bool withSemantic : {false, true}) {
        if (withSemantic && !semantic) continue;
        for (const Case& c : cases) {
            const auto results = withSemantic ? askWithSemanticSearch(c.question) : ask(c.question);
            const QList<std::int64_t> found = ids(results.verses);
            QStringList shown;
            for (std::int64_t id : found.mid(0, 6)) shown.append(QString::number(id));
            const std::string context = std::string(c.question) + (withSemantic ? " (semantic on): " : ": ") +
                                        shown.join(' ').toStdString();
            EXPECT_TRUE(std::any_of(c.anyOf.cbegin(), c.anyOf.cend(), [&](std::int64_t id) {
                return found.mid(0, 5).contains(id);
            })) << context;
            for (std::int64_t id : c.noneOf)
                EXPECT_FALSE(found.mid(0, 6).contains(id)) << id << " in " << context;
        }
    }
}

// The library ranks the section that holds the question's words in order near the top: "still
// waters" is Psalm 23 (it came 14th behind sections that say "still" and "waters" most often).
TEST_F(ResearchData, TheLibraryFindsTheSectionWithTheWordsInOrder) {
    TOVRAMERE_REQUIRE_RESOURCE(resource("kjv_core"));
    TOVRAMERE_REQUIRE_RESOURCE(resource("library"));
    QStringList titles;
    for (const corpus::LibrarySection& section : ask("still waters").library.mid(0, 3))
        titles.append(section.title);
    EXPECT_FALSE(titles.filter(QRegularExpression("^Psalm 23\\b")).isEmpty())
        << titles.join(" | ").toStdString();
}

// A thread shows only when its topic is what the question is about: "shepherd" has its Shepherd
// thread, "shepherd psalm" none (its Shepherd thread brought Gen 4:2, a keeper of sheep).
TEST_F(ResearchData, ThreadsFollowTheQuestionsMainWords) {
    TOVRAMERE_REQUIRE_RESOURCE(resource("kjv_core"));
    TOVRAMERE_REQUIRE_RESOURCE(resource("apparatus"));
    EXPECT_FALSE(ask("shepherd").threads.isEmpty());
    for (const auto& thread : ask("shepherd psalm").threads)
        ADD_FAILURE() << "thread " << thread.topic.name.toStdString() << " for \"shepherd psalm\"";
}

TEST_F(ResearchData, BothQuestionsFindCommentary) {
    TOVRAMERE_REQUIRE_RESOURCE(resource("kjv_core"));
    TOVRAMERE_REQUIRE_RESOURCE(resource("commentary"));
    for (const char* question : {"Why am I so anxious and worried?", "shepherd"}) {
        const auto results = ask(question);
        EXPECT_TRUE(results.commentaryIndexed) << question;
        EXPECT_FALSE(results.commentary.isEmpty()) << question;
        EXPECT_LE(results.commentary.size(), 30) << question;
    }
}

TEST_F(ResearchData, WebsterNeverGivesMoreThanThreeOfTheDictionaryHits) {
    TOVRAMERE_REQUIRE_RESOURCE(resource("kjv_core"));
    TOVRAMERE_REQUIRE_RESOURCE(resource("dictionaries"));
    for (const char* question : {"shepherd", "grace", "Jerusalem"}) {
        const auto dictionary = ask(question).dictionary;
        EXPECT_FALSE(dictionary.isEmpty()) << question;
        EXPECT_LE(dictionary.size(), 12) << question;
        qsizetype webster = 0;
        for (const auto& entry : dictionary) webster += entry.source == "webster";
        EXPECT_LE(webster, 3) << question;
    }
}

namespace {

// One question's results as comparable lines: the ids of every section in order, and for the
// commentary the excerpt too (its snippet is cut by the same query).
QJsonObject pinned(const StoreRegistry::ResearchResults& results) {
    const auto list = [](const auto& items, auto key) {
        QJsonArray out;
        for (const auto& item : items) out.append(key(item));
        return out;
    };
    QJsonObject o;
    o["verses"] = list(results.verses, [](const corpus::Verse& v) { return QString::number(v.id); });
    o["commentary"] = list(results.commentary, [](const corpus::CommentaryHit& h) {
        return QString::number(h.id) + ' ' +
               QCryptographicHash::hash(h.excerpt.toUtf8(), QCryptographicHash::Md5).toHex().left(8);
    });
    o["dictionary"] = list(results.dictionary, [](const auto& e) { return QString::number(e.id); });
    o["lexicon"] = list(results.lexicon, [](const auto& e) { return e.id; });
    o["library"] = list(results.library, [](const auto& s) { return QString::number(s.id); });
    o["people"] = list(results.people, [](const auto& p) { return QString::number(p.id); });
    o["places"] = list(results.places, [](const auto& p) { return QString::number(p.id); });
    o["topics"] = list(results.topics, [](const auto& t) { return t.id; });
    o["threads"] = list(results.threads, [](const StoreRegistry::ThreadVerses& t) {
        QStringList line{t.topic.id};
        for (const corpus::Verse& v : t.verses) line.append(QString::number(v.id));
        return line.join(' ');
    });
    return o;
}

std::string joined(const QJsonArray& lines) {
    QStringList out;
    for (const QJsonValue& line : lines) out.append(line.toString());
    return out.join(", ").toStdString();
}

}  // namespace

// Every question of the research evaluation keeps the lists recorded in
// tests/fixtures/research-eval-lists.json (the word, lexicon and store searches; the semantic list
// is left out: its scores depend on the processor's arithmetic). TOVRAMERE_RECORD=1 writes the record
// anew, for a change of ranking made on purpose.
TEST_F(ResearchData, TheEvaluationQuestionsKeepTheirRecordedLists) {
    for (const char* name : {"kjv_core", "apparatus", "commentary", "dictionaries", "strongs", "library"})
        TOVRAMERE_REQUIRE_RESOURCE(resource(name));
    QFile questionsFile(testsupport::fixturesDir() + "/../../data/research-eval/questions.json");
    ASSERT_TRUE(questionsFile.open(QIODevice::ReadOnly));
    const QJsonArray questions = QJsonDocument::fromJson(questionsFile.readAll())["questions"].toArray();
    ASSERT_FALSE(questions.isEmpty());

    corpus::KJVStore scripture(resource("kjv_core"));
    StoreRegistry registry(true);
    QJsonObject found;
    for (const QJsonValue& q : questions) {
        const QString question = q["question"].toString();
        found[question] = pinned(registry.research(question, scripture, {}));
    }
    const QString recordPath = testsupport::fixturesDir() + "/research-eval-lists.json";
    if (qEnvironmentVariableIntValue("TOVRAMERE_RECORD") == 1) {
        QFile out(recordPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QJsonDocument(found).toJson(QJsonDocument::Indented));
        return;
    }
    QFile recordFile(recordPath);
    ASSERT_TRUE(recordFile.open(QIODevice::ReadOnly)) << recordPath.toStdString();
    const QJsonObject record = QJsonDocument::fromJson(recordFile.readAll()).object();
    for (const QJsonValue& q : questions) {
        const QString question = q["question"].toString();
        const QJsonObject want = record[question].toObject(), got = found[question].toObject();
        for (const QString& section : want.keys())
            EXPECT_EQ(joined(got[section].toArray()), joined(want[section].toArray()))
                << question.toStdString() << " / " << section.toStdString();
    }
}
