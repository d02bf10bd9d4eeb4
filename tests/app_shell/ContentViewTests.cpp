/*
 * Tests the main window from outside: its title, sheets, module rail, notes panel, fonts and
 * colours. Setup starts the application under "-uitest" and opens one window; tests then act
 * through the shared reader, the window's actions, the settings or posted notifications, and look
 * at what the window shows. Notifications and settings are shared by the whole process, so with
 * two windows open a test also checks which of them answers. A test that needs other start
 * arguments resets the study object, starts again and opens a new window, because the old pointer
 * no longer applies.
 */
#include "DodozadAre/Tokens.h"
#include "app/modules/ModulesSheet.h"
#include "app/sessions/SessionEndSheet.h"
#include "app/sessions/SessionHistorySheet.h"
#include "app/shell/ContentView.h"
#include "app/shell/QuickOpenView.h"
#include "app_shell/ShellFixture.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/SessionModel.h"
#include "platform/AppNotifications.h"
#include "platform/Settings.h"
#include "platform/Updater.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>

using app::ContentView;
using Sheet = ContentView::Sheet;

namespace {

struct ContentViewTest : ShellFixture {
    ContentView* window = nullptr;
    void SetUp() override {
        ShellFixture::SetUp();
        start({"-uitest"});
        window = study->openWindow();
    }
    static void post(const char* name) { platform::AppNotifications::shared().post(name); }
    // Visible dialogs of that name anywhere in the window.
    int shownSheets(const QString& objectName) const {
        // Counts visible dialogs only, because a sheet that was closed may still be among the
        // window's children.
        int shown = 0;
        for (QDialog* dialog : window->findChildren<QDialog*>(objectName))
            if (dialog->isVisible()) ++shown;
        return shown;
    }
};

}  // namespace

TEST_F(ContentViewTest, WindowTitleFollowsNavigation) {
    EXPECT_EQ(window->windowTitle(), "Genesis 1");
    study->controller()->navigator().navigate(45, 1, 17, true);
    EXPECT_EQ(window->windowTitle(), "Romans 1");
    // Every window follows the same reader.
    ContentView* second = study->openWindow();
    EXPECT_EQ(second->windowTitle(), "Romans 1");
    // Changes the shared model without going through the navigator; both titles must still follow.
    study->model().setChapterNum(3);
    EXPECT_EQ(window->windowTitle(), "Romans 3");
    EXPECT_EQ(second->windowTitle(), "Romans 3");
}

TEST_F(ContentViewTest, ChapterButtonsStepTheReader) {
    study->controller()->navigator().navigate(1, 2, 1, true);
    window->previousChapterAction()->trigger();
    EXPECT_EQ(window->windowTitle(), "Genesis 1");
    // Unlike the previous trigger, this one has nowhere to go, so it must also leave no entry in
    // the history counted below.
    window->previousChapterAction()->trigger();  // the first chapter stays
    EXPECT_EQ(window->windowTitle(), "Genesis 1");
    window->nextChapterAction()->trigger();
    EXPECT_EQ(window->windowTitle(), "Genesis 2");
    // Three moves were recorded: the jump to Genesis 2, the step back to chapter 1 and the step
    // forward again. The blocked step at the first chapter added none.
    EXPECT_EQ(study->controller()->history().backStack().size(), 3);
}

TEST_F(ContentViewTest, EachNotificationOpensItsSheetOnce) {
    struct Case {
        const char* notification;
        Sheet sheet;
        const char* objectName;
    };
    const Case cases[] = {
        {app::notification::quickOpenRequested, Sheet::quickOpen, "quickOpenSheet"},
        {app::notification::showSessionHistory, Sheet::history, "sessionHistorySheet"},
        {app::notification::manageModulesRequested, Sheet::modules, "modulesSheet"},
    };
    // Sheets not built yet stand in with a dialog naming itself.
    const auto isPlaceholder = [](QDialog* sheet) {
        return sheet->findChild<QLabel*>("placeholderSheetText") != nullptr;
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(window->isSheetShown(c.sheet)) << c.notification;
        // Posted twice in a row: the second request finds the sheet already open and must not
        // stack another one on top.
        post(c.notification);
        post(c.notification);
        EXPECT_TRUE(window->isSheetShown(c.sheet)) << c.notification;
        EXPECT_EQ(shownSheets(c.objectName), 1) << c.notification;
        QDialog* sheet = window->sheet(c.sheet);
        ASSERT_NE(sheet, nullptr);
        if (c.sheet == Sheet::history) {
            EXPECT_NE(qobject_cast<app::SessionHistorySheet*>(sheet), nullptr);
        } else if (c.sheet == Sheet::modules) {
            EXPECT_NE(qobject_cast<app::ModulesSheet*>(sheet), nullptr);
        } else if (c.sheet == Sheet::quickOpen) {
            EXPECT_NE(qobject_cast<app::QuickOpenView*>(sheet), nullptr);
        } else {
            EXPECT_TRUE(isPlaceholder(sheet)) << c.notification;
            EXPECT_EQ(sheet->windowTitle(), ContentView::sheetTitle(c.sheet));
        }
        // Window modality blocks the sheet's own window and leaves other top-level windows usable.
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        // The sheet closes itself; a later request opens it again.
        sheet->reject();
        EXPECT_FALSE(window->isSheetShown(c.sheet)) << c.notification;
        post(c.notification);
        EXPECT_TRUE(window->isSheetShown(c.sheet)) << c.notification;
        // Counting again after reopening shows that the rejected dialog is not left visible beside
        // the new one.
        EXPECT_TRUE(testsupport::waitUntil([&] { return shownSheets(c.objectName) == 1; }));
        window->sheet(c.sheet)->reject();
    }
}

TEST_F(ContentViewTest, EndSessionNeedsARunningSession) {
    // The fixture's "-uitest" start has no session store, so the application is started again
    // without the flag and the window is fetched from the new study object.
    study.reset();
    start();  // with the user databases, so that a session can run
    window = study->openWindow();
    // With no session running the request is ignored; there is nothing for the sheet to end.
    post(app::notification::endSessionRequested);
    EXPECT_FALSE(window->isSheetShown(Sheet::endSession));
    ASSERT_EQ(study->sessions()->start(), desk::SessionModel::StartOutcome::started);
    // Again two requests, which must give one sheet.
    post(app::notification::endSessionRequested);
    post(app::notification::endSessionRequested);
    EXPECT_TRUE(window->isSheetShown(Sheet::endSession));
    EXPECT_NE(qobject_cast<app::SessionEndSheet*>(window->sheet(Sheet::endSession)), nullptr);
    EXPECT_EQ(shownSheets("sessionEndSheet"), 1);
}

TEST_F(ContentViewTest, ModulesRequestRefreshesEveryTime) {
    int refreshes = 0;
    // Replaces the window's refresh hook with a counter, so the test sees the calls without a real
    // refresh.
    window->refreshModules = [&] { ++refreshes; };
    post(app::notification::manageModulesRequested);
    post(app::notification::manageModulesRequested);
    // The second request finds the sheet open, so it opens nothing, yet it still refreshes.
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(shownSheets("modulesSheet"), 1);
}

TEST_F(ContentViewTest, SheetFactoryReplacesThePlaceholder) {
    // The factory has to be set before the first request, since it is asked for the dialog when
    // the sheet opens. It gets the parent to use, which makes the dialog findable and ties its
    // lifetime to that parent.
    window->setSheetFactory(Sheet::quickOpen, [](QWidget* parent) {
        auto* dialog = new QDialog(parent);
        dialog->setWindowTitle("Real quick open");
        return dialog;
    });
    post(app::notification::quickOpenRequested);
    ASSERT_TRUE(window->isSheetShown(Sheet::quickOpen));
    EXPECT_EQ(window->sheet(Sheet::quickOpen)->windowTitle(), "Real quick open");
    EXPECT_EQ(window->sheet(Sheet::quickOpen)->findChild<QLabel*>("placeholderSheetText"), nullptr);
}

TEST_F(ContentViewTest, WindowRequestsOpenInTheActiveWindowOnly) {
    ContentView* second = study->openWindow();
    // The activation event is sent by hand, so the test does not depend on how the platform hands
    // out focus.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(second, &activate);
    post(app::notification::quickOpenRequested);
    post(app::notification::showSessionHistory);
    EXPECT_FALSE(window->isSheetShown(Sheet::quickOpen));
    EXPECT_FALSE(window->isSheetShown(Sheet::history));
    EXPECT_TRUE(second->isSheetShown(Sheet::quickOpen));
    EXPECT_TRUE(second->isSheetShown(Sheet::history));
    // Activating the first window again moves the target: the rail toggle now changes this window
    // and leaves the second one as it was.
    QApplication::sendEvent(window, &activate);
    post(app::notification::toggleModuleRail);
    EXPECT_EQ(window->columns(), ContentView::Columns::detailOnly);
    EXPECT_EQ(second->columns(), ContentView::Columns::all);
}

TEST_F(ContentViewTest, ToggleModuleRailTwiceRestoresTheRail) {
    QWidget* rail = window->moduleRailSlot();
    ASSERT_EQ(window->columns(), ContentView::Columns::all);
    EXPECT_TRUE(rail->isVisible());
    EXPECT_GE(rail->width(), ContentView::railMinimumWidth);
    post(app::notification::toggleModuleRail);
    EXPECT_EQ(window->columns(), ContentView::Columns::detailOnly);
    EXPECT_FALSE(rail->isVisible());
    post(app::notification::toggleModuleRail);
    EXPECT_EQ(window->columns(), ContentView::Columns::all);
    EXPECT_TRUE(rail->isVisible());
}

TEST_F(ContentViewTest, CaptureModesStartWithoutTheRail) {
    study.reset();
    start({"-uitest", "-social-shots"});
    ContentView* shots = study->openWindow();
    EXPECT_EQ(shots->columns(), ContentView::Columns::detailOnly);
    EXPECT_FALSE(shots->moduleRailSlot()->isVisible());
    // The capture mode only sets the starting state; the toggle still brings the rail in.
    post(app::notification::toggleModuleRail);
    EXPECT_TRUE(shots->moduleRailSlot()->isVisible());
}

TEST_F(ContentViewTest, TextScaleSizesTheRootFont) {
    auto& settings = platform::Settings::standard();
    const double base = window->baseFont().pointSizeF();
    ASSERT_GT(base, 0);
    struct Case {
        const char* raw;
        double factor;
    };
    // Each size is the base times the factor, not a change to the previous size: after "medium",
    // "large" is base × 1.25 and not base × 1.12 × 1.25. Matching is exact, so "Large", "xl" and
    // an empty text all count as 1.0.
    const Case cases[] = {{"medium", 1.12},  {"large", 1.25}, {"extraLarge", 1.4},
                          {"standard", 1.0}, {"Large", 1.0},  {"xl", 1.0},
                          {"", 1.0}};
    for (const Case& c : cases) {
        settings.setValue("uiTextScale", c.raw);
        EXPECT_DOUBLE_EQ(window->font().pointSizeF(), base * c.factor) << c.raw;
        // Children without a font of their own inherit it; the menu bar keeps the system size.
        EXPECT_DOUBLE_EQ(window->toolbar()->font().pointSizeF(), base * c.factor) << c.raw;
        EXPECT_DOUBLE_EQ(window->menuBar()->font().pointSizeF(), base) << c.raw;
    }
    settings.remove("uiTextScale");
    EXPECT_DOUBLE_EQ(window->font().pointSizeF(), base);
    // A window opened under a scale starts with it.
    settings.setValue("uiTextScale", "extraLarge");
    // Here no setting changes while the window is open, so the scale has to be read during
    // construction.
    EXPECT_DOUBLE_EQ(study->openWindow()->font().pointSizeF(), base * 1.4);
}

TEST_F(ContentViewTest, NotesButtonShowsAndRemovesThePanel) {
    auto& settings = platform::Settings::standard();
    EXPECT_EQ(window->notesPanel(), nullptr);
    EXPECT_EQ(window->notesAction()->toolTip(), "Show notes for this chapter (Shift+Ctrl+N)");
    // The action writes the setting and the panel follows it, so the checks cover both. Hiding
    // removes the panel altogether, and the accessor is null again.
    window->notesAction()->trigger();
    EXPECT_TRUE(settings.boolValue("showNotes"));
    ASSERT_NE(window->notesPanel(), nullptr);
    EXPECT_EQ(window->notesPanel()->minimumWidth(), ContentView::notesMinimumWidth);
    EXPECT_EQ(window->notesPanel()->maximumWidth(), ContentView::notesMaximumWidth);
    EXPECT_TRUE(window->notesAction()->isChecked());
    EXPECT_GE(window->paneTreeView()->parentWidget()->minimumWidth(), ContentView::paneTreeMinimumWidth);
    window->notesAction()->trigger();
    EXPECT_FALSE(settings.boolValue("showNotes"));
    EXPECT_EQ(window->notesPanel(), nullptr);
    // The setting survives into a new window.
    settings.setValue("showNotes", true);
    // The setting is written before the window opens, and the panel must be there without any
    // click.
    EXPECT_NE(study->openWindow()->notesPanel(), nullptr);
}

TEST_F(ContentViewTest, SlotsTakeTheirViews) {
    auto* tree = new QLabel("tree");
    window->setPaneTreeView(tree);
    EXPECT_EQ(window->paneTreeView(), tree);
    EXPECT_EQ(tree->parentWidget()->objectName(), "paneTreeSlot");
    EXPECT_EQ(window->findChild<QLabel*>("paneTreePlaceholder"), nullptr);
    // The title still follows the reader without the stand-in.
    study->model().setChapterNum(2);
    EXPECT_EQ(window->windowTitle(), "Genesis 2");
}

TEST_F(ContentViewTest, AReplacedViewGoesWithItsWindow) {
    // The desk view taken out still has its first render queued; it must not outlive the window
    // (and the controller it reads) when no event loop runs in between.
    QPointer<QWidget> old = window->paneTreeView();
    // The replaced view is not deleted on the spot; the check below finds it still alive.
    window->setPaneTreeView(new QLabel("tree"));
    ASSERT_FALSE(old.isNull());
    // Deleting the window directly, with no events processed, means that a deferred deletion could
    // not have run. The guarded pointer turns null only if the window's own destruction took the
    // old view along.
    delete window;
    window = nullptr;
    EXPECT_TRUE(old.isNull());
}

TEST_F(ContentViewTest, CheckForUpdatesNeedsAFeed) {
    auto& settings = platform::Settings::standard();
    QAction* check = window->checkForUpdatesAction();
    EXPECT_EQ(check->text(), "Check for Updates…");
    // Without a feed address the command is off. It follows the setting at once in both
    // directions, with no restart or new window.
    EXPECT_FALSE(check->isEnabled());
    settings.setValue(platform::Updater::feedKey, "https://updates.example.org/feed.json");
    EXPECT_TRUE(check->isEnabled());
    settings.remove(platform::Updater::feedKey);
    EXPECT_FALSE(check->isEnabled());
}

TEST_F(ContentViewTest, AccentTintFollowsTheAppearance) {
    const QPalette original = QApplication::palette();
    EXPECT_EQ(window->palette().color(QPalette::Highlight), QColor(DodozadAre::Tokens::accent().light));
    // Only the window and text colours are changed. The appearance is judged from the palette, so
    // this is enough to switch to the dark accent.
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor("#1e1e1e"));
    dark.setColor(QPalette::WindowText, QColor("#eeeeee"));
    QApplication::setPalette(dark);
    // The new application palette may reach the window through events, so the test polls for the
    // colour.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return window->palette().color(QPalette::Highlight) == QColor(DodozadAre::Tokens::accent().dark);
    }));
    // The palette belongs to the whole application, so it is put back for the tests that follow as
    // well as for the check of the way back to light.
    QApplication::setPalette(original);
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return window->palette().color(QPalette::Highlight) == QColor(DodozadAre::Tokens::accent().light);
    }));
}
