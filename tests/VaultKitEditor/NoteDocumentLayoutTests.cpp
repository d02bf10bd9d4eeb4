#include "EditorTestSupport.h"
#include "VaultKitEditor/MarkdownHighlighter.h"
#include "VaultKitEditor/NoteDocumentLayout.h"

#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <memory>

using namespace VaultKit;

namespace {

// The note's look laid out by the block layout and by Qt's own document layout side by side: the two
// must put every line in the same place, answer the same hits and draw the same pixels, before and
// after edits anywhere in the note.
class NoteDocumentLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { editortest::useBuiltResources(); }

    struct Pair {
        std::unique_ptr<QTextDocument> qt = std::make_unique<QTextDocument>();
        std::unique_ptr<QTextDocument> blocks = std::make_unique<QTextDocument>();
        MarkdownHighlighter highlighter{ReferenceParser(), 14, std::nullopt};

        Pair(const QString& text, double width, bool eager) {
            for (QTextDocument* document : {qt.get(), blocks.get()}) {
                if (document == blocks.get())
                    document->setDocumentLayout(new NoteDocumentLayout(document, eager ? 1 << 30 : 0));
                document->setUndoRedoEnabled(false);
                document->setDocumentMargin(0);
                document->setDefaultFont(highlighter.baseFont());
                QTextFrameFormat frame = document->rootFrame()->frameFormat();
                frame.setTopMargin(24);
                frame.setBottomMargin(24);
                frame.setLeftMargin(3);
                document->rootFrame()->setFrameFormat(frame);
                document->setPlainText(text);
                document->setTextWidth(width);
            }
            restyle();
        }
        void restyle() {
            for (QTextDocument* document : {qt.get(), blocks.get()})
                highlighter.highlight(*document, TextRange{0, 0}, EditorPalette::light());
        }
        void edit(int at, int removed, const QString& inserted) {
            for (QTextDocument* document : {qt.get(), blocks.get()}) {
                QTextCursor cursor(document);
                cursor.setPosition(at);
                cursor.setPosition(at + removed, QTextCursor::KeepAnchor);
                cursor.insertText(inserted);
            }
            restyle();
        }
    };

    static QImage drawn(QTextDocument& document, QRectF clip, int selectionFrom, int selectionTo) {
        QImage image(clip.size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(-clip.topLeft());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        context.cursorPosition = selectionTo;
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = QTextCursor(&document);
        selection.cursor.setPosition(selectionFrom);
        selection.cursor.setPosition(selectionTo, QTextCursor::KeepAnchor);
        selection.format.setBackground(Qt::blue);
        selection.format.setForeground(Qt::white);
        context.selections = {selection};
        document.documentLayout()->draw(&painter, context);
        return image;
    }

    // Every block's place and lines, the size, hits over the text and what is drawn, alike.
    static void expectSame(Pair& pair, const std::string& what) {
        SCOPED_TRACE(what);
        QAbstractTextDocumentLayout& qt = *pair.qt->documentLayout();
        QAbstractTextDocumentLayout& blocks = *pair.blocks->documentLayout();
        ASSERT_EQ(pair.qt->toRawText(), pair.blocks->toRawText());
        QTextBlock b = pair.blocks->begin();
        for (QTextBlock q = pair.qt->begin(); q.isValid(); q = q.next(), b = b.next()) {
            ASSERT_TRUE(b.isValid());
            ASSERT_EQ(qt.blockBoundingRect(q), blocks.blockBoundingRect(b)) << "block " << q.blockNumber();
            ASSERT_EQ(q.layout()->lineCount(), b.layout()->lineCount()) << "block " << q.blockNumber();
            for (int i = 0; i < q.layout()->lineCount(); ++i) {
                const QTextLine ql = q.layout()->lineAt(i), bl = b.layout()->lineAt(i);
                ASSERT_EQ(ql.position(), bl.position()) << "block " << q.blockNumber() << " line " << i;
                ASSERT_EQ(ql.textStart(), bl.textStart());
                ASSERT_EQ(ql.textLength(), bl.textLength());
                ASSERT_EQ(ql.width(), bl.width());
            }
        }
        // Once every block was asked for, a note laid out lazily is laid out whole.
        EXPECT_EQ(qt.documentSize(), blocks.documentSize());
        const QSizeF size = qt.documentSize();
        for (double y = -5; y < size.height() + 10; y += 7.5)
            for (double x : {-4.0, 10.0, 37.5, 120.0, size.width() - 2})
                for (Qt::HitTestAccuracy accuracy : {Qt::FuzzyHit, Qt::ExactHit})
                    ASSERT_EQ(qt.hitTest({x, y}, accuracy), blocks.hitTest({x, y}, accuracy))
                        << "at " << x << "," << y << " exact " << (accuracy == Qt::ExactHit);
        const int length = pair.qt->characterCount() - 1;
        const QRectF clip(0, std::max(0.0, size.height() / 2 - 150), size.width(), 300);
        EXPECT_EQ(drawn(*pair.qt, clip, length / 3, length / 2),
                  drawn(*pair.blocks, clip, length / 3, length / 2));
    }
};

struct NoteCase {
    const char* name;
    QString text;
    double width;
};

TEST_F(NoteDocumentLayoutTest, LinesHitsAndPixelsAreThoseOfQtsLayout) {
    const QString longLine =
        QStringLiteral("In the beginning God created the heaven and the earth. ").repeated(12);
    const NoteCase cases[] = {
        {"every kind of markup", editortest::richNote(), 660},
        {"a narrow column", editortest::richNote(), 180},
        {"long wrapped paragraphs", longLine + u'\n' + longLine + QStringLiteral("\n\n") + longLine, 420},
        {"a word longer than the line", QStringLiteral("see ") + QString(300, u'x') + QStringLiteral(" end"),
         250},
        {"blank lines and trailing blanks", QStringLiteral("para one\n\n\n\npara two   \n\t\tindented\n"),
         500},
        {"Hebrew and English", QStringLiteral("# שלום\nבְּרֵאשִׁית בָּרָא אֱלֹהִים\nIn the beginning\n"), 400},
        {"an empty note", QString(), 600},
        {"headings one to six",
         QStringLiteral("# One\n## Two\n### Three\n#### Four\n##### Five\n###### Six\ntext\n"), 600},
    };
    for (const NoteCase& c : cases)
        for (bool eager : {true, false}) {
            Pair pair(c.text, c.width, eager);
            expectSame(pair, std::string(c.name) + (eager ? " (laid out whole)" : " (laid out lazily)"));
        }
}

// Edits anywhere (a key, a line break, a heading made and unmade, a callout begun, lines joined, a
// paste of lines) keep every later block where Qt's layout puts it: the places below an edit are
// moved, not laid out again.
TEST_F(NoteDocumentLayoutTest, EditsAnywhereKeepEveryLineWhereQtsLayoutPutsIt) {
    QString note;
    for (int i = 0; i < 12; ++i) note += editortest::richNote();
    Pair pair(note, 520, true);
    QRandomGenerator random(91);
    const QStringList pieces = {QStringLiteral("a"),
                                QStringLiteral("\n"),
                                QStringLiteral("# "),
                                QStringLiteral("> [!verse] Rom 8:1\n> text"),
                                QString(),
                                QStringLiteral("word word word word word word word word word word word "),
                                QStringLiteral("- item\n- item\n\n"),
                                QStringLiteral("\n\n")};
    for (int step = 0; step < 60; ++step) {
        const int length = pair.qt->characterCount() - 1;
        const int at = int(random.bounded(length + 1));
        const int removed = step % 5 == 4 ? int(random.bounded(std::min(40, length - at) + 1)) : 0;
        const QString inserted = pieces.at(int(random.bounded(qsizetype(pieces.size()))));
        pair.edit(at, removed, inserted);
        if (step % 10 == 9 || step < 3) expectSame(pair, "after edit " + std::to_string(step));
        // Tops read between edits, as the editor reads them for its scroll anchor.
        auto& layout = static_cast<NoteDocumentLayout&>(*pair.blocks->documentLayout());
        const QTextBlock probe = pair.blocks->findBlock(at);
        ASSERT_EQ(layout.blockTop(probe.blockNumber()),
                  pair.qt->documentLayout()->blockBoundingRect(pair.qt->findBlock(at)).top())
            << "edit " << step;
    }
    expectSame(pair, "at the end");
}

// A long note is laid out lazily: blocks counted at an estimate until `layOutSome` reaches them, then
// exactly where Qt's layout puts them; an edit meanwhile lays out only what it changed.
TEST_F(NoteDocumentLayoutTest, ALongNoteIsLaidOutInSteps) {
    QString note;
    for (int i = 0; i < 40; ++i) note += editortest::richNote();
    Pair pair(note, 600, false);
    auto& layout = static_cast<NoteDocumentLayout&>(*pair.blocks->documentLayout());
    // The blocks styled are marked for layout again; none is laid out until asked for.
    EXPECT_FALSE(layout.isComplete());
    EXPECT_FALSE(layout.isLaidOut(pair.blocks->blockCount() / 2));
    pair.edit(10, 0, QStringLiteral("typed "));
    EXPECT_TRUE(layout.isLaidOut(pair.blocks->findBlock(10).blockNumber()));
    EXPECT_FALSE(layout.isLaidOut(pair.blocks->blockCount() / 2));
    int steps = 0;
    while (!layout.layOutSome(0.01)) ++steps;
    EXPECT_GT(steps, 10);
    EXPECT_TRUE(layout.isComplete());
    expectSame(pair, "laid out in steps");
}

}  // namespace

// The view sets the text's top and bottom space as the root frame's margins, which Qt reports as a
// change of the whole text: the blocks move down or up and none is laid out again (in a long note
// that cost a whole layout on the window's thread), and every line stands where Qt's layout puts it.
TEST_F(NoteDocumentLayoutTest, NewTopAndBottomMarginsMoveTheBlocksWithoutLayingThemOut) {
    QString note;
    for (int i = 0; i < 6; ++i) note += editortest::richNote();
    struct Case {
        const char* name;
        bool eager;
        double top, bottom;
    };
    const Case cases[] = {
        {"more space, laid out whole", true, 40, 60},
        {"less space, laid out whole", true, 0, 8},
        {"more space, laid out in part", false, 40, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair pair(note, 520, c.eager);
        auto& layout = static_cast<NoteDocumentLayout&>(*pair.blocks->documentLayout());
        if (c.eager)
            pair.blocks->documentLayout()->documentSize();
        else
            layout.layOutSome(0.01);
        const int last = pair.blocks->blockCount() - 1;
        const bool completeBefore = layout.isComplete(), lastBefore = layout.isLaidOut(last);
        ASSERT_TRUE(layout.isLaidOut(0));
        for (QTextDocument* document : {pair.qt.get(), pair.blocks.get()}) {
            QTextFrameFormat frame = document->rootFrame()->frameFormat();
            frame.setTopMargin(c.top);
            frame.setBottomMargin(c.bottom);
            if (document == pair.blocks.get())
                layout.setRootFrameFormat(frame);
            else
                document->rootFrame()->setFrameFormat(frame);
        }
        EXPECT_TRUE(layout.isLaidOut(0));
        EXPECT_EQ(layout.isComplete(), completeBefore);
        EXPECT_EQ(layout.isLaidOut(last), lastBefore);
        EXPECT_EQ(layout.blockTop(0), c.top);
        expectSame(pair, c.name);
    }
}
