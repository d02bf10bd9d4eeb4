// The research tab on fixture databases and a real desk controller: the query flow (debounce,
// Return, restore, Clear, outside writes of "q"), the scope fallback, where hits open and the
// semantic status row.
#include "PanesFixture.h"
#include "app/research/ResearchRow.h"
#include "app/research/ResearchTabView.h"
#include "app/research/ScopeChip.h"
#include "app/research/SummarySentenceRow.h"
#include "platform/AppPaths.h"
#include "support/LoopbackHttpServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>

using app::ResearchTabView;
using desk::ResearchScope;
using layout_model::Pane;
using layout_model::TabKind;

namespace desk {
// A scope in a failure message by its stored name.
inline void PrintTo(ResearchScope scope, std::ostream* os) { *os << rawValue(scope).toStdString(); }
}  // namespace desk

namespace {

struct ResearchTabTest : panestest::PanesTest {
    Pane research;
    Pane other;

    void SetUp() override {
        panestest::PanesTest::SetUp();
        // The book table, for the query read as a reference.
        QFile::copy(testsupport::resourcesDir() + "/books.json", resources.path() + "/books.json");
    }

    void open(QMap<QString, QString> state = {}) {
        research = panestest::pane({panestest::tab(TabKind::search, std::nullopt, std::move(state))});
        other = panestest::pane({panestest::tab(TabKind::scripture, QStringLiteral("1001001"))});
        show(panestest::split(research, other));
        // The search a restored query schedules has run at once already; a test that does not look
        // at the debounce drops the second run, so that it does not rebuild the list under it.
        if (!research.tabs.first().state.value("q").isEmpty()) {
            tabView()->debounceTimer().stop();
            answered();
        }
    }
    // Searches run off the window's thread: waits for the answer of the last question asked.
    void answered() const {
        ASSERT_TRUE(testsupport::waitUntil([&] { return !tabView()->searching(); }, 10000));
    }
    ResearchTabView* tabView() const {
        panestest::flushDeletes();
        return qobject_cast<ResearchTabView*>(view(research)->body());
    }
    static QStringList labelTexts(QWidget* list) {
        panestest::flushDeletes();
        QStringList texts;
        for (QLabel* label : list->findChildren<QLabel*>()) texts.append(label->text());
        return texts;
    }
    QString state(const QString& key) const {
        const auto p = controller->layout().pane(research.id);
        return p ? p->tabs.first().state.value(key) : QString();
    }
};

TEST_F(ResearchTabTest, ASearchWithoutHitsOfTheChosenScopeFallsBackToAll) {
    open();
    ResearchTabView* tab = tabView();
    ASSERT_TRUE(tab);
    tab->setScope(ResearchScope::lexicon);
    EXPECT_EQ(state("scope"), "lexicon");
    tab->runSearch("God");
    answered();
    EXPECT_FALSE(tab->results().verses.isEmpty());
    EXPECT_EQ(tab->scope(), ResearchScope::all);
    EXPECT_EQ(state("scope"), "all");
    QStringList chips;
    for (app::ScopeChip* chip : tab->scopeChips()) chips.append(chip->text());
    EXPECT_TRUE(chips.contains("All"));
    EXPECT_FALSE(chips.join(',').contains("Lexicon"));
}

// A search keystroke returns to the event loop before the stores are asked anything that takes
// time: the list keeps the last question's results (drawn, not only held) until the new answer
// arrives as a signal; the time it takes is in bench/ResearchBench.cpp, not asserted here.
TEST_F(ResearchTabTest, ASearchReturnsAtOnceAndTheAnswerArrivesLater) {
    open({{"q", "shepherd"}});
    ResearchTabView* tab = tabView();
    const auto shepherd = tab->results();
    ASSERT_FALSE(shepherd.verses.isEmpty());
    tab->setQuery("God");
    tab->submitQuery();
    EXPECT_TRUE(tab->searching());
    EXPECT_EQ(tab->results(), shepherd);
    EXPECT_TRUE(labelTexts(tab->list()).join('\n').contains("Scripture · "));
    answered();
    EXPECT_NE(tab->results(), shepherd);
    EXPECT_GT(tab->results().verses.size(), 1);
}

TEST_F(ResearchTabTest, TypingSearchesOnceAfterThePauseAndReturnAtOnce) {
    open();
    ResearchTabView* tab = tabView();
    tab->debounceTimer().setInterval(40);
    for (const char* text : {"s", "sh", "she", "shepherd"}) tab->setQuery(text);
    EXPECT_EQ(state("q"), "shepherd");
    EXPECT_TRUE(tab->results().verses.isEmpty());
    EXPECT_TRUE(tab->debounceTimer().isActive());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !tab->results().verses.isEmpty(); }, 2000));
    EXPECT_EQ(tab->results().verses.first().id, 19023001);

    tab->setQuery("God");
    tab->submitQuery();
    EXPECT_FALSE(tab->debounceTimer().isActive());  // the pending search never runs
    answered();
    EXPECT_GT(tab->results().verses.size(), 1);
}

TEST_F(ResearchTabTest, ARestoredTabSearchesThenAppliesItsScopeAndTheDebouncedSearchResetsIt) {
    // The tab as the tree first makes it, before the event loop has turned: neither the answer of the
    // restored question nor the debounced search can have come yet, however busy the machine. The
    // debounced search is held until the answer has been seen.
    research = panestest::pane(
        {panestest::tab(TabKind::search, std::nullopt, {{"q", "God"}, {"scope", "commentary"}})});
    other = panestest::pane({panestest::tab(TabKind::scripture, QStringLiteral("1001001"))});
    controller = std::make_unique<desk::LayoutController>(*reader, nullptr, *stores, false);
    controller->persistence().setDebounceInterval(panestest::kSaveIntervalMs);
    controller->replaceLayout(layout_model::Layout(panestest::split(research, other)));
    controller->persistence().flush();
    tree = std::make_unique<app::LayoutTreeView>(environment());
    tree->resize(1000, 600);
    tree->show();  // renders the panes as it is shown, before any event is processed
    ASSERT_TRUE(view(research));
    auto* made = qobject_cast<ResearchTabView*>(view(research)->body());
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->searching());
    made->debounceTimer().stop();
    settle();
    answered();

    ResearchTabView* tab = tabView();
    ASSERT_EQ(tab, made);
    EXPECT_EQ(tab->query(), "God");
    EXPECT_EQ(tab->field()->text(), "God");
    EXPECT_FALSE(tab->results().verses.isEmpty());
    // Applied after the search: the answer of the restored question (no commentary hits) keeps it.
    EXPECT_EQ(tab->scope(), ResearchScope::commentary);
    tab->debounceTimer().setInterval(10);
    tab->debounceTimer().start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return tab->scope() == ResearchScope::all; }, 2000));
    EXPECT_EQ(state("scope"), "all");
}

TEST_F(ResearchTabTest, ClearAndOutsideQueries) {
    open({{"q", "God"}});
    ResearchTabView* tab = tabView();
    tab->clearQuery();
    EXPECT_TRUE(tab->results().isEmpty());
    EXPECT_EQ(tab->scope(), ResearchScope::all);
    EXPECT_EQ(state("q"), "");
    EXPECT_FALSE(tab->scopeBar()->isVisible());
    EXPECT_FALSE(tab->clearButton()->isVisible());

    tab->debounceTimer().setInterval(100000);
    controller->setTabState(tab->tabID(), "q", "shepherd");
    settle();
    answered();
    tab = tabView();
    EXPECT_EQ(tab->query(), "shepherd");
    EXPECT_EQ(tab->results().verses.size(), 1);  // searched at once
    const auto before = tab->results();
    controller->setTabState(tab->tabID(), "q", "shepherd");  // equal to the query: nothing happens
    settle();
    EXPECT_EQ(tabView()->results(), before);
}

TEST_F(ResearchTabTest, EmptyStatesAndTheGoToRow) {
    open({{"q", "J"}});
    ResearchTabView* tab = tabView();
    const QStringList texts = labelTexts(tab->list());
    EXPECT_TRUE(texts.contains("Ask a question, a phrase in quotes, or a reference."));
    EXPECT_TRUE(texts.contains(QStringLiteral("Why did Jesus curse the fig tree · “be still” · Hab 2:4")));

    tab->setQuery("John 3:17");
    tab->submitQuery();
    answered();
    settle();
    panestest::flushDeletes();
    ASSERT_TRUE(tab->referenceJump());
    EXPECT_EQ(tab->referenceJump()->label, "John 3:17");
    EXPECT_TRUE(tab->list()->findChild<QWidget*>("section-goto"));
    EXPECT_FALSE(tab->list()->findChild<QWidget*>("researchEmptyState"));
}

// A pasted page or a hostile string: the tab answers as quickly as for a question and says that only
// the first part was searched.
TEST_F(ResearchTabTest, AnOverlongQuestionIsSearchedInPartAndSaysSo) {
    open();
    ResearchTabView* tab = tabView();
    QString hostile;
    while (hostile.size() < 32'000) hostile += QStringLiteral("love* \"faith ^hope\" NEAR(grace, 2) ");
    tab->setQuery(hostile);
    tab->submitQuery();
    answered();
    settle();
    EXPECT_TRUE(
        labelTexts(tab->list()).contains("Only the first 1,000 characters of the question are searched."));
    tab->setQuery("love");
    tab->submitQuery();
    answered();
    settle();
    panestest::flushDeletes();
    EXPECT_FALSE(tab->list()->findChild<QWidget*>("researchQuestionCut"));
}

// Real clicks on a result row: a plain click opens in the other pane, a Ctrl-click splits a new pane
// each time.
TEST_F(ResearchTabTest, AClickedHitOpensInTheOtherPaneAndACtrlClickSplitsANewOne) {
    open({{"q", "shepherd"}});
    ASSERT_FALSE(tabView()->results().verses.isEmpty());
    const std::int64_t first = tabView()->results().verses.first().id;
    const auto firstRow = [&]() -> app::ResearchRow* {
        const auto rows = tabView()->list()->findChildren<app::ResearchRow*>("researchRow");
        return rows.isEmpty() ? nullptr : rows.first();
    };
    app::ResearchRow* row = firstRow();
    ASSERT_TRUE(row);
    ASSERT_TRUE(row->isVisible());
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->contentRect().center());
    settle();
    EXPECT_EQ(controller->layout().panes().size(), 2);
    const auto target = controller->layout().pane(other.id);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->tabs.at(target->activeTab).position, QString::number(first));

    for (qsizetype panes : {3, 4}) {
        row = firstRow();
        ASSERT_TRUE(row);
        QTest::mouseClick(row, Qt::LeftButton, Qt::ControlModifier, row->contentRect().center());
        settle();
        EXPECT_EQ(controller->layout().panes().size(), panes);
    }
    // The click outside the texts' column opens nothing.
    row = firstRow();
    ASSERT_TRUE(row);
    QTest::mouseClick(row, Qt::LeftButton, Qt::ControlModifier, QPoint(row->width() - 1, row->height() - 1));
    settle();
    EXPECT_EQ(controller->layout().panes().size(), 4);
}

// A semantic engine that answers nothing; loading waits for the test.
struct SilentEngine : semantic::SemanticEngine {
    QList<semantic::SemanticHit> search(const QString&, const QString&, std::int64_t) const override {
        return {};
    }
};

TEST_F(ResearchTabTest, TheSemanticStatusRowFollowsTheSearchState) {
    open({{"q", "God"}});
    EXPECT_TRUE(tabView()->list()->findChild<QPushButton*>("researchInstallIndex"));

    QDir().mkpath(platform::AppPaths::modulesFolder());
    QFile index(platform::AppPaths::modulesFolder() + "/research.sqlite");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.close();
    auto gate = std::make_shared<QSemaphore>();
    tree.reset();
    controller.reset();
    stores = std::make_unique<desk::StoreRegistry>(false, [gate](const QString&, const QString&) {
        gate->acquire();
        return std::make_shared<const SilentEngine>();
    });
    open({{"q", "God"}});
    const QStringList texts = labelTexts(tabView()->list());
    EXPECT_TRUE(texts.contains(QStringLiteral("Preparing deeper search…")));
    gate->release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return stores->semantic()->isReady(); }, 5000));
    tabView()->submitQuery();
    answered();
    panestest::flushDeletes();
    EXPECT_FALSE(tabView()->list()->findChild<QWidget*>("researchSemanticStatus"));
}

}  // namespace

namespace {

struct ResearchSummaryTest : ResearchTabTest {
    testsupport::LoopbackHttpServer server;
    void reply(const QByteArray& content, int delayMs = 0) {
        testsupport::LoopbackHttpServer::Reply r;
        r.body = QJsonDocument(QJsonObject{{"message", QJsonObject{{"content", QString::fromUtf8(content)}}}})
                     .toJson(QJsonDocument::Compact);
        r.chunkSize = 16;
        r.chunkDelayMs = delayMs;
        server.setReply("/api/chat", r);
    }
    void probe(bool on) {
        settings().setValue("summarizeProbe", on);
        settings().setValue("summarizeServer", server.url("/").toString());
    }
    app::ScopeChip* summarizeChip() {
        for (app::ScopeChip* chip : tabView()->scopeChips())
            if (chip->objectName() == "researchSummarize") return chip;
        return nullptr;
    }
};

TEST_F(ResearchSummaryTest, WithoutTheProbeThereIsNoChipNoPanelAndNothingIsSent) {
    probe(false);
    reply("God made light [1].");
    open({{"q", "God"}});
    EXPECT_FALSE(summarizeChip());
    EXPECT_FALSE(tabView()->summaryOffered());
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(ResearchSummaryTest, TheChipWritesADraftAndItsSentencesOpenTheirVerses) {
    probe(true);
    open({{"q", "God"}});
    ResearchTabView* tab = tabView();
    ASSERT_GE(tab->results().verses.size(), 3);
    const QList<corpus::Verse> verses = tab->results().verses;
    // Eight words of the first verse, without the punctuation that could end a sentence.
    const QByteArray quoting = desk::Summarize::words(verses[0].text).mid(0, 8).join(' ').toLower().toUtf8();
    reply(
        "The first row shows it [1]. The second agrees [2]. The third too [3]. Nothing cited here. He "
        "wrote: " +
        quoting + " [1].");
    app::ScopeChip* chip = summarizeChip();
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->text(), "Summarize");
    EXPECT_FALSE(chip->isOn());
    chip->click();
    tab = tabView();
    EXPECT_TRUE(tab->drafting());
    ASSERT_TRUE(summarizeChip());
    EXPECT_EQ(summarizeChip()->text(), QStringLiteral("Summarizing…"));
    EXPECT_FALSE(summarizeChip()->isEnabled());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !tabView()->drafting(); }, 10000));
    tab = tabView();
    ASSERT_TRUE(tab->draft()) << tab->draftError().value_or("(no error)").toStdString();
    EXPECT_EQ(tab->draft()->model, "llama3.1");
    EXPECT_EQ(QJsonDocument::fromJson(server.lastRequest().body).object().value("model").toString(),
              "llama3.1");
    EXPECT_EQ(tab->draft()->sentences.size(), 3);
    ASSERT_TRUE(summarizeChip());
    EXPECT_TRUE(summarizeChip()->isOn());
    const QStringList texts = labelTexts(tab->list());
    EXPECT_TRUE(texts.contains(QStringLiteral("2 sentence(s) dropped: uncited, or repeating a row's words")));
    EXPECT_TRUE(texts.contains("Draft from llama3.1 · a summary of the rows below, not a source"));

    auto sentences = tab->list()->findChildren<app::SummarySentenceRow*>();
    ASSERT_EQ(sentences.size(), 3);
    QTest::mouseClick(sentences[1]->viewport(), Qt::LeftButton);
    settle();
    const auto target = controller->layout().pane(other.id);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->tabs.at(target->activeTab).position, QString::number(verses[1].id));
    QTest::mouseClick(tabView()->list()->findChildren<app::SummarySentenceRow*>()[0]->viewport(),
                      Qt::LeftButton, Qt::ControlModifier);
    settle();
    EXPECT_EQ(controller->layout().panes().size(), 3);
}

TEST_F(ResearchSummaryTest, FailuresShowTheirTextAndAStaleReplyIsDropped) {
    probe(true);
    open({{"q", "God"}});
    testsupport::LoopbackHttpServer::Reply missing;
    missing.status = 404;
    missing.body = "model \"llama3.1\" not found";
    server.setReply("/api/chat", missing);
    tabView()->startSummary();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !tabView()->drafting(); }, 10000));
    EXPECT_EQ(tabView()->draftError(),
              "The language-model server answered with an error (HTTP 404): model \"llama3.1\" not found");
    EXPECT_TRUE(labelTexts(tabView()->list()).contains(*tabView()->draftError()));

    reply("A slow answer to the old question [1].", 100);
    tabView()->startSummary();
    tabView()->runSearch("shepherd");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !tabView()->drafting(); }, 10000));
    EXPECT_FALSE(tabView()->draft());
    EXPECT_FALSE(tabView()->draftError());
}

}  // namespace
