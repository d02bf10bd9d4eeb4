// A note that is created or opened takes the keyboard: whatever way it came, the words typed right
// after it opened end up in its file.
#include "VaultKit/EditorLink.h"
#include "VaultKit/VaultModel.h"
#include "VaultKitEditor/MarkdownEditor.h"
#include "VaultKitEditor/MarkdownTextView.h"
#include "app/notes/NoteTabView.h"
#include "app/notes/NotesBrowserTabView.h"
#include "app/notes/NotesPanel.h"
#include "app/notes/VaultFolderTree.h"
#include "app/panes/TabChip.h"
#include "app/shell/ContentView.h"
#include "app/shell/QuickOpenView.h"
#include "app_shell/ShellFixture.h"
#include "desk/AppRouter.h"
#include "desk/LayoutController.h"
#include "desk/SessionModel.h"
#include "desk/SharedNote.h"
#include "desk/TabOpener.h"
#include "layout_model/TabDescriptor.h"
#include "layout_model/TabKind.h"
#include "platform/AppNotifications.h"
#include "platform/Settings.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using app::ContentView;

namespace {

struct NoteFocusTest : ShellFixture {
    QTemporaryDir vaultDir;
    ContentView* window = nullptr;
    VaultKit::VaultModel* vault = nullptr;

    void SetUp() override {
        ShellFixture::SetUp();
        write("Journal/day 5.md", "# day 5\n\nMorning.");
        write("Links.md", "# Links\n\nSee [[day 5]].\n");
        write("Beginning.md", "# Beginning\n\nOn Gen 1:1.\n");
        start();  // with its sessions store: one test studies in a session
        vault = study->vault();
        vault->openVault(vaultDir.path());
        ASSERT_TRUE(testsupport::waitUntil([&] { return !vault->isScanning() && vault->index(); }, 20000));
        window = study->openWindow();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void write(const QString& relPath, const QByteArray& text) {
        const QString path = vaultDir.path() + "/" + relPath;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QString read(const QString& relPath) const {
        QFile file(vaultDir.path() + "/" + relPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    desk::LayoutController& controller() { return *study->controller(); }

    // Types where the keyboard is, as the reader would right after the note appeared; false when
    // the keyboard is not in a note editor.
    bool typeIntoFocus(const QString& words) {
        QTest::qWait(100);  // no reader types within the same turn of the event loop
        VaultKit::MarkdownTextView* editor = nullptr;
        testsupport::waitUntil(
            [&] { return (editor = qobject_cast<VaultKit::MarkdownTextView*>(QApplication::focusWidget())); },
            3000);
        if (!editor) return false;
        QTest::keyClicks(QApplication::focusWidget(), words);
        QCoreApplication::processEvents();
        return true;
    }
    // The note tabs' edits and the panel's, written now.
    void saveAll() {
        desk::SharedNotes::shared().saveAll();
        vault->saveOpenNote();
    }
    // The relative path of the only note created since the start, found on disk.
    QString createdNote(const QStringList& before) const {
        QStringList now;
        QDirIterator it(vaultDir.path(), {"*.md"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) now.append(QDir(vaultDir.path()).relativeFilePath(it.next()));
        for (const QString& path : now)
            if (!before.contains(path)) return path;
        return {};
    }
    app::NotesBrowserTabView* showBrowser() {
        controller().addTab(layout_model::TabKind::notes);
        app::NotesBrowserTabView* browser = nullptr;
        testsupport::waitUntil(
            [&] {
                return (browser = window->findChild<app::NotesBrowserTabView*>()) && browser->isVisible();
            },
            3000);
        return browser;
    }
};

const QStringList existing = {"Journal/day 5.md", "Links.md", "Beginning.md"};

}  // namespace

TEST_F(NoteFocusTest, BrowserComposeThenReturn) {
    app::NotesBrowserTabView* browser = showBrowser();
    ASSERT_TRUE(browser);
    browser->newNoteButton()->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return browser->newNoteTitleField()->isVisible(); }, 3000));
    QTest::keyClicks(browser->newNoteTitleField(), "Composed");
    QTest::keyClick(browser->newNoteTitleField(), Qt::Key_Return);
    ASSERT_TRUE(typeIntoFocus("first words"));
    saveAll();
    const QString created = createdNote(existing);
    EXPECT_EQ(read(created), "# Composed\n\nfirst words") << created.toStdString();
}

TEST_F(NoteFocusTest, FoldersNewNoteHere) {
    app::NotesBrowserTabView* browser = showBrowser();
    ASSERT_TRUE(browser);
    browser->modeButton(app::NotesBrowserTabView::Mode::folders)->click();
    ASSERT_TRUE(browser->folderTree());
    browser->folderTree()->newNoteHere("Journal");
    ASSERT_TRUE(typeIntoFocus("tree words"));
    saveAll();
    const QString created = createdNote(existing);
    EXPECT_TRUE(created.startsWith("Journal/")) << created.toStdString();
    EXPECT_TRUE(read(created).endsWith("tree words")) << read(created).toStdString();
}

TEST_F(NoteFocusTest, ThePanelsCompose) {
    // A note tab in front, as in the report: the words must not go there.
    controller().opener().openNote("Links.md");
    ASSERT_TRUE(typeIntoFocus(""));
    platform::Settings::standard().setValue("showNotes", true);
    auto* panel = qobject_cast<app::NotesPanel*>(window->notesPanel());
    ASSERT_TRUE(panel);
    ASSERT_TRUE(testsupport::waitUntil([&] { return panel->isVisible(); }, 3000));
    panel->newNoteButton()->click();
    ASSERT_TRUE(typeIntoFocus("panel words"));
    EXPECT_EQ(QApplication::focusWidget(), panel->editor()->textView());
    saveAll();
    const QString created = createdNote(existing);
    EXPECT_TRUE(read(created).endsWith("panel words")) << read(created).toStdString();
    EXPECT_EQ(read("Links.md"), "# Links\n\nSee [[day 5]].\n");
}

TEST_F(NoteFocusTest, ARowOfThePanel) {
    controller().opener().openNote("Links.md");
    ASSERT_TRUE(typeIntoFocus(""));
    platform::Settings::standard().setValue("showNotes", true);
    auto* panel = qobject_cast<app::NotesPanel*>(window->notesPanel());
    ASSERT_TRUE(panel);
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return panel->isVisible() && !panel->drawnRows().isEmpty(); }, 5000));
    auto* list = panel->findChild<QWidget*>("notesPanelRows");
    ASSERT_TRUE(list);
    const app::NotesPanel::DrawnRow row = panel->drawnRows().first();
    ASSERT_EQ(row.title, "Beginning");
    QTest::mouseClick(list, Qt::LeftButton, {}, list->mapFrom(panel, row.rect.center()));
    ASSERT_TRUE(typeIntoFocus("row words"));
    EXPECT_EQ(QApplication::focusWidget(), panel->editor()->textView());
    saveAll();
    EXPECT_TRUE(read("Beginning.md").contains("row words")) << read("Beginning.md").toStdString();
    EXPECT_EQ(read("Links.md"), "# Links\n\nSee [[day 5]].\n");
}

TEST_F(NoteFocusTest, TodaysNoteDuringASession) {
    ASSERT_EQ(study->sessions()->start(), desk::SessionModel::StartOutcome::started);
    window->findChild<QAction*>("openTodaysNoteAction")->trigger();
    // A space first: the report saw it press the session chip.
    ASSERT_TRUE(typeIntoFocus(" today"));
    saveAll();
    const QString created = createdNote(existing);
    EXPECT_TRUE(read(created).endsWith(" today")) << created.toStdString() << read(created).toStdString();
    EXPECT_TRUE(study->sessions()->activeSession());
}

TEST_F(NoteFocusTest, QuickOpen) {
    platform::AppNotifications::shared().post("quickOpenRequested");
    auto* palette = qobject_cast<app::QuickOpenView*>(window->sheet(ContentView::Sheet::quickOpen));
    ASSERT_TRUE(palette);
    QTest::keyClicks(palette->field(), "day 5");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !palette->pending(); }, 10000));
    QTest::keyClick(palette->field(), Qt::Key_Return);
    ASSERT_TRUE(typeIntoFocus(" noon"));
    saveAll();
    EXPECT_EQ(read("Journal/day 5.md"), "# day 5\n\nMorning. noon");
}

TEST_F(NoteFocusTest, ALinkInANote) {
    controller().opener().openNote("Links.md");
    app::NoteTabView* links = nullptr;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            for (auto* view : window->findChildren<app::NoteTabView*>())
                if (view->tab().resourceID == "Links.md" && view->isVisible()) links = view;
            return links != nullptr;
        },
        3000));
    links->openLink(VaultKit::EditorLink::wiki("day 5"), false);
    ASSERT_TRUE(typeIntoFocus(" linked"));
    saveAll();
    EXPECT_EQ(read("Journal/day 5.md"), "# day 5\n\nMorning. linked");
    EXPECT_EQ(read("Links.md"), "# Links\n\nSee [[day 5]].\n");
}

TEST_F(NoteFocusTest, AnOutsideRequest) {
    desk::AppRouter::shared().openNote("Journal/day 5.md");
    ASSERT_TRUE(typeIntoFocus(" from outside"));
    saveAll();
    EXPECT_EQ(read("Journal/day 5.md"), "# day 5\n\nMorning. from outside");
}

// A reader types on at once, before the new note's editor has the keyboard (under a window manager
// it comes back from the closed popover a moment later): the keys reach wherever the keyboard was
// (the popover's title field) and must still land in the note, in order.
TEST_F(NoteFocusTest, KeysTypedBeforeTheEditorHasTheKeyboardLandInTheNote) {
    app::NotesBrowserTabView* browser = showBrowser();
    ASSERT_TRUE(browser);
    browser->newNoteButton()->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return browser->newNoteTitleField()->isVisible(); }, 3000));
    QTest::keyClicks(browser->newNoteTitleField(), "Early");
    QTest::keyClick(browser->newNoteTitleField(), Qt::Key_Return);
    // Where the keyboard still is: the closed popover's field.
    QTest::keyClicks(browser->newNoteTitleField(), "early words");
    QTest::keyClick(browser->newNoteTitleField(), Qt::Key_Return);
    QTest::keyClicks(browser->newNoteTitleField(), "next");
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return qobject_cast<VaultKit::MarkdownTextView*>(QApplication::focusWidget()); }, 3000));
    QTest::keyClicks(QApplication::focusWidget(), " later");
    QCoreApplication::processEvents();
    saveAll();
    EXPECT_EQ(read(createdNote(existing)), "# Early\n\nearly words\nnext later");
}

// Back to a note's tab by its chip: the keyboard goes into the note, the caret where the reader left
// it (the tab's view is built again when its chip is clicked).
TEST_F(NoteFocusTest, ClickingANotesChip) {
    controller().opener().openNote("Links.md");
    ASSERT_TRUE(typeIntoFocus(""));
    // The caret left at the end of the heading.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    controller().opener().openNote("Journal/day 5.md");
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            auto* editor = qobject_cast<VaultKit::MarkdownTextView*>(QApplication::focusWidget());
            return editor && editor->text().startsWith("# day 5");
        },
        3000));
    const std::optional<layout_model::Pane> pane = controller().activePane();
    ASSERT_TRUE(pane);
    QUuid linksTab;
    for (const layout_model::TabDescriptor& tab : pane->tabs)
        if (tab.resourceID == "Links.md") linksTab = tab.id;
    app::TabChip* chip = nullptr;
    for (app::TabChip* candidate : window->findChildren<app::TabChip*>())
        if (candidate->tabID() == linksTab) chip = candidate;
    ASSERT_TRUE(chip);
    QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(10, chip->height() / 2));
    ASSERT_TRUE(typeIntoFocus(" two"));
    saveAll();
    EXPECT_EQ(read("Links.md"), "# Links two\n\nSee [[day 5]].\n");
    EXPECT_EQ(read("Journal/day 5.md"), "# day 5\n\nMorning.");
}
