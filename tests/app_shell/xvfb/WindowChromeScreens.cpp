// The window's chrome on the real databases under Xvfb: the module rail, the thread chip following
// Nave's "Faith" from John 3 and the chip of a running study session, in the toolbar.
#include "app/shell/ChainChip.h"
#include "app/shell/ContentView.h"
#include "app/shell/ModuleRail.h"
#include "app/shell/SessionChip.h"
#include "app/shell/TovramereStudyApp.h"
#include "desk/LayoutController.h"
#include "desk/SessionModel.h"
#include "platform/LaunchFlags.h"
#include "platform/Resources.h"
#include "support/Artifacts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QTest>

namespace {

// Checks the rail, the thread chip and the session chip on one window, then saves them in a single
// picture. The thread is followed and the session started before anything is checked, so both
// chips stand there together. The session's clock is a variable that the test moves, which makes
// the elapsed time exact however long the run takes.
TEST(WindowChrome, RailThreadChipAndSessionChip) {
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/apparatus.sqlite");
    testsupport::TempHome home;
    platform::Resources::setFolderOverride(testsupport::resourcesDir());
    {
        app::TovramereStudyApp study(platform::LaunchFlags({"tovramere-study"}));
        app::ContentView* window = study.openWindow();
        window->resize(1400, 860);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        study.controller()->navigator().navigate(43, 3, 16, true);
        // The verse is John 3:16, written as book 43, chapter 003, verse 016.
        study.controller()->threads().followTopic("faith", "Faith", 43003016);
        ASSERT_TRUE(study.controller()->threads().followedChain());
        QDateTime now = QDateTime::currentDateTime();
        window->sessionClock = [&] { return now; };
        ASSERT_EQ(study.sessions()->start(), desk::SessionModel::StartOutcome::started);
        // The clock is set from the chip's own start: 754 seconds are 12 × 60 + 34, hence "12:34".
        // Without a chip it stays put and the assertion below reports the absence.
        now = window->sessionChip() ? window->sessionChip()->startedAt().addSecs(754) : now;
        QTest::qWait(500);

        ASSERT_TRUE(window->moduleRail());
        EXPECT_EQ(window->moduleRail()->rows().size(), 10);
        ASSERT_TRUE(window->chainChip());
        EXPECT_TRUE(window->chainChip()->labelView()->text().startsWith("Faith · "));
        ASSERT_TRUE(window->sessionChip());
        EXPECT_EQ(window->sessionChip()->elapsed(), "12:34");

        ASSERT_TRUE(testsupport::saveArtifact(window->grab().toImage(), "window-chrome.png"));
    }
    platform::Resources::setFolderOverride({});
}

}  // namespace
