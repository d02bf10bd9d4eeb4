// Every way of going to a verse, taken while another tab stands in front of the scripture tab: the
// scripture tab comes to the front, its verse stands near the top of the view and is marked, and
// the mark fades.
#include "DodozadAre/RailTextView.h"
#include "PanesFixture.h"
#include "app/popovers/VersePopoverContent.h"
#include "desk/AppRouter.h"
#include "desk/QuickOpenResult.h"

#include <QTest>

namespace panestest {
namespace {

using app::ScriptureTabView;

// Keeps the pane as it was first built. Its id stays valid throughout, but its active tab goes out
// of date as soon as the layout changes, so the tests read the present state through current().
struct VerseJumpTest : PanesTest {
    Pane shown;

    // One pane: the scripture tab at Romans 1:1 behind a commentary tab.
    void SetUp() override {
        // The base fixture provides the resources folder, so it runs before the copy, and the copy
        // is made before show() builds the desk. The pane opens with tab 1, the topics tab, in
        // front.
        PanesTest::SetUp();
        QFile::copy(testsupport::resourcesDir() + "/books.json", resources.path() + "/books.json");
        shown = pane({tab(TabKind::scripture, "45001001"), tab(TabKind::topics)}, 1);
        show(LayoutNode(shown), {800, 320});
    }
    // Returns a copy, which a test may alter and hand back with replaceLayout(). The pane must
    // still be in the layout, since the lookup is dereferenced unchecked.
    Pane current() const { return *controller->layout().pane(shown.id); }
    // Gives null while another tab is in front or the chapter view is not there yet. Waits
    // therefore test the pointer before they ask it for the marked verse.
    DodozadAre::RailTextView* reading() {
        auto* body = qobject_cast<ScriptureTabView*>(view(current())->body());
        return body && body->chapterView() ? body->chapterView()->textView() : nullptr;
    }
};

TEST_F(VerseJumpTest, EveryPathBringsTheScriptureTabForwardWithItsVerseMarkedNearTheTop) {
    desk::AppRouter router;
    router.controller = controller.get();
    // The paths share one target, Romans 1:20, so the same checks serve them all. The lambdas
    // capture by reference and run in the loop below, while the router and controller are alive.
    const struct {
        const char* path;
        std::function<void()> go;
    } paths[] = {
        {"quick open",
         [&] {
             desk::QuickOpenResult row;
             row.kind = desk::QuickOpenResult::Kind::verse;
             row.verseID = 45001020;
             desk::QuickOpen::open(row, *controller);
         }},
        {"a note's or research's verse link",
         [&] { controller->navigator().focusVerse(45001020, shown.id); }},
        {"a dictionary's Open in Reader",
         [&] { app::VersePopoverContent::openInReader(45001020, *controller); }},
        {"a followed thread's step",
         [&] {
             // The chain starts on its first link, index 0 at verse 3, so that one step forward
             // lands on verse 20.
             controller->threads().setFollowedChain(desk::DeskThreads::FollowedChain{
                 QStringLiteral("t"), QStringLiteral("Thread"), {45001003, 45001020}, 0});
             controller->threads().stepChain(+1);
         }},
        {"a tovramere://verse link",
         [&] {
             EXPECT_EQ(
                 router.perform({desk::CommandLineRequest::Kind::openURL, "tovramere://verse/45001020"}),
                 "Opened Romans 1:20.");
         }},
        {"open-passage",
         [&] {
             EXPECT_EQ(router.perform({desk::CommandLineRequest::Kind::openPassage, "ro1 20"}),
                       "Opened Romans 1:20.");
         }},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.path);
        // The topics tab in front again, the reader elsewhere.
        controller->navigator().navigate(45, 1, 1, false);
        // The front tab is put back after navigate(), because going to a verse can bring the
        // scripture tab forward. The pane keeps its id, so current() still finds it.
        Pane reset = current();
        reset.activeTab = 1;
        controller->replaceLayout(Layout(LayoutNode(reset)));
        settle();
        ASSERT_NE(current().activeTabDescriptor()->kind, TabKind::scripture);
        if (reading()) {
            reading()->clearVerseMark();
            reading()->scrollPoint(0);
            ASSERT_FALSE(reading()->isVerseInPlace(20, false));
        }

        path.go();
        settle();
        EXPECT_EQ(current().activeTabDescriptor()->kind, TabKind::scripture);
        // The mark and the scrolling are waited for separately, since the verse can be marked
        // before the view has reached its place. The strength is read last, to show that the mark
        // has not faded by then.
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return reading() && reading()->markedVerse() == 20; }, 3000));
        ASSERT_TRUE(testsupport::waitUntil([&] { return reading()->isVerseInPlace(20, false); }, 3000));
        EXPECT_GT(reading()->verseMarkStrength(), 0.0);
    }
    // The mark fades away.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !reading()->markedVerse(); },
        DodozadAre::RailTextView::markHoldMs + DodozadAre::RailTextView::markFadeMs + 2000));
}

TEST_F(VerseJumpTest, TheMarkIsDrawnOverTheVerse) {
    controller->navigator().focusVerse(45001020, shown.id);
    settle();
    ASSERT_TRUE(testsupport::waitUntil([&] { return reading() && reading()->markedVerse() == 20; }, 3000));
    // The verse must have stopped moving before its rectangle is read, or the strip would be cut
    // from the wrong place.
    ASSERT_TRUE(testsupport::waitUntil([&] { return reading()->isVerseInPlace(20, false); }, 3000));
    // The verse's first line, drawn with the mark and without it.
    const double top = *reading()->rectForVerse(20);
    // A strip across the full width, 10 pixels high and starting 4 below the verse's top. Both
    // pictures use it, so they have the same size and can be compared pixel by pixel.
    const QRect line(0, int(top) + 4, reading()->width(), 10);
    const QImage marked = reading()->grab(line).toImage();
    reading()->clearVerseMark();
    const QImage plain = reading()->grab(line).toImage();
    qsizetype differing = 0;
    for (int y = 0; y < marked.height(); ++y)
        for (int x = 0; x < marked.width(); ++x)
            if (marked.pixel(x, y) != plain.pixel(x, y)) ++differing;
    // More than a quarter of the strip has to change, which a few stray pixels cannot reach: a
    // picture of 600 by 10 needs over 1500 differing pixels.
    EXPECT_GT(differing, marked.width() * marked.height() / 4);
}

}  // namespace
}  // namespace panestest
