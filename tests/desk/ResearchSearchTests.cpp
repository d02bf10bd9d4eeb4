#include "corpus/KJVStore.h"
#include "corpus/ResearchLexicon.h"
#include "desk/RankFusion.h"
#include "desk/ResearchRunner.h"
#include "desk/StoreRegistry.h"
#include "platform/AppPaths.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <mutex>

using desk::RankedList;
using desk::StoreRegistry;
using Results = StoreRegistry::ResearchResults;
using Semantic = Results::Semantic;

namespace {

QList<std::int64_t> ids(const QList<corpus::Verse>& verses) {
    QList<std::int64_t> out;
    for (const auto& v : verses) out.append(v.id);
    return out;
}
template <typename T>
QStringList names(const QList<T>& items) {
    QStringList out;
    for (const auto& item : items) out.append(item.name);
    return out;
}

// Every store from its fixture (with the research additions), a scripture store, and a notes search
// that records the questions it was asked.
struct ResearchTest : ::testing::Test {
    testsupport::TempHome home;
    QTemporaryDir resources;
    std::unique_ptr<corpus::KJVStore> scripture;
    QStringList notesAsked;
    StoreRegistry::NotesSearch notes = [this](const QString& q) {
        notesAsked.append(q);
        return QList<StoreRegistry::NoteHitLite>{{7, "Worry", "Journal/Worry.md", "…do not worry…"}};
    };

    void SetUp() override {
        platform::Resources::setFolderOverride(resources.path());
        for (const char* name : {"commentary", "dictionaries", "strongs", "library", "geo", "apparatus"})
            testsupport::buildDatabase(path(name), QString(name) + ".sql");
        testsupport::runSQL(path("apparatus"), testsupport::readFixture("research_apparatus.sql"));
        testsupport::runSQL(path("dictionaries"), testsupport::readFixture("research_dictionaries.sql"));
        testsupport::buildDatabase(path("kjv_core"), "kjv_core.sql");
        testsupport::runSQL(path("kjv_core"), testsupport::readFixture("research_kjv.sql"));
        scripture = std::make_unique<corpus::KJVStore>(path("kjv_core"));
    }
    void TearDown() override { platform::Resources::setFolderOverride({}); }
    QString path(const QString& name) const { return resources.path() + "/" + name + ".sqlite"; }
    void installResearchIndex() {
        QDir().mkpath(platform::AppPaths::modulesFolder());
        testsupport::runSQL(platform::AppPaths::modulesFolder() + "/research.sqlite",
                            "CREATE TABLE meta (k, v);");
    }
};

// A semantic engine with fixed hits whose loading waits until the test lets it go.
struct GatedEngine : semantic::SemanticEngine {
    QList<semantic::SemanticHit> hits;
    mutable std::atomic<int> searches = 0;
    QList<semantic::SemanticHit> search(const QString&, const QString&, std::int64_t) const override {
        ++searches;
        return hits;
    }
};
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex);
        opened.wait(lock, [&] { return open; });
    }
};

}  // namespace

TEST(RankFusion, ReciprocalRankExamples) {
    // Word list k 60, lexicon list k 30, semantic list k 60; A, B, … name verses.
    const std::int64_t A = 1, B = 2;
    QList<std::int64_t> fillers, semanticTenth;
    for (int i = 0; i < 9; ++i) fillers.append(100 + i);
    semanticTenth = fillers;
    semanticTenth.append(A);
    struct Case {
        const char* what;
        QList<RankedList> lists;
        QList<std::int64_t> leading;
    };
    const Case cases[] = {
        // 1/61 + 1/70 ≈ 0.0307 ranks below 1/31 ≈ 0.0323.
        {"first in words, tenth in meaning vs first by lexicon only",
         {{{A}, 60}, {{B}, 30}, {semanticTenth, 60}},
         {B, A}},
        // 1/61 + 1/31 ≈ 0.0487 leads everything.
        {"first in words and lexicon", {{{B, A}, 60}, {{A}, 30}, {{B}, 60}}, {A, B}},
        // Equal scores keep the order the lists first gave them.
        {"ties keep first-seen order", {{{5, 6}, 60}, {{6, 5}, 60}}, {5, 6}},
        {"a repeated id scores each place", {{{9, 8, 9}, 60}}, {9, 8}},
    };
    for (const Case& c : cases) {
        const auto fused = desk::fuseRankedLists(c.lists, 30);
        EXPECT_EQ(fused.mid(0, c.leading.size()), c.leading) << c.what;
    }
    QList<std::int64_t> many;
    for (int i = 0; i < 45; ++i) many.append(i);
    EXPECT_EQ(desk::fuseRankedLists({{many, 60}, {{44}, 30}}, 30).size(), 30);
    EXPECT_EQ(desk::fuseRankedLists({{many, 60}, {{44}, 30}}, 30).first(), 44);
    EXPECT_TRUE(desk::fuseRankedLists({}, 30).isEmpty());

    // A bonus orders ids placed about equally well, and cannot bring in an id no list holds.
    const auto bonus = [](std::int64_t id) { return id == 6 || id == 7 ? 0.001 : 0.0; };
    EXPECT_EQ(desk::fuseRankedLists({{{5, 6}, 60}}, 30, bonus),
              (QList<std::int64_t>{6, 5}));                                           // 1/61 − 1/62 < 0.001
    EXPECT_EQ(desk::fuseRankedLists({{{5, 1, 2, 3, 6}, 60}}, 30, bonus).first(), 5);  // 1/61 − 1/65 > 0.001
    EXPECT_FALSE(desk::fuseRankedLists({{{5, 6}, 60}}, 30, bonus).contains(7));
}

TEST_F(ResearchTest, QuestionsAndWhatTheyFind) {
    StoreRegistry registry(true);
    struct Case {
        const char* question;
        QList<std::int64_t> leadingVerses;  // the fused list begins with these
        QStringList topics;                 // exactly
        QStringList threadTopics;           // exactly
    };
    const Case cases[] = {
        // No verse says "anxious" or "worried": only the lexicon's expansions reach them.
        {"Why am I so anxious and worried?", {}, {}, {}},
        // gods matches a name word beginning with "gods", never the topic God.
        {"gods", {}, {"Idols, gods of the nations"}, {"Idols, gods of the nations"}},
        // Exact name first, then shorter names; with 6 or more verses only the exact name threads.
        {"god",
         {},
         {"God", "Godliness", "Godly sorrow", "Abiding in God", "Idols, gods of the nations"},
         {"God"}},
        // Fewer than 6 verses: both leading topics thread, exact name or not.
        {"godl", {}, {"Godliness", "Godly sorrow"}, {"Godliness", "Godly sorrow"}},
        {"the and of", {}, {}, {}},
        // A thread answers only a question its topic names whole: God does not name "god xyzzy".
        {"god xyzzy",
         {},
         {"God", "Godliness", "Godly sorrow", "Abiding in God", "Idols, gods of the nations"},
         {}},
    };
    for (const Case& c : cases) {
        const Results r = registry.research(c.question, *scripture, notes);
        EXPECT_EQ(names(r.topics), c.topics) << c.question;
        QStringList threads;
        for (const auto& t : r.threads) threads.append(t.topic.name);
        EXPECT_EQ(threads, c.threadTopics) << c.question;
        EXPECT_EQ(r.semantic, Semantic::absent) << c.question;
    }

    const Results anxious = registry.research("Why am I so anxious and worried?", *scripture, notes);
    ASSERT_TRUE(corpus::ResearchLexicon::ftsClause("Why am I so anxious and worried?").has_value());
    EXPECT_TRUE(scripture->search("Why am I so anxious and worried?", 30).isEmpty());
    auto found = ids(anxious.verses);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (QList<std::int64_t>{40006025, 50004006, 60005007}));
    EXPECT_EQ(anxious.notes.size(), 1);

    // Thread verses leave out what the scripture results show and verses the store lacks.
    const Results god = registry.research("god", *scripture, notes);
    EXPECT_GE(god.verses.size(), 6);
    EXPECT_TRUE(ids(god.verses).contains(1001001));
    ASSERT_EQ(god.threads.size(), 1);
    EXPECT_EQ(ids(god.threads[0].verses), (QList<std::int64_t>{19023001, 66022021}));
    const Results godl = registry.research("godl", *scripture, notes);
    EXPECT_TRUE(godl.verses.isEmpty());
    EXPECT_EQ(ids(godl.threads[0].verses), (QList<std::int64_t>{1001003, 19023003}));
}

TEST_F(ResearchTest, WebsterFillsAtMostThreePlacesAfterTheBibleDictionaries) {
    StoreRegistry registry(true);
    struct Case {
        const char* question;
        int bible, webster;
    };
    for (const Case& c : {Case{"cubit", 12, 0}, Case{"ephod", 2, 3}}) {
        const auto dictionary = registry.research(c.question, *scripture, notes).dictionary;
        ASSERT_EQ(dictionary.size(), c.bible + c.webster) << c.question;
        for (int i = 0; i < dictionary.size(); ++i)
            EXPECT_EQ(dictionary[i].source == "webster", i >= c.bible) << c.question << " " << i;
    }
}

TEST_F(ResearchTest, AOneCharacterQuestionAsksNothing) {
    installResearchIndex();
    auto engine = std::make_shared<GatedEngine>();
    engine->hits = {{43003016, 1}};
    StoreRegistry registry(false, [&](const QString&, const QString&) { return engine; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return registry.semantic()->isReady(); }, 20000));
    // "é" written as e and a combining accent is one character; "ab" is two.
    for (const QString& question : {QString(), QString("G"), QString(" "), QString::fromUtf8("e\u0301"),
                                    QString::fromUtf8("\U0001F54A")}) {
        const Results r = registry.research(question, *scripture, notes);
        EXPECT_TRUE(r.isEmpty());
        EXPECT_EQ(r, Results{}) << question.toStdString();
        EXPECT_TRUE(r.commentaryIndexed);
        EXPECT_EQ(r.semantic, Semantic::absent);
    }
    EXPECT_TRUE(notesAsked.isEmpty());
    EXPECT_EQ(engine->searches, 0);
    EXPECT_EQ(registry.research("ab", *scripture, notes).semantic, Semantic::on);
    EXPECT_EQ(notesAsked, QStringList{"ab"});
}

TEST_F(ResearchTest, EverySourceAnswersAndAbsentStoresGiveNothing) {
    StoreRegistry registry(true);
    const Results r = registry.research("Nicodemus came to Jesus by night", *scripture, notes);
    EXPECT_TRUE(ids(r.verses).contains(43003001));
    EXPECT_FALSE(r.commentary.isEmpty());
    EXPECT_TRUE(r.commentaryIndexed);
    EXPECT_EQ(names(r.people), (QStringList{"Nicodemus", "Jesus"}));
    EXPECT_EQ(r.notes.first().relPath, "Journal/Worry.md");
    EXPECT_EQ(registry.research("love", *scripture, notes).lexicon.size(), 3);
    EXPECT_FALSE(registry.research("dreamed", *scripture, notes).library.isEmpty());
    EXPECT_EQ(names(registry.research("Jerusalem", *scripture, notes).places), QStringList{"Jerusalem"});

    // Without the corpus stores (and without a notes search) only scripture answers.
    for (const char* name : {"commentary", "dictionaries", "strongs", "library", "geo", "apparatus"})
        QFile::remove(path(name));
    StoreRegistry bare(true);
    const Results alone = bare.research("Nicodemus came to Jesus by night", *scripture, {});
    EXPECT_EQ(alone.verses, r.verses);
    Results expected;
    expected.verses = r.verses;
    EXPECT_EQ(alone, expected);
}

TEST_F(ResearchTest, SemanticStateFollowsTheResearchIndex) {
    // No index: absent, and without a lexicon clause the verses are the word search's, in its order.
    const QString plain = "In the beginning God created";
    ASSERT_FALSE(corpus::ResearchLexicon::ftsClause(plain).has_value());
    {
        StoreRegistry registry(false);
        EXPECT_EQ(registry.semantic(), nullptr);
        const Results r = registry.research(plain, *scripture, notes);
        EXPECT_EQ(r.semantic, Semantic::absent);
        EXPECT_EQ(r.verses, scripture->search(plain, 30));
    }
    installResearchIndex();
    {
        StoreRegistry registry(true);
        EXPECT_EQ(registry.semantic(), nullptr);
        EXPECT_EQ(registry.research(plain, *scripture, notes).semantic, Semantic::absent);
    }
    // Installed but carrying no model: loading fails, so it never becomes ready and reports loading.
    StoreRegistry registry(false);
    ASSERT_NE(registry.semantic(), nullptr);
    EXPECT_EQ(registry.semantic()->indexPath(), platform::AppPaths::modulesFolder() + "/research.sqlite");
    EXPECT_EQ(registry.semantic()->cacheDirectory(), platform::AppPaths::modulesFolder() + "/research-model");
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return registry.semantic()->failureMessage().has_value(); }, 20000));
    const Results r = registry.research(plain, *scripture, notes);
    EXPECT_EQ(r.semantic, Semantic::loading);
    EXPECT_EQ(r.verses, scripture->search(plain, 30));
}

TEST_F(ResearchTest, AnIndexInstalledWhileRunningIsUsedWithoutARelaunch) {
    auto engine = std::make_shared<GatedEngine>();
    engine->hits = {{19023002, 0.9f}};
    auto gate = std::make_shared<Gate>();
    gate->release();
    StoreRegistry registry(false, [gate, engine](const QString&, const QString&) {
        gate->wait();
        return engine;
    });
    EXPECT_EQ(registry.semantic(), nullptr);
    EXPECT_FALSE(registry.researchIndexInstalled());  // nothing there yet
    EXPECT_EQ(registry.research("light", *scripture, notes).semantic, Semantic::absent);
    installResearchIndex();
    EXPECT_TRUE(registry.researchIndexInstalled());
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return registry.semantic() && registry.semantic()->isReady(); }, 20000));
    const Results r = registry.research("light", *scripture, notes);
    EXPECT_EQ(r.semantic, Semantic::on);
    EXPECT_TRUE(ids(r.verses).contains(19023002));
}

TEST_F(ResearchTest, SemanticHitsAreFusedOnceTheWarmUpFinishes) {
    installResearchIndex();
    auto gate = std::make_shared<Gate>();
    auto engine = std::make_shared<GatedEngine>();
    // Light is the word search's only verse; meaning adds Psalm 23:2 first and an id naming no verse.
    engine->hits = {{19023002, 0.9f}, {77077077, 0.8f}, {1001003, 0.7f}};
    StoreRegistry registry(false, [gate, engine](const QString&, const QString&) {
        gate->wait();
        return engine;
    });
    ASSERT_NE(registry.semantic(), nullptr);
    EXPECT_FALSE(registry.semantic()->isReady());
    const QString question = "light";
    ASSERT_FALSE(corpus::ResearchLexicon::ftsClause(question).has_value());
    EXPECT_EQ(registry.research(question, *scripture, notes).semantic, Semantic::loading);
    gate->release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return registry.semantic()->isReady(); }, 20000));
    ASSERT_EQ(ids(scripture->search(question, 30)), QList<std::int64_t>{1001003});
    const Results r = registry.research(question, *scripture, notes);
    EXPECT_EQ(r.semantic, Semantic::on);
    EXPECT_EQ(ids(r.verses), (QList<std::int64_t>{1001003, 19023002}));
    EXPECT_EQ(r.verses[1].text,
              "He maketh me to lie down in green pastures: he leadeth me beside the still waters.");
}

TEST_F(ResearchTest, ARegistryDestroyedDuringWarmUpLeavesTheLoadToFinish) {
    installResearchIndex();
    auto gate = std::make_shared<Gate>();
    auto loaded = std::make_shared<std::atomic<bool>>(false);
    {
        StoreRegistry registry(false, [gate, loaded](const QString&, const QString&) {
            gate->wait();
            loaded->store(true);
            return std::make_shared<GatedEngine>();
        });
    }
    gate->release();
    EXPECT_TRUE(testsupport::waitUntil([&] { return loaded->load(); }, 20000));
}

namespace {
struct Answer {
    quint64 ticket = 0;
    QString question;
    desk::ResearchResults results;
};
void record(desk::ResearchRunner& runner, QList<Answer>& into) {
    QObject::connect(&runner, &desk::ResearchRunner::answered,
                     [&into](quint64 ticket, const QString& question, const desk::ResearchResults& results) {
                         into.append({ticket, question, results});
                     });
}
}  // namespace

// A question asked of the runner returns at once, before any answer, and the answer arrives later as
// a signal on this thread, equal to what the synchronous search finds (notes added here).
TEST_F(ResearchTest, TheRunnerAnswersOffThisThread) {
    StoreRegistry registry(true);
    desk::ResearchRunner runner(registry, *scripture);
    runner.setNotesSearch(notes);
    QList<Answer> answered;
    record(runner, answered);
    const quint64 ticket = runner.ask("Nicodemus came to Jesus by night");
    EXPECT_TRUE(runner.busy());
    EXPECT_TRUE(answered.isEmpty());  // nothing is delivered inside ask()
    ASSERT_TRUE(testsupport::waitUntil([&] { return answered.size() == 1; }, 10000));
    EXPECT_FALSE(runner.busy());
    EXPECT_EQ(answered[0].ticket, ticket);
    const desk::ResearchResults results = answered[0].results;
    EXPECT_EQ(results, registry.research("Nicodemus came to Jesus by night", *scripture, notes));
    EXPECT_FALSE(results.verses.isEmpty());
}

// Typing ahead: of a burst of questions only the last one's answer is delivered, once.
TEST_F(ResearchTest, ANewerQuestionSupersedesTheOlder) {
    StoreRegistry registry(true);
    QList<quint64> tickets;
    {
        desk::ResearchRunner runner(registry, *scripture);
        QList<Answer> answered;
        record(runner, answered);
        for (const char* question : {"N", "Ni", "Nic", "Nicodemus", "god"})
            tickets.append(runner.ask(question));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !runner.busy(); }, 10000));
        QCoreApplication::processEvents();
        ASSERT_EQ(answered.size(), 1);
        EXPECT_EQ(answered[0].ticket, tickets.last());
        EXPECT_EQ(answered[0].question, "god");
        // A runner destroyed while it answers waits for its worker and delivers nothing.
        runner.ask("shepherd");
    }
    SUCCEED();
}
