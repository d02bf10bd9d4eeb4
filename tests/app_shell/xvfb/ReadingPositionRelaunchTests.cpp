// The reading position within a chapter outlives the application: a real window is read in, closed
// and opened again, and the verse that stood at the top stands there again.
#include "DodozadAre/RailTextView.h"
#include "app/scripture/ScriptureTabView.h"
#include "app/shell/ContentView.h"
#include "app_shell/ShellFixture.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "platform/Settings.h"

#include <QFile>
#include <QGuiApplication>
#include <QTest>

namespace {

#define REQUIRE_X11() \
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X display"

struct RelaunchTest : ShellFixture {
    void SetUp() override {
        ShellFixture::SetUp();
        // Romans 1 long enough to scroll in.
        testsupport::runSQL(resources.path() + "/kjv_core.sqlite", R"SQL(
INSERT INTO verses WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 32)
 SELECT 45001000 + v, 45, 1, v, 'Verse ' || v || ' of the chapter: because that which may be known of '
        || 'God is manifest in them; for God hath shewed it unto them, and they became vain.'
 FROM n WHERE v != 17;
)SQL");
    }
    DodozadAre::RailTextView* reading(app::ContentView* window) const {
        auto* tab = window->findChild<app::ScriptureTabView*>();
        return tab && tab->chapterView() ? tab->chapterView()->textView() : nullptr;
    }
};

}  // namespace

TEST_F(RelaunchTest, TheVerseAtTheTopIsSavedAndShownAgainAfterARelaunch) {
    REQUIRE_X11();
    // The paged flow, whose chapter view this test scrolls; the continuous column saves the same key.
    platform::Settings::standard().setValue("readingFlow", QString("paged"));
    start();
    app::ContentView* window = study->openWindow();
    window->resize(900, 480);  // short enough that the chapter scrolls
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    study->controller()->navigator().navigate(45, 1, 1, false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return reading(window) != nullptr; }, 5000));
    // The chapter is laid out once the view has its width: the scroll is asked again until it takes.
    // A jump sets its verse in the upper part of the view: the verse at the top is one a little before.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            reading(window)->scrollToVerse(20);
            const auto id = study->controller()->visibleVerseID();
            return id && *id > 45001005 && *id <= 45001020;
        },
        5000))
        << "top verse: " << study->controller()->visibleVerseID().value_or(-1);
    const std::int64_t top = *study->controller()->visibleVerseID();
    study->controller()->persistence().flush();
    study.reset();

    QFile saved(home.supportDir() + "/layout.json");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains(QByteArray::number(qlonglong(top))));

    start();
    window = study->openWindow();
    window->resize(900, 480);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(study->model().bookNum(), 45);
    ASSERT_TRUE(testsupport::waitUntil([&] { return reading(window) != nullptr; }, 5000));
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return study->controller()->visibleVerseID() == std::optional<std::int64_t>(top); }, 5000))
        << "saved " << top << ", at the top after the relaunch "
        << study->controller()->visibleVerseID().value_or(-1);
    EXPECT_FALSE(reading(window)->markedVerse()) << "a restored position is no jump";
}
