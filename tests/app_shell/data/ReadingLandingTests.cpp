// Going to a verse lands on it, over the whole Bible on the real databases: in both reading flows a
// jump from a chapter far away to the first and to the last verse of each of the 1,189 chapters
// puts that chapter and verse at the top of the view, and the tab's chip, the toolbar's passage
// button and the window's title (the reader's reference) all name that chapter.
#include "VaultKit/VaultModel.h"
#include "app/notes/NotesPanel.h"
#include "app/panes/LayoutTreeView.h"
#include "app/panes/PaneView.h"
#include "app/panes/StandardTabBodies.h"
#include "app/panes/TabChip.h"
#include "app/scripture/ContinuousReadingView.h"
#include "app/scripture/ScriptureTabView.h"
#include "app/shell/PassageNavButton.h"
#include "app/tabs/PaneEnvironment.h"
#include "app/topics/TopicDetailView.h"
#include "app/topics/TopicsTabView.h"
#include "corpus/Canon.h"
#include "corpus/KJVStore.h"
#include "desk/AppRouter.h"
#include "desk/QuickOpenResult.h"
#include "platform/Settings.h"
#include "support/RealDesk.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEvent>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <memory>

namespace {

using layout_model::Pane;
using layout_model::TabDescriptor;
using layout_model::TabKind;

struct Place {
    corpus::ChapterRef chapter;
    std::int64_t verse = 0;
    double verseTop = 0;  // the top of the paragraph holding the verse, in the text's coordinates
};

// The first verse whose paragraph starts at or below the top of the view, in a chapter's text.
std::optional<std::int64_t> firstVerseBelow(const DodozadAre::RailTextView& text, double top,
                                            std::int64_t verses) {
    std::int64_t low = 1, high = verses + 1;
    while (low < high) {
        const std::int64_t mid = (low + high) / 2;
        const auto y = text.rectForVerse(mid);
        if (y && *y >= top - 1)
            high = mid;
        else
            low = mid + 1;
    }
    if (low > verses) return std::nullopt;
    return low;
}

struct LandingTest : ::testing::Test {
    std::unique_ptr<testsupport::RealDesk> desk;
    std::unique_ptr<app::LayoutTreeView> tree;
    std::unique_ptr<app::PassageNavButton> toolbar;
    Pane pane;

    void SetUp() override {
        TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/kjv_core.sqlite");
        desk = std::make_unique<testsupport::RealDesk>();
    }
    void TearDown() override {
        toolbar.reset();
        tree.reset();
        desk.reset();
    }

    // The one pane holds the scripture tab at Jeremiah 17, and the `others` after it, the last in front.
    void open(const QString& flow, QSize size = {1000, 720}, VaultKit::VaultModel* vault = nullptr,
              const QList<TabDescriptor>& others = {}) {
        desk->settings().setValue("readingFlow", flow);
        desk->open(true, vault);
        pane = Pane(QUuid::createUuid(),
                    QList<TabDescriptor>{TabDescriptor::make(TabKind::scripture, QStringLiteral("kjv"),
                                                             QStringLiteral("24017001"), {})} +
                        others,
                    others.size());
        desk->controller().replaceLayout(layout_model::Layout(layout_model::LayoutNode(pane)));
        app::PaneEnvironment env;
        env.controller = &desk->controller();
        env.settings = &desk->settings();
        env.bodies = app::standardTabBodies();
        // Short intervals: the focusing steps and the report of the top verse run at once.
        env.timing = DodozadAre::ReadingTiming{1, 1, 1};
        tree = std::make_unique<app::LayoutTreeView>(env);
        tree->resize(size);
        tree->show();
        toolbar =
            std::make_unique<app::PassageNavButton>(desk->reader(), desk->controller(), desk->settings());
        settle();
    }
    void settle() {
        tree->renderNow();
        testsupport::runTimersDueWithin(8);
        tree->renderNow();
        // The rows a jump replaced go now, as the application's own event loop lets them go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    app::ScriptureTabView* body() const {
        app::PaneView* view = tree->paneView(pane.id);
        return view ? qobject_cast<app::ScriptureTabView*>(view->body()) : nullptr;
    }
    QString chipTitle() const {
        app::PaneView* view = tree->paneView(pane.id);
        for (const app::TabChip* chip : view ? view->tabChips() : QList<app::TabChip*>{})
            if (chip->tabID() == pane.tabs.first().id) return chip->look().title;
        return {};
    }
    std::int64_t verseCount(corpus::ChapterRef at) const {
        return desk->reader().store().verseCount(at.book, at.chapter);
    }

    // The chapter and verse at the top of what the reading view shows; whether the view is scrolled
    // to its end (a verse near the end of the text cannot come to the top).
    std::optional<Place> placeAtTop(bool& atEnd) const {
        app::ScriptureTabView* shown = body();
        if (!shown) return std::nullopt;
        if (DodozadAre::ChapterView* paged = shown->chapterView()) {
            const DodozadAre::RailTextView& text = *paged->textView();
            const int top = paged->verticalScrollBar()->value();
            atEnd = top >= paged->verticalScrollBar()->maximum();
            const corpus::ChapterRef at = shown->shownChapter();
            const auto verse = firstVerseBelow(text, top, verseCount(at));
            if (!verse) return std::nullopt;
            return Place{at, *verse, *text.rectForVerse(*verse)};
        }
        const app::ContinuousReadingView* column = shown->continuousView();
        if (!column) return std::nullopt;
        const int top = column->verticalScrollBar()->value();
        atEnd = top >= column->verticalScrollBar()->maximum();
        for (qsizetype i = 0; i < column->chapters().size(); ++i) {
            const DodozadAre::FixedChapterView* row = column->row(column->chapters().at(i));
            if (!row || row->y() + row->height() <= top) continue;
            const corpus::ChapterRef at = column->chapters().at(i);
            if (const auto verse = firstVerseBelow(*row->textView(), top - row->y(), verseCount(at)))
                return Place{at, *verse, *row->textView()->rectForVerse(*verse)};
        }
        return std::nullopt;
    }
    // The top of the target verse's paragraph in the text that shows its chapter.
    std::optional<double> verseTop(corpus::ChapterRef at, std::int64_t verse) const {
        app::ScriptureTabView* shown = body();
        if (!shown) return std::nullopt;
        if (shown->chapterView()) return shown->chapterView()->textView()->rectForVerse(verse);
        const DodozadAre::FixedChapterView* row = shown->continuousView()->row(at);
        return row ? row->textView()->rectForVerse(verse) : std::nullopt;
    }

    void jump(std::int64_t verseID) {
        desk::QuickOpenResult row;
        row.kind = desk::QuickOpenResult::Kind::verse;
        row.verseID = verseID;
        desk::QuickOpen::open(row, desk->controller());
        settle();
    }

    // Every chapter, its first verse and then its last, each jump coming from about half the Bible
    // away; the failures are gathered so that one run names every chapter that went wrong.
    void landEverywhere() {
        const corpus::Canon& canon = desk->reader().canon();
        QList<corpus::ChapterRef> chapters;
        for (const corpus::Book& book : canon.books())
            for (std::int64_t c = 1; c <= canon.chapterCount(book.num); ++c) chapters.append({book.num, c});
        ASSERT_EQ(chapters.size(), 1189);
        QStringList failures;
        for (const bool last : {false, true}) {
            for (qsizetype k = 0; k < chapters.size(); ++k) {
                // 595 and 1,189 share no factor: the walk meets every chapter once, each far from the last.
                const corpus::ChapterRef at = chapters.at((k * 595) % chapters.size());
                const std::int64_t verse = last ? verseCount(at) : 1;
                const std::int64_t id = at.book * 1000000 + at.chapter * 1000 + verse;
                jump(id);
                const QString label = canon.chapterLabel(at.book, at.chapter);
                const QString name = label + u':' + QString::number(verse);
                bool atEnd = false;
                const std::optional<Place> top = placeAtTop(atEnd);
                const std::optional<double> target = verseTop(at, verse);
                QStringList wrong;
                if (!top || !target) {
                    wrong << QStringLiteral("nothing shown");
                } else {
                    const QString seen = canon.chapterLabel(top->chapter.book, top->chapter.chapter) + u':' +
                                         QString::number(top->verse);
                    // The verse (its paragraph) at the top, or, with the text at its end, in view.
                    const bool onTop = top->chapter == at && std::abs(top->verseTop - *target) < 1;
                    const bool inView = atEnd && top->chapter == at && top->verseTop <= *target;
                    if (!onTop && !inView) wrong << QStringLiteral("top shows ") + seen;
                }
                if (chipTitle() != label) wrong << QStringLiteral("chip says ") + chipTitle();
                if (toolbar->title() != label) wrong << QStringLiteral("toolbar says ") + toolbar->title();
                if (desk->reader().referenceTitle() != label)
                    wrong << QStringLiteral("title says ") + desk->reader().referenceTitle();
                if (!wrong.isEmpty())
                    failures << name + QStringLiteral(": ") + wrong.join(QStringLiteral(", "));
            }
        }
        EXPECT_TRUE(failures.isEmpty()) << failures.size() << " landings went wrong:\n"
                                        << failures.join(u'\n').toStdString();
    }
};

TEST_F(LandingTest, EveryChapterInTheContinuousFlow) {
    open(QStringLiteral("continuous"));
    landEverywhere();
}

TEST_F(LandingTest, EveryChapterInThePagedFlow) {
    open(QStringLiteral("paged"));
    landEverywhere();
}

// A wheel step that leaves the next chapter's heading at the top with a sliver of the chapter before
// above it, cut by the edge, names the chapter read at once: the tab's chip, the toolbar, the window's
// title, the notes panel and the reported top verse. With a line or more of the chapter before still
// at the top they name that one.
TEST_F(LandingTest, LabelsFollowTheChapterWhoseHeadingIsAtTheTop) {
    QTemporaryDir vaultDir;
    VaultKit::VaultModel vault(desk->settings());
    open(QStringLiteral("continuous"), {1000, 720}, &vault);
    vault.openVault(vaultDir.path());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !vault.isScanning() && vault.index(); }, 20000));
    app::NotesPanel notes(&vault, &desk->reader());
    notes.resize(340, 600);
    notes.show();
    jump(1012001);
    // The focusing steps of the jump are over before the reader scrolls.
    for (int i = 0; i < 10; ++i) settle();
    app::ContinuousReadingView* column = body()->continuousView();
    ASSERT_TRUE(column);
    const DodozadAre::FixedChapterView* gen12 = column->row({1, 12});
    const DodozadAre::FixedChapterView* gen13 = column->row({1, 13});
    ASSERT_TRUE(gen12 && gen13);
    const int heading = gen13->y();
    const int textEnd = gen12->y() + gen12->height() - int(gen12->textView()->textContainerInset().y());
    const int line = int(std::ceil(gen12->textView()->fontMetrics().lineSpacing()));
    const struct {
        int top;
        const char* label;
        std::int64_t topVerse;
    } cases[] = {
        {textEnd - 3 * line, "Genesis 12", 1012020},  // the last lines of Genesis 12
        {textEnd - 6, "Genesis 13", 1013001},         // a sliver of its last line above the heading
        {textEnd - 14, "Genesis 13", 1013001},
        {textEnd + 4, "Genesis 13", 1013001},  // only its bottom margin
        {heading + 2, "Genesis 13", 1013001},
        {textEnd - 3 * line, "Genesis 12", 1012020},  // and back up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.top - textEnd);
        column->verticalScrollBar()->setValue(c.top);
        settle();
        ASSERT_EQ(column->verticalScrollBar()->value(), c.top);
        EXPECT_EQ(chipTitle(), c.label);
        EXPECT_EQ(toolbar->title(), c.label);
        EXPECT_EQ(desk->reader().referenceTitle(), c.label);
        EXPECT_EQ(notes.sectionHeaders().value(0), QStringLiteral("Notes on ") + c.label);
        EXPECT_EQ(desk->controller().visibleVerseID(), c.topVerse);
    }
}

// A session's Resume puts its desk back as it was stored (the reader in Jeremiah 17) while the reader
// is elsewhere; an outside request right after it, before or after the desk is drawn again, lands on
// the chapter it names, and its reply, sent once the move is done, names where the reader then is.
TEST_F(LandingTest, OutsideRequestsRightAfterResumeLandOnTheirChapter) {
    open(QStringLiteral("continuous"));
    jump(24017007);
    for (int i = 0; i < 10; ++i) settle();
    const QString stored = desk->controller().layoutJSON();
    desk::AppRouter router;
    router.controller = &desk->controller();
    router.settleMs = 150;
    const struct {
        const char* passage;
        corpus::ChapterRef chapter;
        std::int64_t verse;
        const char* reply;
    } cases[] = {
        {"Psalm 23", {19, 23}, 1, "Opened Psalms 23."},
        {"Psalm 24", {19, 24}, 1, "Opened Psalms 24."},
        {"Genesis 2", {1, 2}, 1, "Opened Genesis 2."},
        {"Psalm 117:1", {19, 117}, 1, "Opened Psalms 117:1."},
        {"Obadiah 1:1", {31, 1}, 1, "Opened Obadiah 1:1."},
        {"Isaiah 53", {23, 53}, 1, "Opened Isaiah 53."},
        {"Romans 8:28", {45, 8}, 28, "Opened Romans 8:28."},
    };
    for (const bool drawn : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(
                QStringLiteral("%1, %2").arg(c.passage, drawn ? "desk drawn" : "at once").toStdString());
            jump(43003016);
            const auto resumed = layout_model::Layout::decodeValidated(stored.toUtf8());
            ASSERT_TRUE(resumed);
            desk->controller().replaceLayout(*resumed);
            if (drawn)
                for (int i = 0; i < 4; ++i) settle();
            QString reply;
            router.perform({desk::CommandLineRequest::Kind::openPassage, QString::fromLatin1(c.passage)},
                           [&reply](const QString& answer) { reply = answer; });
            ASSERT_TRUE(testsupport::waitUntil(
                [&] {
                    settle();
                    return !reply.isEmpty();
                },
                5000));
            EXPECT_EQ(reply, c.reply);
            bool atEnd = false;
            const std::optional<Place> top = placeAtTop(atEnd);
            ASSERT_TRUE(top);
            EXPECT_EQ(top->chapter, c.chapter);
            EXPECT_EQ(top->verse, c.verse);
            const QString label = desk->reader().canon().chapterLabel(c.chapter.book, c.chapter.chapter);
            EXPECT_EQ(chipTitle(), label);
            EXPECT_EQ(desk->reader().referenceTitle(), label);
        }
    }
}

// "Follow thread" in a Topics tab of a one-pane desk takes the reader to the thread's first link at
// once, in both flows (the scripture tab comes to the front there, every label naming it); the first
// step onward goes to the second link, and back on the Topics tab the topic followed is still shown.
void followFromTopicsTab(LandingTest& t, const QString& flow) {
    auto& desk = t.desk;
    auto& tree = t.tree;
    auto& pane = t.pane;
    t.open(flow, {1000, 720}, nullptr,
           {TabDescriptor::make(TabKind::topics, QStringLiteral("topics"), QStringLiteral("abraham"))});
    const auto topics = [&] {
        app::PaneView* view = tree->paneView(pane.id);
        return view ? qobject_cast<app::TopicsTabView*>(view->body()) : nullptr;
    };
    ASSERT_TRUE(topics() && topics()->detail());
    topics()->detail()->followButton()->click();
    for (int i = 0; i < 10; ++i) t.settle();
    const auto& followed = desk->controller().threads().followedChain();
    ASSERT_TRUE(followed);
    ASSERT_EQ(followed->chain.size(), 181);
    EXPECT_EQ(followed->index, 0);

    const corpus::Canon& canon = desk->reader().canon();
    for (const qsizetype link : {0, 1}) {
        if (link == 1) {
            desk->controller().threads().stepChain(+1);
            for (int i = 0; i < 10; ++i) t.settle();
            EXPECT_EQ(followed->index, 1);
        }
        const corpus::VerseRef to = corpus::VerseRef::decode(followed->chain.at(link));
        const QString label = canon.chapterLabel(to.book, to.chapter);
        SCOPED_TRACE((label + u':' + QString::number(to.verse)).toStdString());
        ASSERT_TRUE(t.body());
        bool atEnd = false;
        const std::optional<Place> top = t.placeAtTop(atEnd);
        ASSERT_TRUE(top);
        EXPECT_EQ(top->chapter, (corpus::ChapterRef{to.book, to.chapter}));
        // The verse at the top, or, with the chapter's text at its end (a paged chapter), in view.
        if (atEnd)
            EXPECT_LE(top->verse, to.verse);
        else
            EXPECT_EQ(top->verse, to.verse);
        EXPECT_EQ(t.chipTitle(), label);
        EXPECT_EQ(t.toolbar->title(), label);
        EXPECT_EQ(desk->reader().referenceTitle(), label);
    }

    desk->controller().selectTab(1, pane.id);
    t.settle();
    ASSERT_TRUE(topics());
    ASSERT_TRUE(topics()->detail());
    EXPECT_TRUE(topics()->detail()->isVisible());
    EXPECT_FALSE(topics()->placeholder()->isVisible());
    EXPECT_EQ(topics()->detail()->topic().name, "Abraham");
    EXPECT_EQ(topics()->list()->currentIndex().data().toString(), "Abraham");
}

TEST_F(LandingTest, FollowingAThreadFromTheTopicsTabLandsOnItsFirstLinkInTheContinuousFlow) {
    followFromTopicsTab(*this, QStringLiteral("continuous"));
}

TEST_F(LandingTest, FollowingAThreadFromTheTopicsTabLandsOnItsFirstLinkInThePagedFlow) {
    followFromTopicsTab(*this, QStringLiteral("paged"));
}

}  // namespace
