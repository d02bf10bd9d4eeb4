// Where the scripture tab reads, kept across the ways it is shown again: a move to a chapter the
// continuous column holds already, the switch between the flows, the tab's title, a new desk.
#include "DodozadAre/RailTextView.h"
#include "PanesFixture.h"
#include "app/scripture/ContinuousReadingView.h"
#include "desk/ScriptureTabState.h"
#include "desk/TabKindPolicy.h"

#include <QScrollBar>
#include <QTest>

namespace panestest {
namespace {

using app::ScriptureTabView;

// Genesis 11 (32 verses) and 12 (20), each verse long enough to wrap.
const char* kGenesis = R"SQL(
DELETE FROM verses WHERE book = 1 AND chapter IN (11, 12);
INSERT INTO verses WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 32)
 SELECT 1011000 + v, 1, 11, v, 'Verse ' || v || ' of the eleventh chapter: and these are the generations '
        || 'of Shem, who lived and begat sons and daughters, and the whole earth was of one language.'
 FROM n;
INSERT INTO verses WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 20)
 SELECT 1012000 + v, 1, 12, v, 'Verse ' || v || ' of the twelfth chapter: now the LORD had said unto Abram, '
        || 'Get thee out of thy country, and from thy kindred, unto a land that I will shew thee.'
 FROM n;
)SQL";

// Shows one pane with a single scripture tab. The accessors look up the tab, the body and the rows
// again at each call, so a test does not hold on to a widget that a render or a switch of flow has
// replaced.
struct ReadingPositionTest : PanesTest {
    // The pane as it was first built. Its id stays useful, but its tabs do not follow later
    // changes; scripture() reads the current ones from the controller.
    Pane shown;

    void SetUp() override {
        PanesTest::SetUp();
        testsupport::runSQL(resources.path() + "/kjv_core.sqlite", kGenesis);
        // The base SetUp opened its reader before these chapters were replaced, so a new one is
        // made over the changed file. This must precede show(), because the controller takes the
        // reader by reference.
        reader = std::make_unique<desk::ReaderModel>(resources.path() + "/kjv_core.sqlite", chaptersFolder(),
                                                     settings(), false);
    }
    void showAt(const QString& position, const QString& flow) {
        // Written before show(), so the tab is built in this flow from the start.
        settings().setValue("readingFlow", flow);
        shown = pane({tab(TabKind::scripture, position)});
        // A low window, so that the chapter must scroll: 32 verses of at least two lines each
        // would have under 6 pixels a line in 360.
        show(LayoutNode(shown), {800, 360});
    }
    TabDescriptor scripture() const { return controller->layout().pane(shown.id)->tabs.first(); }
    ScriptureTabView* body() { return qobject_cast<ScriptureTabView*>(view(shown)->body()); }
    // Null when the body has no continuous column.
    app::ContinuousReadingView* column() {
        return body() ? body()->findChild<app::ContinuousReadingView*>() : nullptr;
    }
    // The book is always Genesis. Null while the column does not hold the chapter, which lets a
    // test wait for its row to appear.
    DodozadAre::RailTextView* row(int chapter) {
        auto* view = column() ? column()->row({1, chapter}) : nullptr;
        return view ? view->textView() : nullptr;
    }
    QString title() const { return desk::TabKindPolicy::title(scripture(), reader->canon(), *stores); }
    // Lets the views settle for a while (their deferred scrolls, reports and appearances).
    void wait(int ms) {
        EXPECT_TRUE(testsupport::runTimersDueWithin(ms));
        settle();
    }
};

TEST_F(ReadingPositionTest, AThreadStepIntoAChapterTheColumnHoldsShowsThatChapter) {
    showAt("1011031", "continuous");
    // Genesis 12 must be in the column before the first step, or the step would test loading a
    // chapter instead of moving to one already there.
    ASSERT_TRUE(testsupport::waitUntil([&] { return column() && column()->chapters().size() >= 2; }, 3000));
    ASSERT_EQ(column()->chapters().at(1), (corpus::ChapterRef{1, 12}));
    // Verse ids are book × 1,000,000 + chapter × 1,000 + verse, so the chain runs from Genesis
    // 11:31, where the tab opens, to 12:5.
    controller->threads().setFollowedChain(
        desk::DeskThreads::FollowedChain{"t", "Journey", {1011031, 1012005}, 0});
    // Repeated, because going back and forth between two chapters already held must work each
    // time, not only on the first step.
    for (int tries = 0; tries < 3; ++tries) {
        controller->threads().stepChain(+1);
        wait(400);
        EXPECT_EQ(reader->chapterNum(), 12);
        EXPECT_EQ(title(), "Genesis 12");
        ASSERT_NE(row(12), nullptr);
        EXPECT_TRUE(row(12)->isVerseInPlace(5, true));
        EXPECT_EQ(row(12)->markedVerse(), 5);
        controller->threads().stepChain(-1);
        wait(400);
        EXPECT_EQ(reader->chapterNum(), 11);
        ASSERT_NE(row(11), nullptr);
        EXPECT_TRUE(row(11)->isVerseInPlace(31, true));
    }
}

TEST_F(ReadingPositionTest, TheFlowSwitchKeepsTheChapterAndVerseBeingRead) {
    showAt("1011001", "continuous");
    ASSERT_TRUE(testsupport::waitUntil([&] { return row(12) != nullptr; }, 3000));
    // The reader scrolls down into Genesis 12, verse 8 at the top.
    row(12)->scrollClipToVerse(8);
    // The scroll reaches the tab's state with a delay. Switching the flow before 12:8 is stored
    // there would not test the verse being read.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return desk::ScriptureTabState::topVerseID(scripture()) == 1012008; }, 3000));
    wait(100);
    EXPECT_EQ(reader->chapterNum(), 12);
    EXPECT_EQ(title(), "Genesis 12");

    // Changing the setting is enough: the open tab swaps its view without another show().
    settings().setValue("readingFlow", "paged");
    wait(300);
    ASSERT_NE(body()->chapterView(), nullptr);
    EXPECT_EQ(body()->chapterView()->fields().bookNum, 1);
    EXPECT_EQ(body()->chapterView()->fields().focusVerseID, 1012008);
    // The view knows its focus verse before it has scrolled there, so the place is waited for
    // while the fields are checked at once.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return body()->chapterView()->textView()->isVerseInPlace(8, false); }, 3000));
    EXPECT_FALSE(body()->chapterView()->textView()->markedVerse()) << "a switch is no jump";
    EXPECT_EQ(reader->chapterNum(), 12);

    settings().setValue("readingFlow", "continuous");
    wait(300);
    ASSERT_NE(column(), nullptr);
    // Built from Genesis 12 (the chapter before it is put above, as the column grows upward).
    EXPECT_TRUE(column()->chapters().contains(corpus::ChapterRef{1, 12}));
    ASSERT_NE(row(12), nullptr);
    // Back in the column, verse 8 must be in place again, so the position has survived both
    // switches.
    EXPECT_TRUE(testsupport::waitUntil([&] { return row(12)->isVerseInPlace(8, true); }, 3000));
    EXPECT_EQ(reader->chapterNum(), 12);
}

TEST_F(ReadingPositionTest, ANewDeskOpensAtTheVerseBeingRead) {
    showAt("1011001", "paged");
    body()->chapterView()->textView()->scrollToVerse(20);
    // The tab opened at 11:1, so the desk may be changed only once the controller reports 11:20 as
    // the visible verse.
    ASSERT_TRUE(testsupport::waitUntil([&] { return controller->visibleVerseID() == 1011020; }, 3000));
    controller->applyDesk(2);
    settle();
    // Without this flag the loops would pass on a desk that has no scripture tab at all.
    bool found = false;
    for (const Pane& p : controller->layout().panes())
        for (const TabDescriptor& t : p.tabs)
            if (t.kind == TabKind::scripture) {
                EXPECT_EQ(t.position, "1011020");
                found = true;
            }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace panestest
