/*
 * Checks the verse preview that a reference chip opens: where it appears, how wide it is, what it
 * says and when its actions run. The tests go through one shared presenter, so each starts on its
 * own settings file and ends by hiding the popover. A new show replaces the content together with
 * the pending close action, closing uses that action up, and the open button closes before it
 * opens. A chip gets its text from a lookup callback, which may find nothing.
 */
#include "app/popovers/CrossRefsPresenter.h"
#include "app/popovers/RefChip.h"
#include "app/popovers/RefPreviewPresenter.h"
#include "platform/Popover.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include "desk/ReadingPreferences.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

using app::RefPreviewContent;
using app::RefPreviewPresenter;

struct PresenterTest : ::testing::Test {
    testsupport::TempHome home;
    void SetUp() override { platform::Settings::resetStandard(home.settingsFile()); }
    void TearDown() override {
        // The presenter outlives the test, so a preview left open would still be up in the next
        // one.
        RefPreviewPresenter::shared().popover()->hide();
        QApplication::setActiveWindow(nullptr);
    }
};

TEST_F(PresenterTest, ASecondShowReplacesContentAndDropsTheFirstCloseAction) {
    QWidget window;
    window.resize(400, 300);
    window.show();
    QApplication::setActiveWindow(&window);

    int firstClosed = 0, secondClosed = 0, opened = 0;
    RefPreviewPresenter::show(
        "Gen 1:1", "In the beginning", 1.0, [] {}, [&] { ++firstClosed; });
    auto& presenter = RefPreviewPresenter::shared();
    // The first preview must really be up, so that the second show replaces an open popover and
    // not a closed one.
    ASSERT_TRUE(testsupport::waitUntil([&] { return presenter.popover()->isShown(); }));
    RefPreviewPresenter::show(
        "John 3:16", "For God so loved", 1.0, [&] { ++opened; }, [&] { ++secondClosed; });
    // Anything the replacement queued runs now, before the count of the dropped action is checked.
    QCoreApplication::processEvents();
    ASSERT_NE(presenter.content(), nullptr);
    EXPECT_EQ(presenter.content()->label(), "John 3:16");
    EXPECT_EQ(firstClosed, 0);
    EXPECT_TRUE(presenter.popover()->isShown());

    // "Open in Reader" closes first (running the close action once), then opens.
    presenter.content()->openButton()->click();
    EXPECT_FALSE(presenter.popover()->isShown());
    EXPECT_EQ(secondClosed, 1);
    EXPECT_EQ(opened, 1);
    // Both ways of reporting a close are tried on the closed popover. The action was used up by
    // the click, so neither may run it again.
    presenter.popover()->hide();
    presenter.popoverDidClose();
    EXPECT_EQ(secondClosed, 1);
    EXPECT_EQ(firstClosed, 0);
}

TEST_F(PresenterTest, WithoutAnActiveWindowNothingShowsButTheContentIsKept) {
    QApplication::setActiveWindow(nullptr);
    int closed = 0;
    RefPreviewPresenter::show(
        "Ps 23:1", "The LORD is my shepherd", 1.0, [] {}, [&] { ++closed; });
    auto& presenter = RefPreviewPresenter::shared();
    EXPECT_FALSE(presenter.popover()->isShown());
    ASSERT_NE(presenter.content(), nullptr);
    EXPECT_EQ(presenter.content()->text(), "The LORD is my shepherd");
    // Nothing was shown, so nothing has closed: the close action is still pending and has not run.
    EXPECT_TRUE(presenter.hasCloseAction());
    EXPECT_EQ(closed, 0);
}

// The keyboard elsewhere (another program's window, or none on a bare display) while the reader
// clicks a chip in one of our windows: the preview still opens, by the pointer in the chip's window.
// A chip that is not on screen has no window to show it in.
TEST_F(PresenterTest, AChipClickedWhileNoWindowIsActiveShowsItsPreviewInTheChipsWindow) {
    QWidget window;
    window.resize(400, 300);
    auto* chip = new app::RefChip(
        43'003'016, "John 3:16", QFont(), 1.0, [](std::int64_t) { return QString("For God so loved"); },
        [](std::int64_t) {}, &window);
    chip->move(20, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    // The pointer stands on the chip because, with no active window, the preview takes its place
    // from it.
    QCursor::setPos(chip->mapToGlobal(chip->rect().center()));

    chip->click();
    auto& presenter = RefPreviewPresenter::shared();
    ASSERT_NE(presenter.content(), nullptr);
    EXPECT_EQ(presenter.content()->text(), "For God so loved");
    EXPECT_TRUE(presenter.popover()->isShown());
    EXPECT_GT(presenter.popover()->geometry().top(), window.mapToGlobal(chip->geometry().topLeft()).y());
    // Hidden first, or the last check would find this preview still up.
    presenter.popover()->hide();

    // This chip has no parent and is never shown. Its click still replaces the content, but no
    // popover appears.
    app::RefChip offScreen(
        43'003'017, "John 3:17", QFont(), 1.0, [](std::int64_t) { return QString("For God sent not"); },
        [](std::int64_t) {});
    offScreen.click();
    EXPECT_EQ(presenter.content()->text(), "For God sent not");
    EXPECT_FALSE(presenter.popover()->isShown());
}

// A chip in a popover of chips (the cross-references): its preview opens beside that popover at the
// chip's height, covering none of the chips the reader is choosing from.
TEST_F(PresenterTest, AChipInAPopoverPreviewsBesideThePopover) {
    QWidget window;
    // A quarter of the screen, in its corner, leaves room for the preview beside the popover.
    window.setGeometry(QRect(QPoint(0, 0), window.screen()->availableGeometry().size() / 2));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    platform::Popover host;
    auto* chips = new QWidget;
    chips->setFixedSize(260, 160);
    QList<app::RefChip*> row;
    for (int i = 0; i < 6; ++i) {
        auto* chip = new app::RefChip(
            43'003'016 + i, QString("John 3:%1").arg(16 + i), QFont(), 1.0,
            [](std::int64_t) { return QString("For God so loved"); }, [](std::int64_t) {}, chips);
        // Three chips to a row: index 1 lands at (90, 10) and index 4 at (90, 70).
        chip->move(10 + (i % 3) * 80, 10 + (i / 3) * 60);
        row.append(chip);
    }
    host.setContentWidget(chips);
    host.showRelativeTo(QRect(40, 40, 10, 10), &window, platform::Popover::Edge::maxY);
    ASSERT_TRUE(host.isShown());

    // These two share a column and differ only in height, so a preview placed at a fixed height
    // beside the popover would not pass for both by design.
    for (app::RefChip* chip : {row[1], row[4]}) {
        QCursor::setPos(chip->mapToGlobal(chip->rect().center()));
        chip->click();
        auto& presenter = RefPreviewPresenter::shared();
        ASSERT_TRUE(presenter.popover()->isShown());
        const QRect preview = presenter.popover()->frameGeometry();
        EXPECT_FALSE(preview.intersects(host.frameGeometry())) << chip->text().toStdString();
        const int chipY = chip->mapToGlobal(chip->rect().center()).y();
        EXPECT_TRUE(preview.top() <= chipY && chipY <= preview.bottom()) << "not at the chip's height";
        presenter.popover()->hide();
    }
}

TEST_F(PresenterTest, OpenStillRunsWhenThePresenterIsGone) {
    int opened = 0;
    // With no presenter there is nothing to close. The returned function skips that step and still
    // runs the open action.
    app::RefPreviewPresenter::closeThenOpen(nullptr, [&] { ++opened; })();
    EXPECT_EQ(opened, 1);
}

TEST_F(PresenterTest, WidthFollowsTheLargerOfScaleAndReadingSize) {
    // The width is 320 times the larger of the scale and the reading size over 14: 320 × 1.4 =
    // 448, and 320 × 21 / 14 = 480.
    EXPECT_DOUBLE_EQ(RefPreviewContent::contentWidth(1.4, 14), 448);
    EXPECT_DOUBLE_EQ(RefPreviewContent::contentWidth(1.0, 21), 480);
    EXPECT_DOUBLE_EQ(desk::ReadingPreferences::layoutBodySize(platform::Settings::standard()), 14);

    platform::Settings::standard().setValue("bodySize", 21.0);
    RefPreviewContent content("Gen 1:1", "text", 1.0, [] {});
    EXPECT_EQ(content.width(), 480);
    // The existing content follows the setting without being rebuilt: 14 / 14 = 1, so it shrinks
    // to 320.
    platform::Settings::standard().setValue("bodySize", 14.0);
    EXPECT_EQ(content.width(), 320);
    RefPreviewContent large("Gen 1:1", "<b>not markup</b>", 1.4, [] {});
    EXPECT_EQ(large.width(), 448);
    // The text comes back with its tags as plain characters.
    EXPECT_EQ(large.text(), "<b>not markup</b>");
}

TEST_F(PresenterTest, AChipOfAMissingVerseSaysSoAndStillOpens) {
    std::int64_t openedID = 0;
    app::RefChip chip(
        45'001'016, "Rom 1:16", QFont(), 1.0, [](std::int64_t) { return std::nullopt; },
        [&](std::int64_t id) { openedID = id; });
    chip.click();
    auto& presenter = RefPreviewPresenter::shared();
    ASSERT_NE(presenter.content(), nullptr);
    EXPECT_EQ(presenter.content()->text(), "This verse could not be found.");
    EXPECT_EQ(presenter.content()->label(), "Rom 1:16");
    // This chip sits in no popover, and its preview has no close action.
    EXPECT_FALSE(presenter.hasCloseAction());
    // Opening needs only the chip's ID, not its text, so it works for a verse that was not found.
    presenter.content()->openButton()->click();
    EXPECT_EQ(openedID, 45'001'016);
}

TEST_F(PresenterTest, VerseTextReadsTheScriptureStore) {
    const QString path = home.supportDir() + "/kjv.sqlite";
    testsupport::buildDatabase(path, "kjv_core.sql");
    corpus::KJVStore store(path);
    EXPECT_TRUE(app::CrossRefsPresenter::verseText(43'003'016, store).has_value());
    // Verse 0, a chapter and a book that do not exist, then zero and a negative ID: each gives an
    // empty optional.
    for (std::int64_t id : {43'003'000LL, 43'099'001LL, 67'001'001LL, 0LL, -1'001'001LL})
        EXPECT_FALSE(app::CrossRefsPresenter::verseText(id, store).has_value()) << id;
}

}  // namespace
