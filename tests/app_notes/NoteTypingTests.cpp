// Typing into a note changes its text exactly as typing into a plain text editor does: random key
// sequences go to a note tab and to a QPlainTextEdit side by side, and afterwards the text shown,
// the note's shared text and the saved file all equal the plain editor's text.
#include "VaultViewsFixture.h"

#include "VaultKit/NoteWriter.h"
#include "VaultKitEditor/MarkdownEditor.h"
#include "VaultKitEditor/MarkdownHighlighter.h"
#include "VaultKitEditor/MarkdownTextView.h"
#include "app/notes/NoteTabView.h"
#include "desk/SharedNote.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>

using namespace vaultviews;
using app::NoteTabView;

namespace {

// One step of a sequence, fed alike to both editors.
struct Step {
    enum class Kind { text, key, paste };
    Kind kind;
    QString text;  // typed or pasted
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString describe() const {
        switch (kind) {
            case Kind::text:
                return QStringLiteral("type(%1)").arg(text);
            case Kind::paste:
                return QStringLiteral("paste(%1)").arg(text);
            case Kind::key:
                return QKeySequence(QKeyCombination(modifiers, Qt::Key(key))).toString();
        }
        return {};
    }
};

// Markdown markers and plain words: what a note is made of. No "[[" (link completion has tests of
// its own) and no line break (Return is a key of its own).
const QStringList typedPieces = {
    QStringLiteral("para"),
    QStringLiteral("word "),
    QStringLiteral("- "),
    QStringLiteral("* "),
    QStringLiteral("1. "),
    QStringLiteral("- [ ] "),
    QStringLiteral("- [x] "),
    QStringLiteral("> "),
    QStringLiteral("> [!verse] John 3:16"),
    QStringLiteral("> [!cite] Henry on Rom 8:28"),
    QStringLiteral("# "),
    QStringLiteral("## "),
    QStringLiteral("**bold**"),
    QStringLiteral("*it*"),
    QStringLiteral("`c`"),
    QStringLiteral("---"),
    QStringLiteral("  "),
    QStringLiteral("#tag "),
    QStringLiteral("Rom 8:28 "),
    QStringLiteral("é’"),
    QStringLiteral("x"),
    QStringLiteral(" "),
};
const QStringList pastedPieces = {
    QStringLiteral("one\ntwo"), QStringLiteral("\n\n"),      QStringLiteral("- a\n- b\n"),
    QStringLiteral("> q\n> r"), QStringLiteral("plain"),     QStringLiteral("\ttab\t"),
    QStringLiteral("\n"),       QStringLiteral("## h\n\nx"),
};
struct KeyStep {
    int key;
    Qt::KeyboardModifiers modifiers;
    int weight;
};
// Caret moves are the logical ones: Up, Down, Home and End follow the drawn lines, which a styled
// editor lays out differently from a plain one.
const QList<KeyStep> keySteps = {
    {Qt::Key_Return, Qt::NoModifier, 8},
    {Qt::Key_Enter, Qt::KeypadModifier, 1},
    {Qt::Key_Backspace, Qt::NoModifier, 6},
    {Qt::Key_Delete, Qt::NoModifier, 4},
    {Qt::Key_Tab, Qt::NoModifier, 3},
    {Qt::Key_Backtab, Qt::ShiftModifier, 3},
    {Qt::Key_Z, Qt::ControlModifier, 4},                      // undo
    {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 3},  // redo
    {Qt::Key_Y, Qt::ControlModifier, 1},                      // redo
    {Qt::Key_Left, Qt::NoModifier, 4},
    {Qt::Key_Right, Qt::NoModifier, 3},
    {Qt::Key_Left, Qt::ShiftModifier, 2},
    {Qt::Key_Right, Qt::ShiftModifier, 1},
    {Qt::Key_Left, Qt::ControlModifier, 1},
    {Qt::Key_Right, Qt::ControlModifier, 1},
    {Qt::Key_Home, Qt::ControlModifier, 1},
    {Qt::Key_End, Qt::ControlModifier, 2},
    {Qt::Key_Backspace, Qt::ControlModifier, 1},
    {Qt::Key_A, Qt::ControlModifier, 1},  // select all; the next step replaces or moves
};

QList<Step> randomSequence(QRandomGenerator& random, int length) {
    int keyWeights = 0;
    for (const KeyStep& k : keySteps) keyWeights += k.weight;
    QList<Step> steps;
    for (int i = 0; i < length; ++i) {
        const int roll = int(random.bounded(100));
        if (roll < 40) {
            steps.append({Step::Kind::text, typedPieces[random.bounded(int(typedPieces.size()))]});
        } else if (roll < 46) {
            steps.append({Step::Kind::paste, pastedPieces[random.bounded(int(pastedPieces.size()))]});
        } else {
            int pick = int(random.bounded(keyWeights));
            for (const KeyStep& k : keySteps) {
                if (pick < k.weight) {
                    steps.append({Step::Kind::key, {}, k.key, k.modifiers});
                    break;
                }
                pick -= k.weight;
            }
        }
    }
    return steps;
}

// Notes a sequence starts from.
const QStringList startTexts = {
    QString(),
    QStringLiteral("para one"),
    QStringLiteral("# Title\n\n- first\n  - nested\n- [ ] task\n"),
    QStringLiteral("> [!verse] John 3:16\n> For God so loved the world\n\nAfter the callout."),
    QStringLiteral("1. one\n2. two\n\n> quoted\n> more\n"),
    QStringLiteral("---\nrefs: [Romans 8]\n---\n"),
};

struct NoteTypingTest : VaultViewsTest {
    std::unique_ptr<NoteTabView> view;
    std::unique_ptr<QPlainTextEdit> plain;

    void SetUp() override {
        VaultViewsTest::SetUp();
        // Written only when the test says so.
        desk::SharedNotes::shared().setAutosaveInterval(3600 * 1000);
    }
    void TearDown() override {
        view.reset();
        plain.reset();
        VaultViewsTest::TearDown();
    }
    void open(const QString& relPath) {
        const TabDescriptor tab = noteTab(relPath);
        desk(LayoutNode(pane({tab})));
        view = std::make_unique<NoteTabView>(controller.get(), tab);
        view->resize(900, 700);
        view->show();
        plain = std::make_unique<QPlainTextEdit>();
        plain->resize(900, 700);
        plain->show();
        QCoreApplication::processEvents();
    }
    // Both editors' carets at `at`, nothing selected.
    void placeCarets(int at) {
        auto* text = view->editor()->textView();
        QTextCursor caret(text->document());
        caret.setPosition(at);
        text->setTextCursor(caret);
        QTextCursor plainCaret(plain->document());
        plainCaret.setPosition(at);
        plain->setTextCursor(plainCaret);
    }

    void feed(QWidget* target, const Step& step) {
        switch (step.kind) {
            case Step::Kind::text:
                // One key per character, with its text (keyClicks knows only ASCII).
                for (const QChar c : step.text)
                    QTest::sendKeyEvent(
                        QTest::Click, target,
                        c.unicode() < 0x80 ? QTest::asciiToKey(char(c.unicode())) : Qt::Key_unknown,
                        QString(c), Qt::NoModifier);
                break;
            case Step::Kind::paste:
                QGuiApplication::clipboard()->setText(step.text);
                QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
                break;
            case Step::Kind::key:
                QTest::keyClick(target, Qt::Key(step.key), step.modifiers);
                break;
        }
    }
};

}  // namespace

TEST_F(NoteTypingTest, RandomKeySequencesChangeTheNoteAsInAPlainEditor) {
    write("Typing.md", "");
    openVault();
    open("Typing.md");
    VaultKit::MarkdownTextView* editorView = view->editor()->textView();
    const std::shared_ptr<desk::SharedNote> note = view->note();
    ASSERT_TRUE(note);
    QRandomGenerator random(91);
    int failures = 0;
    for (int sequence = 0; sequence < 2000 && failures < 3; ++sequence) {
        const QString start = startTexts[sequence % startTexts.size()];
        // The note's text from outside (as a reload would bring it); the editor follows.
        note->setText(start);
        plain->setPlainText(start);
        ASSERT_EQ(view->editor()->text(), start);
        placeCarets(int(random.bounded(int(start.size()) + 1)));
        const QList<Step> steps = randomSequence(random, 1 + int(random.bounded(24)));
        for (const Step& step : steps) {
            feed(editorView, step);
            feed(plain.get(), step);
        }
        // What waits for the next turn of the event loop (styling) runs as in the window.
        QCoreApplication::processEvents();
        const QString expected = plain->toPlainText();
        note->flush();
        const QString shown = VaultKit::MarkdownHighlighter::documentText(*editorView->document());
        const QString saved = QString::fromUtf8(read("Typing.md"));
        if (shown == expected && view->editor()->text() == expected && note->text() == expected &&
            saved == expected)
            continue;
        ++failures;
        QStringList described;
        for (const Step& step : steps) described.append(step.describe());
        const auto quoted = [](const QString& text) {
            return QString(text).replace("\n", "⏎").toStdString();
        };
        ADD_FAILURE() << "sequence " << sequence << " from " << quoted(start) << ": "
                      << quoted(described.join(", ")) << "\n  plain:  " << quoted(expected)
                      << "\n  shown:  " << quoted(shown) << "\n  editor: " << quoted(view->editor()->text())
                      << "\n  note:   " << quoted(note->text()) << "\n  file:   " << quoted(saved);
    }
}

// Blank lines are kept and drawn: two Returns between paragraphs leave an empty line on screen and
// in the file, and each further Return adds one more.
TEST_F(NoteTypingTest, BlankLinesAreKeptAndDrawn) {
    write("Blank.md", "");
    openVault();
    open("Blank.md");
    VaultKit::MarkdownTextView* editorView = view->editor()->textView();
    editorView->setFocus();
    for (const char* list : {"", "- "}) {
        const QString start = QString::fromUtf8(list) + "para one";
        view->note()->setText(start);
        editorView->moveCursor(QTextCursor::End);
        for (int returns = 1; returns <= 4; ++returns) {
            QTest::keyClick(editorView, Qt::Key_Return);
            QCoreApplication::processEvents();
            view->note()->flush();
            EXPECT_EQ(QString::fromUtf8(read("Blank.md")), start + QString(returns, u'\n'))
                << list << returns;
            EXPECT_EQ(editorView->document()->blockCount(), returns + 1) << list;
        }
        QTest::keyClicks(editorView, "para two");
        QCoreApplication::processEvents();
        view->note()->flush();
        EXPECT_EQ(QString::fromUtf8(read("Blank.md")), start + "\n\n\n\npara two");
        // Drawn: the last paragraph sits lines below the first, the empty lines between.
        const QTextDocument& document = *editorView->document();
        QAbstractTextDocumentLayout* layout = document.documentLayout();
        const QRectF first = layout->blockBoundingRect(document.firstBlock());
        const QRectF last = layout->blockBoundingRect(document.lastBlock());
        const QRectF empty = layout->blockBoundingRect(document.firstBlock().next());
        EXPECT_GT(empty.height(), 0) << list;
        EXPECT_GT(last.top() - first.bottom(), 3 * empty.height() - 1) << list;
    }
}
