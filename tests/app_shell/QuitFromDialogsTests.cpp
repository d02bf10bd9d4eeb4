// Ctrl+Q while a modal dialog holds the window (an export's progress, a prompt, a message) quits
// as from the window itself; without a dialog the window's own shortcut quits, once.
#include "ShellFixture.h"
#include "app/shell/ContentView.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTest>

#include <functional>

TEST_F(ShellFixture, CtrlQQuitsWhateverModalDialogHoldsTheWindow) {
    start();
    const struct Case {
        const char* name;
        std::function<QWidget*(QWidget* window)> open;  // none: no dialog
    } cases[] = {
        {"no dialog", nullptr},
        {"window-modal progress",
         [](QWidget* window) {
             auto* progress = new QProgressDialog("Exporting…", "Cancel", 0, 0, window);
             progress->setWindowModality(Qt::WindowModal);
             progress->setMinimumDuration(0);
             progress->show();
             return progress;
         }},
        {"application-modal message",
         [](QWidget* window) {
             auto* box =
                 new QMessageBox(QMessageBox::Warning, "Note", "Something to say", QMessageBox::Ok, window);
             box->setWindowModality(Qt::ApplicationModal);
             box->show();
             return box;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing may delete the window, and the QPointer then turns null instead of dangling.
        // That is why the wait below accepts a null window as well as a hidden one.
        QPointer<app::ContentView> window = study->openWindow();
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QAction* quit = window->findChild<QAction*>("quitAction");
        ASSERT_TRUE(quit);
        // Counts how often the action fires: a key handled by both the dialog and the window would
        // give 2.
        QSignalSpy triggered(quit, &QAction::triggered);
        QWidget* target = window;
        if (c.open) {
            // With a dialog open the key goes to the dialog, and only once Qt reports it as the
            // active modal widget, so the window's own shortcut is not what gets tested.
            target = c.open(window);
            QApplication::setActiveWindow(target);
            ASSERT_TRUE(
                testsupport::waitUntil([&] { return QApplication::activeModalWidget() == target; }, 5000));
        }
        QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !window || !window->isVisible(); }, 5000));
        EXPECT_EQ(triggered.count(), 1);
        // Carries out deletions posted with deleteLater() now, so that a closed window does not
        // linger into the next case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
