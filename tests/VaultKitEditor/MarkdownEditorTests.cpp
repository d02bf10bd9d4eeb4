#include "EditorTestSupport.h"
#include "VaultKitEditor/MarkdownEditor.h"
#include "VaultKitEditor/MarkdownTextView.h"

#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <functional>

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
    // Where every line of every block sits and how tall it is: what is drawn, for comparing two
    // editors of the same width.
    static QStringList geometry(const MarkdownEditor& editor) {
        QStringList out;
        const QTextDocument& document = *editor.textView()->document();
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
            const QRectF box = document.documentLayout()->blockBoundingRect(b);
            QString line = QStringLiteral("%1 %2:").arg(box.top()).arg(box.height());
            for (int i = 0; i < b.layout()->lineCount(); ++i) {
                const QTextLine l = b.layout()->lineAt(i);
                line += QStringLiteral(" %1,%2 %3+%4")
                            .arg(l.x())
                            .arg(l.y())
                            .arg(l.textStart())
                            .arg(l.textLength());
            }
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
    // The key, not the note: what changed and where.
    EXPECT_EQ(edits[0][0].value<TextChange>(), (TextChange{13, 0, QStringLiteral("a")}));
    EXPECT_EQ(editor->text(), QStringLiteral("## Notes\nbodya text here"));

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

    // Moving onto the heading reveals its hashes; moving away hides them. The heading's lines are
    // laid out again in place, and the view is told to draw them again.
    QSignalSpy drawn(editor->textView()->document()->documentLayout(), &QAbstractTextDocumentLayout::update);
    caret(*editor, 4);
    EXPECT_FALSE(hiddenAt(*editor, 0));
    const QRectF heading = editor->textView()->document()->documentLayout()->blockBoundingRect(
        editor->textView()->document()->begin());
    EXPECT_TRUE(std::any_of(drawn.cbegin(), drawn.cend(), [&](const QList<QVariant>& args) {
        return args.at(0).toRectF().contains(heading);
    }));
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
        // Lines laid out again in place where a caret move left their heights alone sit where
        // Qt's own layout puts them.
        fresh->rehighlight();
        ASSERT_EQ(geometry(*editor), geometry(*fresh)) << "step " << step;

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

// The view follows Qt's report of each change instead of reading the note back, and a typed key is
// styled inside its own change: whatever the edit, the text must be the document's and the look
// that of a fresh editor on the same text and caret.
TEST_F(MarkdownEditorTest, EveryKindOfEditKeepsTheTextAndTheLookOfAFreshEditor) {
    auto editor = make(editortest::richNote());
    MarkdownTextView* view = editor->textView();
    const int fence = int(editortest::richNote().indexOf(QStringLiteral("## Notes")));
    const auto key = [&](int k, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(view, Qt::Key(k), modifiers);
    };
    const auto type = [&](const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(view, &press);
        }
    };
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"typing at the end",
         [&] {
             caret(*editor, int(editor->text().size()));
             type(QStringLiteral("3. Why?"));
         }},
        {"typing in the front matter",
         [&] {
             caret(*editor, 8);
             type(QStringLiteral("x, "));
         }},
        {"a fence opened and closed by keys",
         [&] {
             caret(*editor, fence);
             type(QStringLiteral("```"));
             key(Qt::Key_Return);
             caret(*editor, int(editor->text().indexOf(QStringLiteral("### Questions"))));
             type(QStringLiteral("```"));
             key(Qt::Key_Return);
         }},
        {"a line feed inside a callout",
         [&] {
             caret(*editor, int(editor->text().indexOf(QStringLiteral("work together"))));
             key(Qt::Key_Return);
         }},
        {"backspace joining two lines",
         [&] {
             caret(*editor, int(editor->text().indexOf(QStringLiteral("- [x]"))));
             key(Qt::Key_Backspace);
         }},
        {"a selection over lines typed over",
         [&] {
             caret(*editor, 40, 10);
             type(QStringLiteral("#"));
         }},
        {"a selection over lines deleted",
         [&] {
             caret(*editor, 120, 60);
             key(Qt::Key_Delete);
         }},
        {"a paste",
         [&] {
             QApplication::clipboard()->setText(
                 QStringLiteral("pasted **line**\n> [!verse] John 3:16\n> For God"));
             caret(*editor, 30);
             view->paste();
         }},
        {"undo by key", [&] { key(Qt::Key_Z, Qt::ControlModifier); }},
        {"redo by key", [&] { key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }},
        {"undo from the menu", [&] { view->undo(); }},
        {"a block inserted",
         [&] {
             caret(*editor, 25);
             editor->setPendingInsertion(QStringLiteral("> [!cite] Henry\n> text"));
         }},
        {"typing at the very start",
         [&] {
             caret(*editor, 0);
             type(QStringLiteral("Z"));
         }},
        {"everything deleted",
         [&] {
             view->selectAll();
             key(Qt::Key_Backspace);
         }},
        {"typing into the empty note",
         [&] {
             type(QStringLiteral("# New"));
             key(Qt::Key_Return);
             type(QStringLiteral("body"));
         }},
    };
    for (const Step& step : steps) {
        step.run();
        QApplication::processEvents();
        editor->flushRestyle();
        EXPECT_EQ(view->text(), MarkdownHighlighter::documentText(*view->document())) << step.what;
        EXPECT_EQ(editor->text(), view->text()) << step.what;
        const QTextCursor cursor = view->textCursor();
        const QStringList look = looks(*editor);
        auto fresh = make(editor->text());
        caret(*fresh, cursor.position(), cursor.anchor());
        EXPECT_EQ(look, looks(*fresh)) << step.what;
        fresh->rehighlight();
        EXPECT_EQ(geometry(*editor), geometry(*fresh)) << step.what;
    }
}

// A note without a right-to-left letter is laid out left to right without Qt reading each paragraph
// for its direction; a Hebrew paragraph, loaded or typed, is still drawn from the right.
TEST_F(MarkdownEditorTest, HebrewParagraphsAreDrawnFromTheRight) {
    // The columns of the viewport that hold ink on the lines of `block`.
    const auto inkColumns = [](MarkdownEditor& editor, int block) {
        MarkdownTextView* view = editor.textView();
        const QTextBlock b = view->document()->findBlockByNumber(block);
        const QRectF box = view->document()->documentLayout()->blockBoundingRect(b).translated(
            0, -view->verticalScrollBar()->value());
        const QImage image = view->viewport()->grab().toImage();
        const QColor base = view->palette().color(QPalette::Base);
        int left = image.width(), right = -1;
        for (int y = std::max(0, int(box.top())); y < std::min(image.height(), int(box.bottom())); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < qGray(base.rgb()) - 60) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return std::pair{left, right};
    };
    auto plain = make(QStringLiteral("In the beginning\nwas the Word"));
    EXPECT_EQ(plain->textView()->document()->defaultTextOption().textDirection(), Qt::LeftToRight);
    const auto english = inkColumns(*plain, 1);
    ASSERT_GE(english.second, 0);

    auto loaded = make(QStringLiteral("In the beginning\nבְּרֵאשִׁית בָּרָא"));
    const auto hebrew = inkColumns(*loaded, 1);
    ASSERT_GE(hebrew.second, 0);
    EXPECT_GT(hebrew.first, english.first + 200) << "a loaded Hebrew line starts at the right";
    EXPECT_LT(inkColumns(*loaded, 0).first, english.first + 5) << "the English line stays at the left";

    // Typed into the left-to-right note: the new paragraph moves to the right as it is typed.
    caret(*plain, int(plain->text().size()));
    QTest::keyClick(plain->textView(), Qt::Key_Return);
    for (const QChar c : QStringLiteral("בָּרָא")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(plain->textView(), &press);
    }
    QApplication::processEvents();
    plain->flushRestyle();
    const auto typed = inkColumns(*plain, 2);
    ASSERT_GE(typed.second, 0);
    EXPECT_GT(typed.first, english.first + 200);
    EXPECT_LT(inkColumns(*plain, 1).first, english.first + 5);
}

// A caret move lays the lines it restyles out again in place only when their number and heights
// stay; revealed markup that pushes a word onto a new line is laid out by Qt, and everything after
// it moves down, as in a fresh editor.
TEST_F(MarkdownEditorTest, RevealedMarkupThatWrapsALineMovesWhatFollows) {
    const auto lineCount = [](MarkdownEditor& editor) {
        return editor.textView()->document()->begin().layout()->lineCount();
    };
    // Words before a link, as many as make the revealed brackets wrap the line.
    QString text;
    for (int words = 1; words < 200 && text.isEmpty(); ++words) {
        const QString candidate = QStringLiteral("word ").repeated(words) +
                                  QStringLiteral("[[Prayer journal]]\nnext line\nlast line");
        auto probe = make(candidate);
        caret(*probe, int(candidate.indexOf(u'\n')) + 3);
        const int hidden = lineCount(*probe);
        caret(*probe, int(candidate.indexOf(QStringLiteral("Prayer"))));
        if (lineCount(*probe) != hidden) text = candidate;
    }
    ASSERT_FALSE(text.isEmpty()) << "no length wraps on revealing the brackets";

    auto editor = make(text);
    for (const int at : {int(text.indexOf(u'\n')) + 3, int(text.indexOf(QStringLiteral("Prayer"))),
                         int(text.indexOf(u'\n')) + 2, int(text.size())}) {
        caret(*editor, at);
        auto fresh = make(text);
        caret(*fresh, at);
        fresh->rehighlight();  // laid out by Qt, whatever the caret move did
        EXPECT_EQ(lineCount(*editor), lineCount(*fresh)) << at;
        EXPECT_EQ(geometry(*editor), geometry(*fresh)) << at;
    }
}

// Edits go out as changes whose replay on the old text gives the new one, and changes from elsewhere
// come in where they were made, unreported, with the caret kept on its character. A note with
// "\r\n" line ends keeps them both ways.
TEST_F(MarkdownEditorTest, EditsGoOutAndComeInAsChanges) {
    const struct {
        const char* name;
        QString text;
        int caretAt;
        std::function<void(MarkdownTextView*)> edit;  // the reader's
        TextChange outside;                           // another view's, after the reader's
        int caretShift;                               // how far the caret moves with the text before it
    } cases[] = {
        {"typed",
         QStringLiteral("# Head\nbody"),
         11,
         [](MarkdownTextView* v) { QTest::keyClicks(v, "ab"); },
         {0, 0, QStringLiteral("> ")},
         2},
        {"return and backspace",
         QStringLiteral("one\n\ntwo"),
         3,
         [](MarkdownTextView* v) {
             QTest::keyClick(v, Qt::Key_Return);
             QTest::keyClick(v, Qt::Key_Backspace);
             QTest::keyClick(v, Qt::Key_Backspace);
         },
         {3, 2, QStringLiteral("\n- x\n")},
         0},
        {"undo",
         QStringLiteral("text"),
         4,
         [](MarkdownTextView* v) {
             QTest::keyClicks(v, " more");
             QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
         },
         {0, 0, QStringLiteral("!")},
         1},
        {"crlf",
         QStringLiteral("a\r\nb\r\n"),
         1,
         [](MarkdownTextView* v) {
             QTest::keyClick(v, Qt::Key_Return);
             QTest::keyClicks(v, "c");
         },
         {0, 1, QStringLiteral("A\r\nz")},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto editor = make(c.text);
        QSignalSpy edits(editor.get(), &MarkdownEditor::textEdited);
        caret(*editor, c.caretAt);
        c.edit(editor->textView());
        QApplication::processEvents();
        QString replayed = c.text;
        for (const QList<QVariant>& edit : edits) {
            const TextChange change = edit[0].value<TextChange>();
            // A change, whatever the note's line ends, never the whole text again.
            EXPECT_LT(change.removed + change.inserted.size(), replayed.size())
                << change.inserted.toStdString();
            EXPECT_TRUE(change.applyTo(replayed));
        }
        EXPECT_EQ(replayed, editor->text());
        QString shown = editor->textView()->text();
        if (c.text.contains(u"\r\n")) shown.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        EXPECT_EQ(shown, editor->text());

        edits.clear();
        const int before = editor->textView()->textCursor().position();
        QString expected = editor->text();
        ASSERT_TRUE(c.outside.applyTo(expected));
        EXPECT_TRUE(editor->applyChange(c.outside));
        QApplication::processEvents();
        EXPECT_EQ(editor->text(), expected);
        EXPECT_TRUE(edits.isEmpty()) << "another view's edit is not sent back";
        EXPECT_EQ(editor->textView()->textCursor().position(), before + c.caretShift);
        EXPECT_FALSE(editor->applyChange({expected.size() + 1, 0, QStringLiteral("x")}));
        EXPECT_FALSE(editor->applyChange({0, expected.size() + 1, {}}));
        EXPECT_EQ(editor->text(), expected);
    }
}

// A note of two megabytes opens editable without holding the window: its beginning is drawn at once
// and styled as the same lines are in a short note, the whole note is made ready off the window's
// thread and laid out in slices, and then the top is drawn the same and typing edits the whole note.
TEST_F(MarkdownEditorTest, ANoteOfTwoMegabytesOpensEditableWithWhatIsSeenStyled) {
    QString note;
    for (int i = 0; note.size() < 2 << 20; ++i)
        note += QStringLiteral(
                    "## Section %1\nPaul writes of **grace** and *faith*; see [[John 3:16]].\n"
                    "> [!verse] Romans 8:%2\n> And we know that all things work together.\n"
                    "- a point with `code` and #tag\n- [x] read chapter %2\n\n")
                    .arg(i)
                    .arg(i % 39 + 1);
    // The first 200 lines alone: a short note, styled at once, taller than the view.
    const QString top = note.left(note.indexOf(QStringLiteral("## Section 29\n")));
    // The caret (which blinks, and which a read-only view does not draw) is left out.
    const auto drawn = [](MarkdownEditor& editor) {
        editor.textView()->setCursorWidth(0);
        return editor.textView()->viewport()->grab().toImage();
    };
    auto shortNote = make(top);
    const QImage expected = drawn(*shortNote);
    const QImage unstyled = [&] {
        QTextEdit plain;
        plain.setPlainText(top);
        plain.resize(shortNote->textView()->size());
        return plain.viewport()->grab().toImage();
    }();
    ASSERT_NE(expected, unstyled);

    auto editor = make(note);
    EXPECT_EQ(editor->text(), note);
    EXPECT_TRUE(editor->isLoading());
    EXPECT_EQ(drawn(*editor), expected);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !editor->isLoading(); }, 60000));
    EXPECT_EQ(editor->textView()->text(), note);
    EXPECT_FALSE(editor->textView()->isReadOnly());
    EXPECT_EQ(drawn(*editor), expected);

    QList<TextChange> edited;
    QObject::connect(editor.get(), &MarkdownEditor::textEdited,
                     [&](const TextChange& change) { edited.append(change); });
    editor->textView()->setFocus();
    QTest::keyClick(editor->textView(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(editor->textView(), "amen");
    EXPECT_EQ(editor->text(), note + QStringLiteral("amen"));
    ASSERT_FALSE(edited.isEmpty());
    EXPECT_EQ(edited.last(), (TextChange{note.size() + 3, 0, QStringLiteral("n")}));
}

// A long note of a few long lines settles: the view had no scroll bar while its beginning was shown,
// the whole note laid out needs one, and a new width counted every line one line high again, so the
// bar went and came back without end and the note was laid out over and over.
TEST_F(MarkdownEditorTest, ALongNoteOfFewLongLinesSettles) {
    const QString line = QStringLiteral("In the beginning God created the heaven and the earth (Gen 1:1). ");
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"one line of 100 KB", line.repeated(1600)},
        {"three lines of 40 KB", QStringList(3, line.repeated(640)).join(u'\n')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto editor = make(c.text);
        ASSERT_TRUE(editor->isLoading());
        ASSERT_TRUE(testsupport::waitUntil([&] { return !editor->isLoading(); }, 30000));
        EXPECT_EQ(editor->textView()->text(), c.text);
        EXPECT_TRUE(editor->textView()->verticalScrollBar()->isVisible());
    }
}

// A long note given a new text size is styled anew off the window's thread: meanwhile it keeps its
// old look and takes typing, then it looks as a note opened at that size does, with everything typed
// and its undo history.
TEST_F(MarkdownEditorTest, ALongNoteTakesANewTextSizeAwayFromTheWindowsThread) {
    QString note;
    for (int i = 0; note.size() < 300 * 1024; ++i)
        note += QStringLiteral("## Section %1\nPaul writes of **grace**; see [[John 3:16]].\n- a point\n\n")
                    .arg(i);
    auto editor = make(note);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !editor->isLoading(); }, 60000));
    editor->textView()->setFocus();
    QTest::keyClick(editor->textView(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(editor->textView(), "first ");
    const QFont before = editor->textView()->document()->defaultFont();

    editor->setFontSize(22);
    EXPECT_TRUE(editor->isRestyling());
    EXPECT_EQ(editor->textView()->document()->defaultFont(), before);
    QTest::keyClicks(editor->textView(), "second ");
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return !editor->isRestyling() && !editor->isLoading(); }, 60000));
    const QString typed = QStringLiteral("first second ") + note;
    EXPECT_EQ(editor->text(), typed);
    EXPECT_EQ(editor->textView()->text(), typed);

    MarkdownEditor::Fields fields;
    fields.text = typed;
    fields.fontSize = 22;
    MarkdownEditor fresh(std::move(fields));
    EXPECT_EQ(editor->textView()->document()->defaultFont(), fresh.textView()->document()->defaultFont());
    const QTextBlock heading = editor->textView()->document()->firstBlock();
    const QTextBlock freshHeading = fresh.textView()->document()->firstBlock();
    EXPECT_EQ(heading.charFormat().font().pointSizeF(), freshHeading.charFormat().font().pointSizeF());

    // The history is the reader's, as before the new size (the typing is one step).
    editor->textView()->undo();
    EXPECT_EQ(editor->text(), note);
}
