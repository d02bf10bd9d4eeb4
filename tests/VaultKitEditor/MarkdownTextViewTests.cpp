/*
 * Drives a live Markdown text view with real clicks, keys and clipboard data, then checks the note
 * text, the caret, the opened links and, for drawing, the pixels on screen. Most tests build an
 * editor through the fixture's make(), which shows it and waits for exposure, because cursor
 * rectangles and mouse points need a laid-out window. Steps then run in a fixed order: place the
 * caret or type, let the restyle finish, act, compare. Links reach the tests through a callback
 * that appends to a list held by the fixture.
 */
#include "DodozadAre/ChapterSamples.h"
#include "DodozadAre/ChapterView.h"
#include "DodozadAre/RailTextView.h"
#include "EditorTestSupport.h"
#include "VaultKit/VerseInsertion.h"
#include "VaultKitEditor/MarkdownEditor.h"
#include "VaultKitEditor/MarkdownTextView.h"
#include "support/RecordingGestures.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

using namespace VaultKit;

namespace {

// Holds one editor at a time. Each make() replaces it, so a view pointer or popup taken from an
// earlier make() must not be used afterwards.
class MarkdownTextViewTest : public ::testing::Test {
protected:
    void SetUp() override { editortest::useBuiltResources(); }

    std::unique_ptr<MarkdownEditor> editor;
    // Collects links in click order. make() does not empty it, so a test that builds a second
    // editor has to clear it before counting again.
    QList<EditorLink> opened;

    MarkdownTextView* make(const QString& text, bool readOnly = false, QStringList titles = {},
                           QStringList paths = {}) {
        MarkdownEditor::Fields fields;
        fields.text = text;
        fields.readOnly = readOnly;
        // The titles and paths are captured by value, so the callbacks stay usable after make()
        // has returned and its arguments are gone.
        fields.noteTitles = [titles] { return titles; };
        fields.notePaths = [paths] { return paths; };
        fields.onOpenLink = [this](const EditorLink& link) { opened.append(link); };
        editor = std::make_unique<MarkdownEditor>(std::move(fields));
        editor->resize(800, 600);
        editor->show();
        // Until the window is exposed, layout and focus are not dependable, and the pixel
        // positions used by pointOf() would mean nothing.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        return editor->textView();
    }
    MarkdownTextView* view() const { return editor->textView(); }
    // Moves the caret to a character offset in the document. The flush makes any restyling caused
    // by the move happen now, so that the next geometry or text check does not race with it.
    void caret(int at) {
        QTextCursor c(view()->document());
        c.setPosition(at);
        view()->setTextCursor(c);
        editor->flushRestyle();
    }
    int caretAt() const { return view()->textCursor().position(); }
    // Gives a viewport point that hits the character just after the position. The cursor rectangle
    // marks the gap before that character, so two pixels to the right lands on the glyph, and the
    // vertical centre stays clear of the neighbouring lines.
    QPoint pointOf(int position) const {
        QTextCursor c(view()->document());
        c.setPosition(position);
        const QRect r = view()->cursorRect(c);
        return QPoint(r.left() + 2, r.center().y());
    }
    void typeText(const QString& text) {
        QTest::keyClicks(view(), text);
        editor->flushRestyle();
    }
};

}  // namespace

TEST_F(MarkdownTextViewTest, ColumnInsets) {
    MarkdownTextView view;
    view.setCentersColumn(true);
    view.show();
    view.resize(1000, 400);
    // The two insets take 340 of the 1000 pixels and leave a column of 660 in the middle.
    EXPECT_EQ(view.textContainerInset(), QSizeF(170, 24));
    view.resize(600, 400);
    // At 600 wide a 660 column no longer fits, so the side inset stops at 16 instead of going
    // below zero.
    EXPECT_EQ(view.textContainerInset(), QSizeF(16, 24));

    MarkdownTextView off;
    off.show();
    off.setTextContainerInset(QSizeF(5, 7));
    off.resize(1000, 400);
    EXPECT_EQ(off.textContainerInset(), QSizeF(5, 7)) << "column off: never touched";
}

TEST_F(MarkdownTextViewTest, CalloutsAndVerseNumbersAreDrawnAsSuch) {
    const QString text =
        QStringLiteral("Before the block\n> [!note] Keep this\n> A body line\n\nAfter x ^16^ x");
    MarkdownTextView* v = make(text, true);
    // The grab below must show finished styling, so pending restyling is flushed before the
    // repaint.
    editor->flushRestyle();
    v->viewport()->repaint();
    const QImage shot = v->viewport()->grab().toImage();
    // Cursor rectangles are in viewport coordinates, and the screenshot is of the viewport too, so
    // their numbers can index its pixels directly.
    const auto rectOf = [&](int position) {
        QTextCursor c(v->document());
        c.setPosition(position);
        return v->cursorRect(c);
    };
    const EditorPalette colours = EditorPalette::of(v->palette());
    const int title = int(text.indexOf(QStringLiteral("Keep")));
    const int before = 0;
    // The band: the rule in the accent colour at the column's left edge, a tint across it, and
    // nothing of either on the line above.
    const int bandY = rectOf(title).center().y();
    const QColor rule = shot.pixelColor(1, bandY);
    // Compares hue with a tolerance of 12 degrees instead of the exact colour, which leaves room
    // for blending where the rule is drawn.
    EXPECT_LT(std::abs(rule.hue() - colours.accent.hue()), 12) << rule.name().toStdString();
    // Four pixels in from the right edge is beyond the end of these short lines, so the sample is
    // background and not a letter.
    const QColor tint = shot.pixelColor(v->viewport()->width() - 4, bandY);
    const QColor plain = shot.pixelColor(v->viewport()->width() - 4, rectOf(before).center().y());
    EXPECT_NE(tint, plain);
    // One band from the title to the last line, with no gap between its lines.
    const int bodyY = rectOf(int(text.indexOf(QStringLiteral("A body")))).bottom();
    // Walks down pixel by pixel from the middle of the title line to the bottom of the body line.
    // An unpainted strip between the two lines would show up as a differing row.
    for (int y = bandY; y <= bodyY; ++y)
        EXPECT_EQ(shot.pixelColor(v->viewport()->width() - 4, y), tint) << "gap at " << y;
    // The first line feed of the pair ends the body line, so the offset one further is the empty
    // paragraph after the callout, where the band must have stopped.
    const int blankLine = int(text.indexOf(QStringLiteral("\n\n")) + 1);
    EXPECT_EQ(shot.pixelColor(1, rectOf(blankLine).center().y()), plain);
    // The title reads without its marker: the text starts right of the rule, where "[!note]" would be.
    EXPECT_LT(rectOf(title).left(), rectOf(before).left() + 40);

    // "^16^": raised, its carets taking no room.
    const int number = int(text.indexOf(QStringLiteral("16")));
    const int lastX = int(text.lastIndexOf(u'x'));
    // Returns the largest y holding a pixel unlike the background between two positions, or -1 if
    // there is none. Since y grows downwards, a smaller result means the text sits higher.
    const auto lowestInk = [&](int from, int to) {
        const QRect span = rectOf(from).united(rectOf(to));
        // The background colour is sampled 30 pixels to the right of the measured span, so that
        // the glyphs being measured are not taken for paper.
        const QColor paper = shot.pixelColor(span.right() + 30, span.top());
        int lowest = -1;
        for (int x = span.left(); x <= span.right(); ++x)
            for (int y = span.top(); y <= span.bottom(); ++y)
                if (shot.pixelColor(x, y) != paper) lowest = std::max(lowest, y);
        return lowest;
    };
    const int numberBottom = lowestInk(number, number + 2);
    // The letter x has no descender, so its lowest ink marks the baseline the verse number is
    // compared with.
    const int letterBottom = lowestInk(lastX, lastX + 1);
    // Rejects the -1 of a span without ink, which would otherwise pass the next check as a very
    // high number.
    ASSERT_GT(numberBottom, 0);
    EXPECT_LT(numberBottom, letterBottom - 2) << "the verse number sits above the baseline";
    EXPECT_LT(rectOf(number).left() - rectOf(number - 1).left(), 3) << "the opening caret is hidden";
}

TEST_F(MarkdownTextViewTest, PastePrefersVerseCalloutThenCiteQuoteThenPlainText) {
    struct Case {
        const char* name;
        // An unset value leaves that format off the clipboard altogether, while a set but empty
        // string puts the format there with no bytes. The last case depends on the difference: an
        // empty verse entry leads to the plain text, and the cite quote is not used instead.
        std::optional<QString> verse, cite;
        QString expected;
    };
    const Case cases[] = {
        {"both types", QStringLiteral("> [!verse] John 3:16\n> For God"), QStringLiteral("> **Henry**\n> c"),
         QStringLiteral("> [!verse] John 3:16\n> For God\n")},
        {"cite only", std::nullopt, QStringLiteral("> **Henry**\n> c"), QStringLiteral("> **Henry**\n> c\n")},
        {"empty verse string", QString(), QStringLiteral("> **Henry**\n> c"), QStringLiteral("plain")},
    };
    for (const Case& c : cases) {
        make(QString());
        auto* data = new QMimeData;
        data->setText(QStringLiteral("plain"));
        if (c.verse) data->setData(MarkdownTextView::verseCalloutPasteboardType(), c.verse->toUtf8());
        if (c.cite) data->setData(MarkdownTextView::citeQuotePasteboardType(), c.cite->toUtf8());
        // The clipboard takes ownership of the mime data, so each case allocates a new object and
        // does not delete it.
        QApplication::clipboard()->setMimeData(data);
        view()->paste();
        EXPECT_EQ(editor->text(), c.expected) << c.name;
    }
}

TEST_F(MarkdownTextViewTest, PassageCopiedFromTheReadingViewPastesAsItsCallout) {
    DodozadAre::ChapterView::Fields fields;
    QList<dialogue_format::Block> blocks;
    for (int v = 1; v <= 3; ++v)
        blocks.append(samples::narr(v, QStringLiteral("Verse %1 of the chapter.").arg(v)));
    fields.chapter = samples::chapter(blocks);
    fields.bodySize = 14;
    // Declared before the rail that is configured with its address, so it is destroyed after the
    // rail.
    testsupport::RecordingGestures host;
    host.label = [](const corpus::VerseRef& first, std::int64_t last) {
        return QStringLiteral("Genesis 1:%1-%2").arg(first.verse).arg(last);
    };
    host.callout = VaultKit::VerseInsertion::callout;  // the notes' form, as the desk gives it
    fields.gestures = &host;
    DodozadAre::RailTextView rail;
    DodozadAre::ChapterView::configure(rail, fields);
    const QString plain = rail.document()->toPlainText();
    QTextCursor selection(rail.document());
    selection.setPosition(int(plain.indexOf(QStringLiteral("Verse 1"))));
    const qsizetype second = plain.indexOf(QStringLiteral("Verse 2"));
    // The search starts at verse 2, since the same word also ends verse 1. Adding 8, the length of
    // "chapter.", puts the end of the selection after the full stop, so it covers verses 1 and 2
    // and leaves out 3.
    selection.setPosition(int(plain.indexOf(QStringLiteral("chapter."), second)) + 8,
                          QTextCursor::KeepAnchor);
    rail.setTextCursor(selection);
    const auto callout = rail.writeVerseCallout();
    ASSERT_TRUE(callout);
    rail.copy();

    make(QStringLiteral("Before"));
    caret(6);
    view()->paste();
    // The callout carries no line feed of its own at the end. The blank line before it and the
    // line feed after it come from the paste.
    EXPECT_EQ(editor->text(), QStringLiteral("Before\n\n") + *callout + u'\n');
    EXPECT_TRUE(callout->startsWith(QStringLiteral("> [!verse] Genesis 1:1-2\n> ")));
}

TEST_F(MarkdownTextViewTest, InsertBlockJoinsWithOneBlankLine) {
    struct Case {
        const char* name;
        QString text;
        int at;
        QString expected;
        int caretAfter;
    };
    // Only the missing line feeds are added. After "a\n" one more makes the blank line, and the
    // caret ends at 5, the end of the text. In "abcd" at 2 both sides need two, and the caret
    // lands at 7, just before "cd". An empty note gets nothing in front.
    const Case cases[] = {
        {"after a line feed at the end", QStringLiteral("a\n"), 2, QStringLiteral("a\n\nB\n"), 5},
        {"middle of a paragraph", QStringLiteral("abcd"), 2, QStringLiteral("ab\n\nB\n\ncd"), 7},
        {"empty note", QString(), 0, QStringLiteral("B\n"), 2},
    };
    for (const Case& c : cases) {
        // The view is read-only here, so the cases also show that insertBlock() writes into such a
        // view and leaves the flag as it found it.
        make(c.text, /*readOnly=*/true);
        caret(c.at);
        EXPECT_TRUE(view()->insertBlock(QStringLiteral("B"))) << c.name;
        EXPECT_EQ(editor->text(), c.expected) << c.name;
        EXPECT_EQ(caretAt(), c.caretAfter) << c.name;
        EXPECT_TRUE(view()->isReadOnly()) << "editability restored";
        // One undo step takes the whole block back out.
        view()->setReadOnly(false);
        view()->undo();
        EXPECT_EQ(editor->text(), c.text) << c.name;
    }
    make(QStringLiteral("abc"));
    caret(1);
    // An empty block is refused: the call returns false, and text, caret and editability stay as
    // they were.
    EXPECT_FALSE(view()->insertBlock(QString()));
    EXPECT_EQ(editor->text(), QStringLiteral("abc"));
    EXPECT_EQ(caretAt(), 1);
    EXPECT_FALSE(view()->isReadOnly());
}

TEST_F(MarkdownTextViewTest, LinkClicks) {
    const QString text = QStringLiteral("Read [[John 3:16]] and more text here");
    make(text);
    caret(int(text.size()));
    // The link covers offsets 5 to 17, so 10 is the "n" of John, while offset 30, used further
    // down, falls in the word "text" outside it.
    const QPoint link = pointOf(10);

    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ControlModifier, link);
    ASSERT_EQ(opened.size(), 1);
    // The reference is packed into decimal digits: John as book 43, then chapter 003, then verse
    // 016.
    EXPECT_EQ(opened[0], EditorLink::verse(43003016));
    EXPECT_EQ(caretAt(), text.size()) << "Ctrl-click leaves the caret";

    // A little further along the link, so the two clicks are no double click.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(14));
    EXPECT_EQ(opened.size(), 2) << "a plain click goes to the editor's link handler";
    EXPECT_NE(caretAt(), text.size()) << "and places the caret";

    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(30));
    EXPECT_EQ(opened.size(), 2) << "no link there";

    make(text, /*readOnly=*/true);
    opened.clear();
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(12));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], EditorLink::verse(43003016));
}

TEST_F(MarkdownTextViewTest, MakeWikilinkIsOneUndoableEdit) {
    const QString text = QStringLiteral("see Rom 8:28 today");
    make(text);
    // The caller owns the returned menu, hence the unique_ptr. Offset 6 is the "m" of Rom, and the
    // action has to find the whole reference "Rom 8:28" around it.
    std::unique_ptr<QMenu> menu(view()->contextMenuAt(pointOf(6)));
    ASSERT_TRUE(menu);
    ASSERT_GE(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Make Wikilink: [[Rom 8:28]]"));
    EXPECT_TRUE(menu->actions()[1]->isSeparator());
    menu->actions()[0]->trigger();
    EXPECT_EQ(editor->text(), QStringLiteral("see [[Rom 8:28]] today"));
    // A single undo must remove both pairs of brackets, so the two insertions have to form one
    // edit block.
    view()->undo();
    EXPECT_EQ(editor->text(), text);

    std::unique_ptr<QMenu> plain(view()->contextMenuAt(pointOf(1)));
    // Offset 1 lies in "see", which is no reference, so the menu starts with some other entry. The
    // object name is compared because the label changes with the reference.
    EXPECT_NE(plain->actions()[0]->objectName(), QStringLiteral("makeWikilinkAction"));
}

TEST_F(MarkdownTextViewTest, CompletionOpensInsideAnUnclosedWikilink) {
    QStringList titles{QStringLiteral("Johannine themes"), QStringLiteral("Prayer journal"),
                       QStringLiteral("Neighbours")};
    make(QString(), false, titles);
    view()->setFocus();
    const auto entries = [&] {
        QStringList list;
        // Reads the completer's own model, which already holds just the matches for the text typed
        // so far, in the order they are offered.
        QAbstractItemModel* model = view()->completer()->model();
        for (int row = 0; row < model->rowCount(); ++row) list.append(model->index(row, 0).data().toString());
        return list;
    };
    const auto typeAndSettle = [&](const QString& text) {
        typeText(text);
        QApplication::processEvents();
    };
    typeAndSettle(QStringLiteral("Some words first [[joh"));
    QAbstractItemView* popup = view()->completer()->popup();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("John"), QStringLiteral("Johannine themes")}));
    // The list opens at the caret, below its line, not at the start of the line.
    const QRect caret(view()->viewport()->mapToGlobal(view()->cursorRect().topLeft()),
                      view()->cursorRect().size());
    EXPECT_LE(std::abs(popup->window()->geometry().left() - caret.left()), 4)
        << popup->window()->geometry().left() << " vs " << caret.left();
    EXPECT_GE(popup->window()->geometry().top(), caret.bottom() - 1);
    typeAndSettle(QStringLiteral("n 3"));
    EXPECT_EQ(entries().mid(0, 2), (QStringList{QStringLiteral("John 3"), QStringLiteral("John 3:1")}));
    typeAndSettle(QStringLiteral(":16"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("John 3:16")});
    typeAndSettle(QStringLiteral("]] and [[ne"));
    EXPECT_TRUE(popup->isVisible());
    // Bible books come first and match from their beginning: Genesis contains "ne" but is not
    // offered. Note titles match anywhere, so "Johannine themes" qualifies, and they keep the
    // order they were supplied in.
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("Nehemiah"), QStringLiteral("Johannine themes"),
                                      QStringLiteral("Neighbours")}))
        << "the partial text is what follows the second \"[[\"";
    typeAndSettle(QStringLiteral("]] x"));
    EXPECT_FALSE(popup->isVisible()) << "after a closed link";
}

TEST_F(MarkdownTextViewTest, CompletionKeysInsertTheClosedLink) {
    // Each case types an unclosed link, sends the keys to the open list and compares the whole
    // note. "Gra" matches "Grace" and "Grace notes", so one Down moves from the preselected first
    // to the second. Accepting replaces the typed part with the target's own spelling, as
    // "studies/romans r" becomes "Studies/Romans road", and Escape leaves the typed text alone.
    const struct {
        const char* typed;
        QList<Qt::Key> keys;
        const char* expected;
        bool open;  // the list is still open afterwards
    } cases[] = {
        {"[[Gra", {Qt::Key_Return}, "[[Grace]]", false},  // the first match is preselected
        {"[[Fai", {Qt::Key_Tab}, "[[Faith]]", false},
        {"[[Gra", {Qt::Key_Down, Qt::Key_Return}, "[[Grace notes]]", false},
        {"[[Gra", {Qt::Key_Escape}, "[[Gra", false},
        {"[[Gra", {Qt::Key_Enter}, "[[Grace]]", false},
        // One match: Down stays on it, and Return takes it (it used to choose nothing and break
        // the line).
        {"[[Hol", {Qt::Key_Down, Qt::Key_Return}, "[[Holy Spirit]]", false},
        {"[[Hol", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Tab}, "[[Holy Spirit]]", false},
        // Names of several words, and targets written with their folders.
        {"[[Holy Sp", {Qt::Key_Return}, "[[Holy Spirit]]", false},
        {"[[Studies/Rom", {Qt::Key_Return}, "[[Studies/Romans road]]", false},
        {"[[studies/romans r", {Qt::Key_Return}, "[[Studies/Romans road]]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        make(QString(), false,
             {QStringLiteral("Grace"), QStringLiteral("Grace notes"), QStringLiteral("Faith"),
              QStringLiteral("Holy Spirit"), QStringLiteral("Romans road")},
             {QStringLiteral("Studies/Romans road"), QStringLiteral("Journal/day 5")});
        view()->setFocus();
        typeText(QString::fromUtf8(c.typed));
        QApplication::processEvents();
        QAbstractItemView* popup = view()->completer()->popup();
        ASSERT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->currentIndex().row(), 0);
        // The keys go to the popup and not to the view, since the open list is what handles them.
        for (Qt::Key key : c.keys) QTest::keyClick(popup, key);
        QApplication::processEvents();
        EXPECT_EQ(editor->text(), QString::fromUtf8(c.expected));
        EXPECT_EQ(popup->isVisible(), c.open);
        EXPECT_EQ(caretAt(), editor->text().size()) << "the caret after the link";
    }
    // A link already closed gets no second "]]".
    make(QStringLiteral("[[Gr]]"), false, {QStringLiteral("Grace")});
    view()->setFocus();
    // Offset 4 is between "[[Gr" and the closing brackets, so typing "a" gives "[[Gra]]" with the
    // caret still inside the link.
    caret(4);
    typeText(QStringLiteral("a"));
    QApplication::processEvents();
    ASSERT_TRUE(view()->completer()->popup()->isVisible());
    QTest::keyClick(view()->completer()->popup(), Qt::Key_Return);
    EXPECT_EQ(editor->text(), QStringLiteral("[[Grace]]"));
}

TEST_F(MarkdownTextViewTest, LastFocusedIsClearedOnlyByDestruction) {
    make(QStringLiteral("a"));
    view()->setFocus();
    QApplication::processEvents();
    // Focus may arrive some time after setFocus(), once the window is active, so the test waits
    // for it instead of checking once.
    EXPECT_TRUE(testsupport::waitUntil([&] { return MarkdownTextView::lastFocused() == view(); }));
    // The line edit is a child of the editor, so it can take focus within the same window and is
    // deleted along with the editor.
    auto* other = new QLineEdit(editor.get());
    other->show();
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(MarkdownTextView::lastFocused(), view()) << "losing focus keeps it";
    // Destroys the view together with the editor. From here on view() must not be called, as it
    // goes through the editor pointer.
    editor.reset();
    EXPECT_EQ(MarkdownTextView::lastFocused(), nullptr);
}
