#include "EditorTestSupport.h"
#include "VaultKitEditor/MarkdownEditor.h"
#include "VaultKitEditor/MarkdownTextView.h"

#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace VaultKit;

namespace {

class MarkdownEditorTest : public ::testing::Test {
protected:
    void SetUp() override { editortest::useBuiltResources(); }

    std::unique_ptr<MarkdownEditor> make(const QString& text, bool readOnly = false,
                                         QSize size = {800, 600}) {
        MarkdownEditor::Fields fields;
        fields.text = text;
        fields.readOnly = readOnly;
        auto editor = std::make_unique<MarkdownEditor>(std::move(fields));
        editor->resize(size);
        editor->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        return editor;
    }
    static void caret(MarkdownEditor& editor, int at, int anchor = -1) {
        QTextCursor c(editor.textView()->document());
        c.setPosition(anchor < 0 ? at : anchor);
        c.setPosition(at, QTextCursor::KeepAnchor);
        editor.textView()->setTextCursor(c);
        editor.flushRestyle();
    }
    // Whether the character at `index` is drawn hidden (the tiny clear face).
    static bool hiddenAt(const MarkdownEditor& editor, int index) {
        const QTextBlock block = editor.textView()->document()->findBlock(index);
        for (const QTextLayout::FormatRange& r : block.layout()->formats())
            if (r.start <= index - block.position() && index - block.position() < r.start + r.length)
                return r.format.foreground().color().alpha() == 0;
        return false;
    }

    // Every block's shape and character formats, for comparing two editors.
    static QStringList looks(const MarkdownEditor& editor) {
        QStringList out;
        for (QTextBlock b = editor.textView()->document()->begin(); b.isValid(); b = b.next()) {
            const QTextBlockFormat f = b.blockFormat();
            QString line = QStringLiteral("%1|%2 %3 %4 %5 %6|")
                               .arg(b.text())
                               .arg(f.lineHeight())
                               .arg(f.topMargin())
                               .arg(f.bottomMargin())
                               .arg(f.leftMargin())
                               .arg(f.textIndent());
            for (const QTextLayout::FormatRange& r : b.layout()->formats())
                line += QStringLiteral("%1+%2:%3/%4/%5/%6;")
                            .arg(r.start)
                            .arg(r.length)
                            .arg(r.format.font().toString())
                            .arg(r.format.foreground().color().name(QColor::HexArgb))
                            .arg(r.format.background().color().name(QColor::HexArgb))
                            .arg(r.format.fontStrikeOut());
            out.append(line);
        }
        return out;
    }
};

}  // namespace

TEST_F(MarkdownEditorTest, TextRoundTripsExactlyWithoutAnEdit) {
    const QString texts[] = {
        QStringLiteral("# Title\r\nline two\r\n\r\nend\r\n"),
        QStringLiteral("no\u00a0break and\u2028line separator"),
        QStringLiteral("\ttabbed\n  trailing blanks   \n\n"),
        QString(),
    };
    for (const QString& text : texts) {
        auto editor = make(text);
        QSignalSpy edits(editor.get(), &MarkdownEditor::textEdited);
        editor->rehighlight();
        caret(*editor, 1);
        QApplication::processEvents();
        EXPECT_EQ(editor->text(), text);
        EXPECT_TRUE(edits.isEmpty());
    }
    // The note's line end is kept through an edit.
    auto editor = make(QStringLiteral("a\r\nb"));
    caret(*editor, 1);
    QTest::keyClick(editor->textView(), Qt::Key_X);
    EXPECT_EQ(editor->text(), QStringLiteral("ax\r\nb"));
}

TEST_F(MarkdownEditorTest, OneRestylePerChangeNoneForAClickAtTheCaret) {
    auto editor = make(QStringLiteral("## Notes\nbody text here"));
    QSignalSpy edits(editor.get(), &MarkdownEditor::textEdited);
    caret(*editor, 13);
    int before = editor->restyleCount();
    QTest::keyClick(editor->textView(), Qt::Key_A);
    EXPECT_EQ(editor->restyleCount(), before + 1) << "a typed key is styled with its edit";
    QApplication::processEvents();
    EXPECT_EQ(editor->restyleCount(), before + 1) << "typing: one restyle, the caret move adds none";
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits[0][0].toString(), QStringLiteral("## Notes\nbodya text here"));

    before = editor->restyleCount();
    QTest::keyClick(editor->textView(), Qt::Key_Left);
    editor->flushRestyle();
    QTest::keyClick(editor->textView(), Qt::Key_Left);
    editor->flushRestyle();
    EXPECT_EQ(editor->restyleCount(), before + 2) << "one per arrow key";

    // Typed keys are styled each with its own edit (inside the layout Qt does for the edit, so a
    // burst costs no layout beyond the keys' own); caret moves that arrive together are styled once.
    before = editor->restyleCount();
    QTest::keyClicks(editor->textView(), QStringLiteral("xyz"));
    EXPECT_EQ(editor->restyleCount(), before + 3);
    QTest::keyClick(editor->textView(), Qt::Key_Left);
    QTest::keyClick(editor->textView(), Qt::Key_Left);
    QTest::keyClick(editor->textView(), Qt::Key_Right);
    QApplication::processEvents();
    EXPECT_EQ(editor->restyleCount(), before + 4);
    EXPECT_EQ(editor->text(), QStringLiteral("## Notes\nbodxyzya text here"));
    QTest::keyClick(editor->textView(), Qt::Key_Right);
    editor->flushRestyle();

    before = editor->restyleCount();
    const QRect at = editor->textView()->cursorRect();
    QTest::mouseClick(editor->textView()->viewport(), Qt::LeftButton, {}, at.center());
    QApplication::processEvents();
    EXPECT_EQ(editor->textView()->textCursor().position(), 15);
    EXPECT_EQ(editor->restyleCount(), before) << "a click at the caret";

    // Moving onto the heading reveals its hashes; moving away hides them.
    caret(*editor, 4);
    EXPECT_FALSE(hiddenAt(*editor, 0));
    caret(*editor, 12);
    EXPECT_TRUE(hiddenAt(*editor, 0));
}

TEST_F(MarkdownEditorTest, ReadOnlyHidesAllMarkupAndBack) {
    auto editor = make(QStringLiteral("**bold** text"));
    caret(*editor, 3);
    EXPECT_FALSE(hiddenAt(*editor, 0));
    editor->setReadOnly(true);
    EXPECT_TRUE(editor->textView()->isReadOnly());
    EXPECT_TRUE(hiddenAt(*editor, 0));
    editor->setReadOnly(false);
    EXPECT_FALSE(editor->textView()->isReadOnly());
    EXPECT_FALSE(hiddenAt(*editor, 0));
}

TEST_F(MarkdownEditorTest, PendingBlockIsInsertedOnce) {
    auto editor = make(QStringLiteral("intro"));
    caret(*editor, 5);
    QSignalSpy cleared(editor.get(), &MarkdownEditor::pendingInsertionChanged);
    const QString block = QStringLiteral("> [!verse] John 3:16\n> For God");
    const int before = editor->restyleCount();
    editor->setPendingInsertion(block);
    editor->flushRestyle();
    EXPECT_EQ(editor->restyleCount(), before + 1) << "one restyle, none nested in it";
    editor->setPendingInsertion(block);  // an update before the next turn
    EXPECT_EQ(editor->text(), QStringLiteral("intro\n\n") + block + u'\n');
    ASSERT_TRUE(cleared.wait(1000));
    EXPECT_FALSE(editor->pendingInsertion());
    EXPECT_EQ(cleared.size(), 1);
    EXPECT_EQ(editor->text(), QStringLiteral("intro\n\n") + block + u'\n');
}

TEST_F(MarkdownEditorTest, SizeAndOutsideTextChanges) {
    auto editor = make(QStringLiteral("# Head\nbody"));
    QSignalSpy edits(editor.get(), &MarkdownEditor::textEdited);
    int before = editor->restyleCount();
    editor->setFontSize(14);
    editor->setBodyFamily(std::nullopt);
    editor->setText(QStringLiteral("# Head\nbody"));
    EXPECT_EQ(editor->restyleCount(), before) << "nothing changed, nothing restyled";

    editor->setFontSize(20);
    EXPECT_EQ(editor->restyleCount(), before + 1);
    EXPECT_DOUBLE_EQ(editor->highlighter().fontSize(), 20);
    EXPECT_DOUBLE_EQ(editor->textView()->document()->begin().next().blockFormat().bottomMargin(), 10);

    editor->setText(QStringLiteral("new text"));
    EXPECT_EQ(editor->textView()->text(), QStringLiteral("new text"));
    EXPECT_EQ(editor->restyleCount(), before + 2);
    EXPECT_TRUE(edits.isEmpty()) << "a text from outside is no edit";
}

TEST_F(MarkdownEditorTest, ReadOnlyDeepInALongNoteKeepsTheFirstVisibleLine) {
    QStringList lines{QStringLiteral("---"), QStringLiteral("title: Long"), QStringLiteral("tags: [a, b]"),
                      QStringLiteral("---")};
    for (int i = 0; i < 400; ++i)
        lines << QStringLiteral("## Heading %1").arg(i)
              << QStringLiteral("Text with **bold** and `code` %1").arg(i);
    auto editor = make(lines.join(u'\n'), false, {700, 500});
    caret(*editor, 0);
    QScrollBar* bar = editor->textView()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QApplication::processEvents();
    const auto firstLine = [&] {
        const QTextCursor top = editor->textView()->cursorForPosition(QPoint(0, 0));
        const QRect rect = editor->textView()->cursorRect(top);
        return std::pair{top.block().blockNumber(), rect.top()};
    };
    const auto before = firstLine();
    editor->setReadOnly(true);
    QApplication::processEvents();
    const auto after = firstLine();
    EXPECT_EQ(after.first, before.first);
    EXPECT_LE(std::abs(after.second - before.second), 1);
}

TEST_F(MarkdownEditorTest, RandomEditsKeepTheLookOfAFreshEditorAndUndoRedoRestoresIt) {
    auto editor = make(editortest::richNote());
    QRandomGenerator random(20261216);
    const QString alphabet = QStringLiteral("ab #*`>[]|-\n x:12");
    const int steps = qEnvironmentVariableIntValue("TOVRAMERE_LONG_TESTS") ? 2000 : 200;
    for (int step = 0; step < steps; ++step) {
        MarkdownTextView* view = editor->textView();
        const int length = int(editor->text().size());
        const int choice = int(random.bounded(10));
        if (choice < 4) {
            caret(*editor, int(random.bounded(length + 1)));
        } else if (choice < 8) {
            const QChar c = alphabet.at(int(random.bounded(alphabet.size())));
            if (c == u'\n')
                QTest::keyClick(view, Qt::Key_Return);
            else
                QTest::keyClicks(view, QString(c));
        } else {
            QTest::keyClick(view, Qt::Key_Backspace);
        }
        editor->flushRestyle();
        const QTextCursor cursor = view->textCursor();
        const QStringList look = looks(*editor);

        auto fresh = make(editor->text());
        caret(*fresh, cursor.position(), cursor.anchor());
        ASSERT_EQ(look, looks(*fresh)) << "step " << step;

        if (step % 20 == 19 && view->document()->isUndoAvailable()) {
            const QString text = editor->text();
            view->undo();
            editor->flushRestyle();
            view->redo();
            editor->flushRestyle();
            caret(*editor, cursor.position(), cursor.anchor());
            EXPECT_EQ(editor->text(), text);
            ASSERT_EQ(looks(*editor), look) << "after undo and redo, step " << step;
        }
    }
}
