// One note, one text: a note shown in a note tab and in the chapter notes panel at once is one text.
// Typing in either, in turns, quickly and slowly around the autosave, makes no conflict, no conflict
// copy and one file holding every word, and both editors draw exactly what a fresh editor of that
// file draws.
#include "VaultViewsFixture.h"

#include "VaultKitEditor/MarkdownEditor.h"
#include "VaultKitEditor/MarkdownHighlighter.h"
#include "VaultKitEditor/MarkdownTextView.h"
#include "app/notes/ConflictBar.h"
#include "app/notes/NoteTabView.h"
#include "app/notes/NotesPanel.h"
#include "desk/SharedNote.h"
#include "platform/AppNotifications.h"

#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <QTest>

using namespace vaultviews;
using app::NotesPanel;
using app::NoteTabView;
using VaultKit::MarkdownEditor;

namespace {

constexpr int autosaveMs = 150;

struct OneNoteTextTest : VaultViewsTest {
    std::unique_ptr<NoteTabView> tabView;
    std::unique_ptr<NotesPanel> panel;

    void SetUp() override {
        VaultViewsTest::SetUp();
        // Short, so that the turns below fall both inside and after the wait.
        desk::SharedNotes::shared().setAutosaveInterval(autosaveMs);
    }
    void TearDown() override {
        panel.reset();
        tabView.reset();
        desk::SharedNotes::shared().setAutosaveInterval(desk::SharedNote::autosaveMs);
        VaultViewsTest::TearDown();
    }
    // The note in a tab and in the panel, both on screen.
    void showBoth(const QString& relPath) {
        const TabDescriptor tab = noteTab(relPath);
        desk(LayoutNode(pane({tab})));
        tabView = std::make_unique<NoteTabView>(controller.get(), tab);
        tabView->resize(700, 500);
        tabView->show();
        panel = std::make_unique<NotesPanel>(vault.get(), reader.get());
        panel->resize(400, 800);
        panel->show();
        vault->loadOpenNote(row(relPath));
        QCoreApplication::processEvents();
    }
    static void type(MarkdownEditor* editor, bool atEnd, const QString& text) {
        auto* view = editor->textView();
        view->moveCursor(atEnd ? QTextCursor::End : QTextCursor::Start);
        for (const QChar c : text) {
            if (c == u'\n')
                QTest::keyClick(view, Qt::Key_Return);
            else
                QTest::keyClicks(view, QString(c));
        }
    }
    // What `editor` draws, beside what a fresh editor of `text` of the same size and type draws.
    static std::pair<QImage, QImage> drawn(MarkdownEditor* editor, const QString& text) {
        MarkdownEditor::Fields fields;
        fields.text = text;
        fields.fontSize = editor->fontSize();
        fields.bodyFamily = editor->bodyFamily();
        MarkdownEditor fresh(fields);
        fresh.resize(editor->size());
        fresh.show();
        for (MarkdownEditor* e : {editor, &fresh}) {
            e->textView()->clearFocus();
            e->textView()->setCursorWidth(0);  // the caret blinks: the text is what is compared
            QTextCursor start(e->textView()->document());
            e->textView()->setTextCursor(start);
            e->textView()->verticalScrollBar()->setValue(0);
        }
        QCoreApplication::processEvents();
        editor->flushRestyle();
        fresh.flushRestyle();
        return {editor->textView()->grab().toImage(), fresh.textView()->grab().toImage()};
    }
};

struct Turn {
    bool inPanel;
    bool atEnd;
    const char* text;
    int pauseMs;  // before the next turn: 0 and less than the autosave wait, or past it
};

const Turn turns[] = {
    {false, true, "tab one", 0},        {true, true, " panel one", 0}, {false, false, "Start ", 60},
    {true, true, "\npanel line", 400},  {false, true, " tab two", 60}, {true, false, "P ", 0},
    {false, true, "\n\ntab para", 400}, {true, true, " last", 100},    {false, true, "!", 0},
};

}  // namespace

TEST_F(OneNoteTextTest, EditsInATabAndThePanelMakeOneFileWithoutConflict) {
    const struct {
        const char* name;
        QByteArray start;
        QString lineEnd;
    } cases[] = {
        {"lf", "Shared words\n", "\n"},
        {"crlf", "Shared words\r\nsecond line\r\n", "\r\n"},
    };
    openVault();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString relPath = QStringLiteral("Shared %1.md").arg(c.name);
        write(relPath, c.start);
        pass();
        showBoth(relPath);
        const std::shared_ptr<desk::SharedNote> note = tabView->note();
        ASSERT_TRUE(note);
        ASSERT_EQ(panel->note(), note) << "the panel and the tab hold the one text of the note";

        QString expected = QString::fromUtf8(c.start);
        for (const Turn& turn : turns) {
            MarkdownEditor* editor = turn.inPanel ? panel->editor() : tabView->editor();
            type(editor, turn.atEnd, QString::fromUtf8(turn.text));
            const QString typed = QString::fromUtf8(turn.text).replace(QStringLiteral("\n"), c.lineEnd);
            if (turn.atEnd)
                expected += typed;
            else
                expected.prepend(typed);
            EXPECT_EQ(note->text(), expected) << turn.text;
            EXPECT_EQ(tabView->editor()->text(), expected) << turn.text;
            EXPECT_EQ(panel->editor()->text(), expected) << turn.text;
            if (turn.pauseMs > 0) QTest::qWait(turn.pauseMs);
        }
        note->flush();
        // The file's own change events come back to both models.
        QTest::qWait(400);

        EXPECT_EQ(QString::fromUtf8(read(relPath)), expected);
        EXPECT_FALSE(note->conflicted());
        EXPECT_FALSE(note->isDirty());
        EXPECT_FALSE(tabView->conflictBar()->isVisible());
        EXPECT_FALSE(panel->conflictBar()->isVisible());
        EXPECT_FALSE(vault->conflictMessage().has_value());
        EXPECT_EQ(QDir(vaultPath()).entryList({"*.md"}, QDir::Files), QStringList({relPath}))
            << "no conflict copy";
        for (MarkdownEditor* editor : {tabView->editor(), panel->editor()}) {
            const QString shown =
                VaultKit::MarkdownHighlighter::documentText(*editor->textView()->document());
            EXPECT_EQ(shown, QString(expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            const auto [image, reference] = drawn(editor, expected);
            EXPECT_EQ(image, reference) << "drawn as a fresh editor of the file draws it";
        }
        panel.reset();
        tabView.reset();
        QFile::remove(vaultPath(relPath));
    }
}

// Another view's edit goes in where it was made: the reader's caret stays on the character it was
// on, and an append reaches the note once, shown in both.
TEST_F(OneNoteTextTest, AnEditFromTheOtherViewKeepsTheCaretAndAnAppendShowsInBoth) {
    write("Caret.md", "alpha beta gamma\n");
    openVault();
    showBoth("Caret.md");
    auto* tabText = tabView->editor()->textView();
    QTextCursor caret(tabText->document());
    caret.setPosition(6);  // before "beta"
    tabText->setTextCursor(caret);

    type(panel->editor(), false, "New ");
    EXPECT_EQ(tabText->textCursor().position(), 10) << "still before \"beta\"";
    type(panel->editor(), true, "delta");
    EXPECT_EQ(tabText->textCursor().position(), 10);
    QTest::keyClicks(tabText, "B");
    EXPECT_EQ(tabView->note()->text(), "New alpha Bbeta gamma\ndelta");
    EXPECT_EQ(panel->editor()->text(), "New alpha Bbeta gamma\ndelta");
    // The tab's own history stays: its undo takes back its own key.
    QTest::keyClick(tabText, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(tabView->note()->text(), "New alpha beta gamma\ndelta");
    EXPECT_EQ(panel->editor()->text(), "New alpha beta gamma\ndelta");
    QTest::keyClicks(tabText, "B");

    platform::AppNotifications::shared().post("appendToNote",
                                              {{"relPath", "Caret.md"}, {"snippet", "\n- appended"}});
    QCoreApplication::processEvents();
    const QString expected = "New alpha Bbeta gamma\ndelta\n- appended";
    EXPECT_EQ(QString::fromUtf8(read("Caret.md")), expected);
    EXPECT_EQ(tabView->editor()->text(), expected);
    EXPECT_EQ(panel->editor()->text(), expected);
}
