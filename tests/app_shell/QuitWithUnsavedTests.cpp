// Quitting with text the vault cannot take (a read-only folder): Ctrl+Q asks first, Cancel keeps
// the window and the text, quitting keeps the text in Recovered Notes, and the next launch says
// where it is.
#include "ShellFixture.h"
#include "VaultKit/NoteRecovery.h"
#include "VaultKit/VaultModel.h"
#include "app/shell/ContentView.h"
#include "desk/SharedNote.h"
#include "platform/SaveFile.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cerrno>

namespace {

QMessageBox* messageBox(const QString& objectName) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget);
            box && box->objectName() == objectName && box->isVisible())
            return box;
    return nullptr;
}

}  // namespace

TEST_F(ShellFixture, CtrlQWithUnwritableTextAsksThenKeepsItInRecoveredNotes) {
    QTemporaryDir vaultDir;
    {
        QFile note(vaultDir.path() + "/Note.md");
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("# Note\n\nbefore");
        QFile tab(vaultDir.path() + "/Tab.md");
        ASSERT_TRUE(tab.open(QIODevice::WriteOnly));
        tab.write("# Tab\n");
    }
    app::TovramereStudyApp& app = start();
    VaultKit::VaultModel* vault = app.vault();
    vault->openVault(vaultDir.path());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !vault->isScanning() && vault->index(); }, 20000));
    const auto row = vault->index()->note("Note.md");
    ASSERT_TRUE(row);
    vault->loadOpenNote(*row);
    auto* window = app.openWindow();
    platform::SaveFile::injectFailure(EROFS, vaultDir.path());
    vault->editOpenNote("# Note\n\ntyped into a read-only vault");
    // A note tab's note too.
    const auto tabNote = desk::SharedNotes::shared().acquire(vault, "Tab.md");
    tabNote->setText("# Tab\n\ntyped in a tab");

    QAction* quit = window->findChild<QAction*>("quitAction");
    ASSERT_TRUE(quit);
    quit->trigger();
    QMessageBox* prompt = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (prompt = messageBox("quitWithUnsavedPrompt")); }, 5000));
    EXPECT_TRUE(prompt->informativeText().contains("The folder is read-only"))
        << prompt->informativeText().toStdString();
    EXPECT_TRUE(prompt->informativeText().contains(VaultKit::NoteRecovery::folder()));
    EXPECT_TRUE(prompt->informativeText().contains("“Tab.md”: The folder is read-only"))
        << prompt->informativeText().toStdString();
    EXPECT_EQ(prompt->text(), "2 notes can't be saved");
    EXPECT_EQ(vault->conflictMessage(), std::nullopt);  // the prompt says it; no second alert
    prompt->findChild<QPushButton*>("cancelButton")->click();
    testsupport::waitUntil([] { return false; }, 50);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(vault->openNote()->text, "# Note\n\ntyped into a read-only vault");

    quit->trigger();
    ASSERT_TRUE(testsupport::waitUntil([&] { return (prompt = messageBox("quitWithUnsavedPrompt")); }, 5000));
    prompt->findChild<QPushButton*>("quitAndRecoverButton")->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !window->isVisible(); }, 5000));
    // The button's promise is kept before the windows close: the files are there already, whatever
    // the quit does after it.
    QDir recovered(VaultKit::NoteRecovery::folder());
    EXPECT_EQ(recovered.entryList({"Tab (recovered *).md"}, QDir::Files).size(), 1);
    EXPECT_EQ(recovered.entryList({"Note (recovered *).md"}, QDir::Files).size(), 1);
    // What the application's aboutToQuit runs.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    platform::SaveFile::injectFailure(0);
    ASSERT_EQ(recovered.entryList({"Tab (recovered *).md"}, QDir::Files).size(), 1);
    desk::SharedNotes::shared().release(tabNote);
    const QStringList files = recovered.entryList({"Note (recovered *).md"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile kept(recovered.filePath(files[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "# Note\n\ntyped into a read-only vault");

    // The next launch tells where, once.
    auto* next = app.openWindow();
    app.announceRecoveredNotes(next);
    QMessageBox* notice = messageBox("recoveredNotesNotice");
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->informativeText().contains(files[0])) << notice->informativeText().toStdString();
    EXPECT_TRUE(notice->informativeText().contains(vaultDir.path() + "/Note.md"));
    EXPECT_TRUE(notice->close());  // an escape button: the notice never holds up a quit
    app.announceRecoveredNotes(next);
    EXPECT_EQ(messageBox("recoveredNotesNotice"), nullptr);
}

// The disk of the vault and of the application's data folder is full: Ctrl+Q says plainly that the
// text would be lost and quits only when the reader confirms; a quit by signal makes a last copy in
// the runtime folder (kept in memory), and the next launch moves it to Recovered Notes and says so.
TEST_F(ShellFixture, ADiskFullEverywhereIsSaidPlainlyAndTheQuitKeepsALastCopyInTheRuntimeFolder) {
    QTemporaryDir runtime;
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString vaultPath = home.path() + "/vault";  // one disk for the vault and the data folder
    QDir().mkpath(vaultPath);
    {
        QFile note(vaultPath + "/Note.md");
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("# Note\n\nbefore");
    }
    app::TovramereStudyApp& app = start();
    VaultKit::VaultModel* vault = app.vault();
    vault->openVault(vaultPath);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !vault->isScanning() && vault->index(); }, 20000));
    vault->loadOpenNote(*vault->index()->note("Note.md"));
    auto* window = app.openWindow();
    platform::SaveFile::injectFailure(ENOSPC, home.path());
    vault->editOpenNote("# Note\n\ntyped onto a full disk");

    QAction* quit = window->findChild<QAction*>("quitAction");
    quit->trigger();
    QMessageBox* prompt = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] { return (prompt = messageBox("quitWithUnsavedPrompt")); }, 5000));
    EXPECT_EQ(prompt->findChild<QPushButton*>("quitAndRecoverButton"), nullptr);  // no promise it can't keep
    ASSERT_TRUE(prompt->findChild<QPushButton*>("quitAndLoseButton"));
    EXPECT_TRUE(prompt->informativeText().contains("The disk is full"))
        << prompt->informativeText().toStdString();
    EXPECT_TRUE(prompt->informativeText().contains("If you quit now, your text is lost"))
        << prompt->informativeText().toStdString();
    prompt->findChild<QPushButton*>("cancelButton")->click();
    testsupport::waitUntil([] { return false; }, 50);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(vault->openNote()->text, "# Note\n\ntyped onto a full disk");

    // Confirmed: the windows close, and the quit makes its last attempt.
    quit->trigger();
    ASSERT_TRUE(testsupport::waitUntil([&] { return (prompt = messageBox("quitWithUnsavedPrompt")); }, 5000));
    prompt->findChild<QPushButton*>("quitAndLoseButton")->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !window->isVisible(); }, 5000));

    // What the quit runs (a quit by signal, at logout, runs the same and asks nothing).
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    const QString last = VaultKit::NoteRecovery::runtimeFolder();
    EXPECT_TRUE(last.startsWith(runtime.path())) << last.toStdString();
    const QStringList inMemory = QDir(last).entryList({"Note (recovered *).md"}, QDir::Files);
    ASSERT_EQ(inMemory.size(), 1);
    EXPECT_TRUE(QDir(VaultKit::NoteRecovery::folder()).entryList({"*.md"}, QDir::Files).isEmpty());

    // The next launch, with room again: the copy moves to Recovered Notes and is announced there.
    platform::SaveFile::injectFailure(0);
    auto* next = app.openWindow();
    app.announceRecoveredNotes(next);
    QMessageBox* notice = messageBox("recoveredNotesNotice");
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->informativeText().contains(inMemory[0])) << notice->informativeText().toStdString();
    EXPECT_TRUE(notice->informativeText().contains(VaultKit::NoteRecovery::folder()));
    QFile moved(VaultKit::NoteRecovery::folder() + "/" + inMemory[0]);
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), "# Note\n\ntyped onto a full disk");
    EXPECT_TRUE(QDir(last).entryList({"*.md"}, QDir::Files).isEmpty());
    notice->close();
    if (oldRuntime.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
}
