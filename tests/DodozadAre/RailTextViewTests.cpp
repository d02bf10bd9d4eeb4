// The reading text view's rails, study highlight, margin column, gestures, context menu and verse
// callout, on the offscreen platform.
#include "ChapterSamples.h"
#include "DodozadAre/ChapterView.h"
#include "DodozadAre/Fonts.h"
#include "DodozadAre/MarginButtons.h"
#include "DodozadAre/RailTextView.h"
#include "VaultKit/VerseInsertion.h"
#include "platform/Popover.h"
#include "support/RecordingGestures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

using RailRequest = DodozadAre::RailTextView::Request;

using namespace DodozadAre;
using samples::attrib;
using samples::narr;
using samples::speech;

namespace {

// The host starts out with an empty list of answered requests, and each test adds those it needs:
// what the view offers, from tags to word lookup, depends on that list. The window is declared
// after the host and so is destroyed before it, together with the view.
class RailTextViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Fonts::registerBundledFonts(testsupport::resourcesDir()); }
    testsupport::TempHome home;
    // The host the tests give their views; it outlives them.
    testsupport::RecordingGestures host;
    QWidget window;
    // Owned by the window. The helpers below all work on this pointer, so make must have run
    // before they are used.
    RailTextView* view = nullptr;

    // A view `width` wide showing the chapter with a column of `measure`, so the gutter is
    // (width − measure) / 2.
    RailTextView* make(const ChapterView::Fields& fields, int width = 600, double measure = 400) {
        view = new RailTextView(&window);
        // The fields go in first, and the measure set after them is the one that holds. The column
        // is laid out only when both width and measure are known. With the defaults the gutter is
        // (600 − 400) / 2 = 100.
        ChapterView::configure(*view, fields);
        view->measure = measure;
        view->resize(width, 600);
        view->layoutMeasure();
        view->setTracksTextHeight(true);
        window.resize(width, 600);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        return view;
    }

    int positionOf(const QString& needle, int from = 0) const {
        // A plain-text index serves as a document position because toPlainText gives one character
        // for each paragraph break. A needle that is not found fails the test but still returns
        // -1, as the expectation does not stop the run.
        const int found = int(view->document()->toPlainText().indexOf(needle, from));
        EXPECT_GE(found, 0) << needle.toStdString();
        return found;
    }
    QPoint pointAt(int position) const {
        // One point in from the character's left edge and halfway down the line, so the hit falls
        // on this character and not on the boundary with the one before.
        const QRectF rect = view->firstRectForCharacterRange(position, 1);
        return QPoint(int(rect.left() + 1), int(rect.center().y()));
    }
    // A real double click: a click, then the double-click press and its release.
    static void doubleClick(QWidget* target, QPoint point) {
        QTest::mouseClick(target, Qt::LeftButton, {}, point);
        QTest::mouseDClick(target, Qt::LeftButton, {}, point);
        QTest::mouseRelease(target, Qt::LeftButton, {}, point);
    }
    void select(int from, int to) {
        QTextCursor cursor(view->document());
        // The first position sets the anchor and the second moves only the cursor. Equal positions
        // therefore clear the selection, which tests do with select(0, 0).
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);
    }
    QStringList marginTexts() const {
        QStringList texts;
        for (QWidget* w : view->marginLabelViews()) {
            // A note dot is a button too, so it is recognised before the text of a button is read.
            // The texts keep the order of the view's list, in which the tags come before the dots.
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                texts << (qobject_cast<NoteDotButton*>(w) ? "dot" : "tag:" + button->text());
            else if (auto* label = qobject_cast<QLabel*>(w))
                texts << "label:" + label->text();
        }
        return texts;
    }
};

ChapterView::Fields verses(int count) {
    QList<dialogue_format::Block> blocks;
    // Each paragraph starts with its own verse number in words, so positionOf("Verse 3") finds
    // exactly one verse; the rest of the sentence is the same throughout.
    for (int v = 1; v <= count; ++v)
        blocks.append(narr(v, QString("Verse %1 and the LORD spake, saying, Go thy way.").arg(v)));
    ChapterView::Fields fields;
    fields.chapter = samples::chapter(blocks);
    fields.bodySize = 14;
    return fields;
}

}  // namespace

// --- Rails ---

TEST_F(RailTextViewTest, RailRunsFollowTurnsAcrossUnrailedParagraphs) {
    ChapterView::Fields fields;
    // Verses 1 to 3 have one speaker and form turn 0. The narration has no rail. The woman is turn
    // 1, and Jesus speaking again is a new turn, 2, not a return to 0.
    fields.chapter =
        samples::chapter({speech(1, "Jesus", "Give me to drink."), speech(2, "Jesus", "Go, call."),
                          speech(3, "Jesus", "Thou hast well said."), narr(4, "Then he went."),
                          speech(5, "Woman", "Sir, I perceive."), speech(6, "Jesus", "Believe me.")});
    make(fields);
    // As built: turns 0 (three lines), narration, 1, 2.
    QList<RailTextView::RailRun> runs = view->collectRailRuns();
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[0].turn, 0);
    EXPECT_EQ(runs[1].turn, 1);
    EXPECT_EQ(runs[2].turn, 2);
    // Adjacent turns: each run's bars are inset at its own ends, leaving a gap between them.
    const auto first = RailTextView::railBars(runs[1], 30, 400, view->tokenScale);
    const auto second = RailTextView::railBars(runs[2], 30, 400, view->tokenScale);
    // Compares the bottom of one bar with the top of the next. The paragraphs themselves may
    // touch; the gap comes from the insets alone.
    EXPECT_LT(first.first.bottom(), second.first.top());

    // The paragraph after the narration carried on by the same turn: one run across the narration.
    QTextBlock woman = view->document()->findBlock(positionOf("Sir"));
    QTextCursor cursor(woman);
    QTextBlockFormat format = woman.blockFormat();
    // The turn is changed on the paragraph in the document, without a rebuild, since runs are
    // collected from paragraph properties. The woman's verse now has turn 0 like verses 1 to 3, so
    // the first run reaches over the narration, and only turn 2 is left beside it.
    format.setProperty(ChapterTextAttributes::railTurn, 0);
    cursor.setBlockFormat(format);
    runs = view->collectRailRuns();
    ASSERT_EQ(runs.size(), 2);
    const QRectF narration = view->document()->documentLayout()->blockBoundingRect(
        view->document()->findBlock(positionOf("Then")));
    EXPECT_TRUE(runs[0].rect.contains(narration.center()));
    EXPECT_EQ(runs[1].turn, 2);
}

TEST(RailBars, InsetAndWidthAtAScale) {
    RailTextView::RailRun run{4, {}, QRectF(40, 100, 300, 20)};
    // The bars stand at the column's edges, 62 and 62 + 476 less the bar's width, and ignore the
    // run's own left edge of 40. Only the top and height come from the run: 100 + 3.5 and 20 − 2 ×
    // 3.5 = 13.
    auto [left, right] = RailTextView::railBars(run, 62, 476, 1.4);
    EXPECT_DOUBLE_EQ(left.width(), 2.8);
    EXPECT_DOUBLE_EQ(left.top(), 103.5);  // min(0.18 × 20, 2.5 × 1.4) = 3.5
    EXPECT_DOUBLE_EQ(left.height(), 13);
    EXPECT_DOUBLE_EQ(left.left(), 62);
    EXPECT_DOUBLE_EQ(right.left(), 62 + 476 - 2.8);
    // 0.18 × 10 = 1.8 is now less than the cap of 3.5, so the bar starts at 101.8. The share of
    // the height keeps short runs from being eaten up by their insets.
    run.rect.setHeight(10);  // a short run: 0.18 of its height
    EXPECT_DOUBLE_EQ(RailTextView::railBars(run, 62, 476, 1.4).first.top(), 101.8);
}

// --- Study highlight ---

TEST_F(RailTextViewTest, StudyHighlightMatchesWholeWordsOfOneVerse) {
    ChapterView::Fields fields;
    fields.chapter = samples::chapter({narr(1, "The LORD is my shepherd."),
                                       narr(2, "This is the Lord\u2019s house, and the lord of it."),
                                       narr(3, "Praise the LORD.")});
    make(fields);
    // Turns the ranges back into the words they cover, as the document spells them, so the checks
    // show case and apostrophe as displayed and not as asked for.
    auto texts = [&] {
        QStringList out;
        for (const auto& range : view->studyHighlightRanges())
            out << view->document()->toPlainText().mid(range.location, range.length);
        return out;
    };
    view->highlightStudyWords({"LORD"}, 2);
    EXPECT_EQ(texts(), QStringList{"lord"});  // Lord’s reads as lord's, which is not asked for
    view->highlightStudyWords({"lord"}, 1);
    EXPECT_EQ(texts(), QStringList{"LORD"});
    // The straight apostrophe of the request matches the typographic one in the text, and the
    // ranges come in text order.
    view->highlightStudyWords({"lord's", "house"}, 2);
    EXPECT_EQ(texts(), (QStringList{"Lord\u2019s", "house"}));
    view->highlightStudyWords({}, 2);
    EXPECT_TRUE(view->studyHighlightRanges().isEmpty());
    // A verse the chapter does not have clears the highlight and keeps nothing of an earlier one.
    view->highlightStudyWords({"lord"}, 9);
    EXPECT_TRUE(view->studyHighlightRanges().isEmpty());
    view->grab();  // paints with and without ranges
}

// --- Margin column ---

struct GutterCase {
    // The input is the gutter's width on each side and whether the host answers the topic list;
    // the expected texts are in the form marginTexts gives.
    int gutter;
    bool topicList;
    QStringList expected;
};
void PrintTo(const GutterCase& c, std::ostream* os) {
    *os << "gutter " << c.gutter << (c.topicList ? ", topic list" : ", no topic list");
}
std::string gutterName(const ::testing::TestParamInfo<GutterCase>& info) {
    return "gutter" + std::to_string(info.param.gutter) +
           (info.param.topicList ? "_topicList" : "_noTopicList");
}

// Joins the fixture, with its window and helpers, to the parameter interface, so each gutter width
// gets a fresh view and host.
class MarginGutters : public RailTextViewTest, public ::testing::WithParamInterface<GutterCase> {};

TEST_P(MarginGutters, WhatEachGutterShows) {
    const GutterCase c = GetParam();
    ChapterView::Fields fields = verses(5);
    ChapterApparatus apparatus;
    // Verse 2 has one topic and verse 3 has five, which is more than the three names shown for a
    // verse. Dots are asked for on verses 1 and 2, so verse 2 has both a tag and a dot.
    apparatus.marginNotes[2] = MarginNote{{{"t1", "Faith"}}};
    apparatus.marginNotes[3] =
        MarginNote{{{"a", "Water"}, {"b", "Wells"}, {"c", "Worship"}, {"d", "Samaria"}, {"e", "Harvest"}}};
    fields.apparatus = apparatus;
    ReadingNoteActions actions;
    actions.dotVerses = {1, 2};
    fields.noteActions = actions;
    host.answered = {RailRequest::topicClick};
    if (c.topicList) host.answered.insert(RailRequest::topicList);
    fields.gestures = &host;
    // The width is worked back from the gutter: a gutter of 46 needs 400 + 92 = 492. The assertion
    // below it makes sure that the column is not narrowed and the gutter is the one the case
    // names.
    make(fields, 400 + 2 * c.gutter, 400);
    ASSERT_DOUBLE_EQ(view->textContainerInset().x(), c.gutter);
    view->buildMarginColumn();
    EXPECT_EQ(marginTexts(), c.expected) << c.gutter;
}

// Verse 2's single topic comes first, then three of verse 3's five, then the tag for the 5 − 3 = 2
// left over, and the dots last.
const QStringList kWideWithList{"tag:\u25B8 FAITH",
                                "tag:\u25B8 WATER",
                                "tag:\u25B8 WELLS",
                                "tag:\u25B8 WORSHIP",
                                "tag:+2 more",
                                "dot",
                                "dot"};
// The limits are tested on both sides. Below 40 nothing fits; from 40 there is room for dots; from
// 46 also for tags that give only a count; from 110 for names. Count tags and "+2 more" need the
// topic list, so without it a gutter of 109 has dots alone, and one of 120 names three topics and
// drops the remainder silently.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarginGutters,
    ::testing::Values(GutterCase{39, true, {}}, GutterCase{40, true, {"dot", "dot"}},
                      GutterCase{45, true, {"dot", "dot"}},
                      GutterCase{46, true, {"tag:\u25B8 1", "tag:\u25B8 5", "dot", "dot"}},
                      GutterCase{109, true, {"tag:\u25B8 1", "tag:\u25B8 5", "dot", "dot"}},
                      GutterCase{109, false, {"dot", "dot"}}, GutterCase{110, true, kWideWithList},
                      GutterCase{120,
                                 false,
                                 {"tag:\u25B8 FAITH", "tag:\u25B8 WATER", "tag:\u25B8 WELLS",
                                  "tag:\u25B8 WORSHIP", "dot", "dot"}}),
    gutterName);

TEST_F(RailTextViewTest, OverflowTagListsTheRestAndTagsStack) {
    ChapterView::Fields fields = verses(3);
    ChapterApparatus apparatus;
    apparatus.marginNotes[1] = MarginNote{{{"a", "Water"}, {"b", "Wells"}, {"c", "Worship"}}};
    apparatus.marginNotes[2] =
        MarginNote{{{"a", "Water"}, {"b", "Wells"}, {"c", "Worship"}, {"d", "Samaria"}, {"e", "Harvest"}}};
    fields.apparatus = apparatus;
    host.answered = {RailRequest::topicClick, RailRequest::topicList};
    fields.gestures = &host;
    make(fields, 700, 400);
    view->buildMarginColumn();
    const auto views = view->marginLabelViews();
    // Three tags for verse 1, and for verse 2 three tags and the overflow tag. Indices 0 to 2 are
    // therefore verse 1's, 3 to 5 verse 2's names, and 6 is "+2 more".
    ASSERT_EQ(views.size(), 7);
    // Verse 2's tags start below verse 1's last tag, not level with verse 2.
    EXPECT_GE(views[3]->geometry().top(), views[2]->geometry().bottom());
    auto* more = qobject_cast<TopicTagButton*>(views[6]);
    ASSERT_TRUE(more);
    EXPECT_EQ(more->text(), "+2 more");
    EXPECT_EQ(more->toolTip(), "Samaria, Harvest");
    QTest::mouseClick(more, Qt::LeftButton);
    // The overflow tag passes on only the topics it stands for, not all five of the verse.
    EXPECT_EQ(host.calls, QStringList{"listTopics 2 Samaria,Harvest"});
    auto* water = qobject_cast<TopicTagButton*>(views[3]);
    EXPECT_EQ(water->toolTip(), "Water \u2014 follow the topic thread");
    QTest::mouseClick(water, Qt::LeftButton);
    EXPECT_EQ(host.calls, (QStringList{"listTopics 2 Samaria,Harvest", "openTopic 2 a/Water"}));

    // Resizing moves the same views; nothing is recreated.
    QList<QPointer<QWidget>> before;
    for (QWidget* w : views) before << w;
    const QRect oldFrame = views[0]->geometry();
    // The gutter grows from (700 − 400) / 2 = 150 to 180, so the tags must move although their
    // number and texts stay the same.
    view->resize(760, view->height());
    view->buildMarginColumn();
    ASSERT_EQ(view->marginLabelViews().size(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(view->marginLabelViews()[i], before[i].data());
    EXPECT_NE(view->marginLabelViews()[0]->geometry(), oldFrame);

    // Without notes and note actions the column empties.
    view->marginNotes.clear();
    view->buildMarginColumn();
    EXPECT_TRUE(view->marginLabelViews().isEmpty());
    // Widgets released with deleteLater live until their deferred-delete event is delivered.
    // Processing events from a test body may leave such events waiting, so they are sent
    // explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(before[0].isNull());
}

TEST_F(RailTextViewTest, WithoutClickHandlersTagsAreLabelsAndLongNamesWrap) {
    ChapterView::Fields fields = verses(2);
    ChapterApparatus apparatus;
    apparatus.marginNotes[1] =
        MarginNote{{{"a", "The everlasting covenant of peace with Israel"}, {"b", "Wells"}}};
    fields.apparatus = apparatus;
    // No gestures were set in the fields, so no host answers a topic click, and the column uses
    // plain labels in place of buttons.
    make(fields, 700, 400);
    view->buildMarginColumn();
    ASSERT_EQ(view->marginLabelViews().size(), 2);
    for (QWidget* w : view->marginLabelViews()) EXPECT_TRUE(qobject_cast<QLabel*>(w));
    // The height of one line of a margin label: 13 points times the view's scale.
    const double line = 13 * view->tokenScale;
    // Too wide for the gutter: as many lines as the name needs, up to three, every word shown.
    auto* label = qobject_cast<QLabel*>(view->marginLabelViews()[0]);
    // The wrapped name carries its line breaks in the text itself, so the number of lines can be
    // counted from it and compared with the height.
    const qsizetype lines = label->text().count(u'\n') + 1;
    EXPECT_GE(lines, 2);
    EXPECT_FALSE(label->text().contains(QChar(0x2026))) << label->text().toStdString();
    EXPECT_NEAR(label->height(), lines * line, 1);
    // The next label begins where the last line of the wrapped one ends; stacking must use the
    // real number of lines, not one line for each label.
    EXPECT_NEAR(view->marginLabelViews()[1]->geometry().top(), label->geometry().top() + lines * line, 1);
}

TEST_F(RailTextViewTest, NoteDotOpensTheVerseNotes) {
    ChapterView::Fields fields = verses(3);
    ReadingNoteActions actions;
    actions.dotVerses = {2};
    std::vector<QString> opened;
    // Called with the verse whose dot was clicked. Each link copies its title, as the loop
    // variable is gone when the link is triggered, but refers to the shared list, which outlives
    // the view's use of it here.
    actions.notesForVerse = [&](std::int64_t verse) {
        QList<ReadingNoteActions::NoteLink> notes;
        if (verse == 2)
            for (QString title : {"Wells", "Living water"})
                notes.append({title, [&opened, title] { opened.push_back(title); }});
        return notes;
    };
    fields.noteActions = actions;
    make(fields);
    view->buildMarginColumn();
    ASSERT_EQ(view->marginLabelViews().size(), 1);
    auto* dot = qobject_cast<NoteDotButton*>(view->marginLabelViews()[0]);
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->accessibleName(), "Notes on verse 2");
    QTest::mouseClick(dot, Qt::LeftButton);
    // The click returns while the menu is still open, so the menu can be read and triggered from
    // the test, and has to be closed at the end.
    ASSERT_TRUE(view->noteMenu());
    ASSERT_EQ(view->noteMenu()->actions().size(), 2);
    EXPECT_EQ(view->noteMenu()->actions()[1]->text(), "Living water");
    view->noteMenu()->actions()[1]->trigger();
    EXPECT_EQ(opened, std::vector<QString>{"Living water"});
    view->noteMenu()->close();
}

// --- Gestures ---

TEST_F(RailTextViewTest, ClicksAnswerAsTheirAttributesSay) {
    ChapterView::Fields fields;
    fields.chapter = samples::chapter({narr(1, "In the beginning God created the heaven."),
                                       narr(2, "And the earth was without form, and void."),
                                       narr(3, "Let there be light: and there was light.")});
    ChapterApparatus apparatus;
    // The last two strings are empty on purpose: this gloss must open without a dictionary part
    // and without a line for its source, while the one for "light" has both.
    apparatus.glossesByVerse[2] = {{"void", "empty", "", ""}};
    apparatus.glossesByVerse[3] = {
        {"light", "brightness", "LIGHT, n. That which illuminates.", "KJV 1611 translators\u2019 margin"}};
    fields.apparatus = apparatus;
    fields.previousLabel = "Genesis 2";
    fields.nextLabel = "Genesis 4";
    host.answered = {RailRequest::chapterNav};
    fields.gestures = &host;
    make(fields);
    QWidget* target = view->viewport();
    // The host logs each call as a name, a space and the arguments. Anchoring the name at the
    // start and requiring the space keeps one gesture from matching another whose name merely
    // contains it.
    const auto called = [&](const QString& gesture) {
        return host.calls.filter(QRegularExpression("^" + gesture + " "));
    };

    // A click past the end: the text edit's own; nothing is called.
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(300, view->height() - 2));
    EXPECT_TRUE(host.calls.isEmpty());

    // Ctrl-click on a word without a lookup handler: swallowed, the selection stays.
    select(positionOf("beginning"), positionOf("beginning") + 9);
    QTest::mouseClick(target, Qt::LeftButton, Qt::ControlModifier, pointAt(positionOf("created") + 2));
    EXPECT_EQ(view->textCursor().selectedText(), "beginning");
    // With a handler: the word without its punctuation, and its verse.
    host.answered.insert(RailRequest::wordLookup);
    QTest::mouseClick(target, Qt::LeftButton, Qt::ControlModifier, pointAt(positionOf("heaven") + 1));
    EXPECT_EQ(called("lookUpWord"), QStringList{"lookUpWord 1 heaven"});
    // Ctrl-click on punctuation alone: the text edit handles it (the selection goes).
    QTest::mouseClick(target, Qt::LeftButton, Qt::ControlModifier, pointAt(positionOf("light:") + 5));
    EXPECT_EQ(called("lookUpWord").size(), 1);
    EXPECT_FALSE(view->textCursor().hasSelection());

    // A double click on the previous-chapter link navigates once per click.
    doubleClick(target, pointAt(positionOf("Genesis 2") + 2));
    // The press of the double click counts as a click of its own, so the link is followed twice
    // and the second press is not lost.
    EXPECT_EQ(called("stepChapter"), (QStringList{"stepChapter -1", "stepChapter -1"}));
    QTest::mouseClick(target, Qt::LeftButton, {}, pointAt(positionOf("Genesis 4") + 2));
    EXPECT_EQ(host.calls.back(), "stepChapter 1");

    // A verse number without a peek handler falls through to the text edit; with one, it peeks.
    const int numberTwo = positionOf("2And");
    QTest::mouseClick(target, Qt::LeftButton, {}, pointAt(numberTwo));
    EXPECT_FALSE(view->glossPopover() && view->glossPopover()->isShown());
    host.answered.insert(RailRequest::versePeek);
    QTest::mouseClick(target, Qt::LeftButton, {}, pointAt(numberTwo));
    EXPECT_TRUE(called("peek").isEmpty());  // deferred to a later turn
    EXPECT_TRUE(testsupport::waitUntil([&] { return !called("peek").isEmpty(); }));
    EXPECT_EQ(called("peek"), QStringList{"peek 2"});
    EXPECT_EQ(host.lastAnchor.view, view);
    // Blank room beside a line is no verse number: a click there (left of the number, or past the
    // end of a short line) opens nothing, though the nearest character is one.
    const QRectF number = view->firstRectForCharacterRange(numberTwo, 1);
    // The right end of verse 2's full stop; 40 points further on the same line there is nothing
    // but blank room.
    const QRectF lineEnd = view->firstRectForCharacterRange(positionOf("void.") + 4, 1);
    QList<QPoint> blanks{QPoint(int(lineEnd.right()) + 40, int(lineEnd.center().y()))};
    // The point to the left is tried only if there is room for it, at least 6 points between the
    // view's edge and the number.
    if (number.left() >= 6) blanks << QPoint(int(number.left()) - 4, int(number.center().y()));
    for (const QPoint& blank : blanks) {
        QTest::mouseClick(target, Qt::LeftButton, {}, blank);
        // A peek is sent on a later turn of the event loop, so the loop has to run before the
        // count can prove that none was caused. The one peek counted is from the click on the
        // number itself.
        QCoreApplication::processEvents();
        EXPECT_EQ(called("peek").size(), 1) << blank.x() << "," << blank.y();
    }

    // A glossed word opens the gloss popover; one without a Webster entry has no dictionary part.
    QTest::mouseClick(target, Qt::LeftButton, {}, pointAt(positionOf("void") + 1));
    ASSERT_TRUE(view->glossPopover());
    EXPECT_TRUE(view->glossPopover()->isShown());
    QWidget* content = view->glossPopover()->contentWidget();
    EXPECT_EQ(content->findChild<QLabel*>("glossTitle")->text(), "VOID");
    EXPECT_EQ(content->findChild<QLabel*>("glossDefinition")->text(), "empty");
    EXPECT_FALSE(content->findChild<QWidget*>("glossWebster"));
    EXPECT_FALSE(content->findChild<QWidget*>("glossSource"));
    EXPECT_FALSE(content->findChild<QWidget*>("glossDefinitionSource"));
    QTest::mouseClick(target, Qt::LeftButton, {}, pointAt(positionOf("light") + 1));
    // Fetched again, since the popover now shows another word and the earlier pointer need not be
    // its content any more.
    content = view->glossPopover()->contentWidget();
    EXPECT_TRUE(content->findChild<QWidget*>("glossWebster"));
    EXPECT_EQ(content->findChild<QLabel*>("glossSource")->text(),
              "Webster\u2019s Revised Unabridged Dictionary (1913)");
    // The short definition says where it comes from.
    EXPECT_EQ(content->findChild<QLabel*>("glossDefinitionSource")->text(),
              "KJV 1611 translators\u2019 margin");
    // The key goes to the text view, not to the popover, so the view itself must see to closing
    // it.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(view->glossPopover()->isShown());

    // A double click on a word: selected as usual, then word study on a later turn.
    host.answered.insert(RailRequest::wordStudy);
    doubleClick(target, pointAt(positionOf("earth") + 1));
    // The study waits for a later turn so that the double click can finish selecting the word
    // first; the selection is checked after the call to show that it is still there.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !called("studyWord").isEmpty(); }));
    EXPECT_EQ(called("studyWord"), QStringList{"studyWord 2 earth"});
    EXPECT_FALSE(host.lastAnchor.rect.isEmpty());
    EXPECT_EQ(view->textCursor().selectedText(), "earth");
}

// --- Context menu ---

TEST_F(RailTextViewTest, ContextMenuOffersVerseItemsFirst) {
    ChapterView::Fields fields = verses(4);
    std::vector<QString> calls;
    ReadingNoteActions actions;
    actions.captureTitle = [](std::int64_t verse) { return QString("New Note on 3:%1").arg(verse); };
    actions.capture = [&](std::int64_t verse, const QString& text) {
        // The brackets make an empty text visible: "capture 2 []" records that the call came
        // without a selection.
        calls.push_back(QString("capture %1 [%2]").arg(verse).arg(text));
    };
    actions.appendTargetTitle = "Wells";
    actions.append = [&](std::int64_t verse, const QString& text) {
        calls.push_back(QString("append %1 [%2]").arg(verse).arg(text));
    };
    actions.captureToday = [&](std::int64_t verse, const QString&) {
        calls.push_back(QString("today %1").arg(verse));
    };
    fields.noteActions = actions;
    host.answered = {RailRequest::crossRefs, RailRequest::commentaryHub, RailRequest::interlinear};
    fields.gestures = &host;
    make(fields);
    auto titles = [](QMenu* menu) {
        QStringList out;
        for (QAction* action : menu->actions()) out << (action->isSeparator() ? "—" : action->text());
        return out;
    };

    // Verse 3 is selected but the menu is opened over verse 1. The selection decides the verse, as
    // the titles and calls below show.
    select(positionOf("Verse 3"), positionOf("Verse 3") + 7);
    std::unique_ptr<QMenu> menu(view->buildContextMenu(pointAt(positionOf("Verse 1"))));
    const QStringList items = titles(menu.get());
    // The first seven entries are the verse's own, with the separator last; at least one standard
    // entry must follow them.
    ASSERT_GE(items.size(), 8);
    EXPECT_EQ(items.mid(0, 7),
              (QStringList{"New Note on 3:3", "Append to \u201CWells\u201D", "Capture to Today\u2019s Note",
                           "View Interlinear", "Cross-References", "All Commentators\u2026", "—"}));
    // Positions in the list above: 1 is the append item and 4 the cross-references. The note
    // action runs at once with the selected text, while the request to the host is put off until
    // the event loop turns.
    menu->actions()[1]->trigger();
    menu->actions()[4]->trigger();
    EXPECT_EQ(calls, std::vector<QString>{"append 3 [Verse 3]"});  // the verse action waits a turn
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_TRUE(testsupport::waitUntil([&] { return !host.calls.isEmpty(); }));
    EXPECT_EQ(host.calls, QStringList{"refs 3"});

    // Nothing selected: the clicked verse; no selection, so no append item.
    select(0, 0);
    fields.noteActions->captureToday = nullptr;
    // The view works with the actions it was given when built, so a change to the fields has to be
    // assigned to it.
    view->noteActions = fields.noteActions;
    host.answered.clear();
    menu.reset(view->buildContextMenu(pointAt(positionOf("Verse 2") + 3)));
    // The append handler and its title are still set, but with nothing selected there is no text
    // to append and the item is left out; with the host answering nothing, its three items go as
    // well.
    EXPECT_EQ(titles(menu.get()).mid(0, 2), (QStringList{"New Note on 3:2", "—"}));
    menu->actions()[0]->trigger();
    EXPECT_EQ(calls.back(), "capture 2 []");

    // Beyond the last character: the last character's verse. In the header: the standard menu.
    menu.reset(view->buildContextMenu(QPoint(300, view->height() - 2)));
    EXPECT_EQ(titles(menu.get()).first(), "New Note on 3:4");
    menu.reset(view->buildContextMenu(pointAt(positionOf("GENESIS"))));
    // The header has no verse, so the menu must hold no verse items and must not open with a
    // separator that divides nothing.
    EXPECT_NE(titles(menu.get()).first(), "—");
    EXPECT_FALSE(titles(menu.get()).join(",").contains("New Note"));
    EXPECT_TRUE(titles(menu.get()).join(",").contains("Copy"));
}

// --- Verse callout ---

TEST_F(RailTextViewTest, CopyWritesAVerseCalloutBesideThePlainText) {
    ChapterView::Fields fields = verses(6);
    host.label = [](const corpus::VerseRef& first, std::int64_t last) {
        return QString("Genesis %1:%2\u2013%3").arg(first.chapter).arg(first.verse).arg(last);
    };
    host.callout = VaultKit::VerseInsertion::callout;
    fields.gestures = &host;
    make(fields);

    // The selection starts after verse 3's number and stops in the middle of verse 5. The first
    // quoted line therefore has no number, the later ones do, and the blank after the last
    // "saying," is trimmed.
    const int from = positionOf("Verse 3"), to = positionOf("Go thy", positionOf("Verse 5"));
    select(from, to);
    std::unique_ptr<QMimeData> data(view->selectionMimeData());
    // Builds the callout directly from the current selection; the same text must also be on the
    // clipboard data under its own type, next to the plain text.
    ASSERT_TRUE(view->writeVerseCallout()) << view->textCursor().selectedText().toStdString();
    ASSERT_TRUE(data->hasFormat(RailTextView::verseCalloutPasteboardType()));
    EXPECT_EQ(QString::fromUtf8(data->data("app.tovramere.verse-callout")),
              "> [!verse] Genesis 3:3\u20135\n"
              "> Verse 3 and the LORD spake, saying, Go thy way.\n"
              "> 4 Verse 4 and the LORD spake, saying, Go thy way.\n"
              "> 5 Verse 5 and the LORD spake, saying,");
    EXPECT_TRUE(data->hasText());

    // Without a reference label: the quoted lines only.
    host.label = nullptr;
    EXPECT_EQ(*view->writeVerseCallout(),
              "> Verse 3 and the LORD spake, saying, Go thy way.\n"
              "> 4 Verse 4 and the LORD spake, saying, Go thy way.\n"
              "> 5 Verse 5 and the LORD spake, saying,");

    // White space alone: no callout, the standard types only.
    const int space = positionOf(" and", from);
    select(space, space + 1);
    data.reset(view->selectionMimeData());
    EXPECT_FALSE(data->hasFormat(RailTextView::verseCalloutPasteboardType()));
    EXPECT_EQ(data->text(), " ");
    select(0, 0);
    // An empty selection gives an empty optional, the same answer as for white space.
    EXPECT_FALSE(view->writeVerseCallout());
}

TEST_F(RailTextViewTest, PlainTextCopyPartsEachVerseNumberFromItsWords) {
    const QString v16 =
        "For God so loved the world, that he gave his only begotten Son, that whosoever believeth in him "
        "should not perish, but have everlasting life.";
    const QString v17 =
        "For God sent not his Son into the world to condemn the world; but that the world through him "
        "might be saved.";
    ChapterView::Fields fields;
    fields.chapter = samples::chapter({narr(16, v16), narr(17, v17)}, "John");
    fields.bodySize = 14;
    host.label = [](const corpus::VerseRef& first, std::int64_t last) {
        return QString("John 3:%1\u2013%2").arg(first.verse).arg(last);
    };
    host.callout = VaultKit::VerseInsertion::callout;
    fields.gestures = &host;
    make(fields);
    // In the document the number and the first word touch, "16For". The selection takes in both
    // numbers and ends after the six characters of "saved.", so the copy itself has to supply the
    // space after each number.
    const int from = positionOf("16For"), to = positionOf("saved.") + 6;
    select(from, to);
    std::unique_ptr<QMimeData> data(view->selectionMimeData());
    // Pasted anywhere, the words say where they come from.
    EXPECT_EQ(data->text(), "16 " + v16 + "\n17 " + v17 + "\n\u2014 John 3:16\u201317");
    // The Markdown form sets each number in bold and parts the verses with a blank line, as a
    // single line break would run them together into one paragraph.
    EXPECT_EQ(QString::fromUtf8(data->data("text/markdown")),
              "**16** " + v16 + "\n\n**17** " + v17 + "\n\n\u2014 John 3:16\u201317");
    EXPECT_EQ(QString::fromUtf8(data->data(RailTextView::verseCalloutPasteboardType())),
              "> [!verse] John 3:16\u201317\n> 16 " + v16 + "\n> 17 " + v17);
    // A selection that ends on a verse number adds nothing after it.
    select(from, from + 2);
    data.reset(view->selectionMimeData());
    EXPECT_EQ(data->text(), "16");
}

TEST_F(RailTextViewTest, MarkdownCopyPartsBoldNumbersFromItalicAndPlainWords) {
    // John 4:10–12 as typeset: an italic attribution after the number, then speech; a plain verse.
    ChapterView::Fields fields;
    fields.chapter =
        samples::chapter({attrib(10, "jesus", "Jesus answered and said unto her,"),
                          speech(10, "jesus", "If thou knewest the gift of God,"),
                          narr(11, "The woman saith unto him, Sir, thou hast nothing to draw with:"),
                          narr(12, "Art thou greater than our father Jacob, which gave us the well?")},
                         "John");
    fields.bodySize = 14;
    host.label = [](const corpus::VerseRef& first, std::int64_t last) {
        return QString("John 4:%1\u2013%2").arg(first.verse).arg(last);
    };
    fields.gestures = &host;
    make(fields);
    // Spans all four paragraphs. Verse 10 fills two of them, the attribution and the speech, and
    // only the first begins with a number.
    select(positionOf("10Jesus"), positionOf("well?") + 5);
    std::unique_ptr<QMimeData> data(view->selectionMimeData());
    const QString markdown = QString::fromUtf8(data->data("text/markdown"));
    // Asks the document itself whether the attribution is set in italics, one character into the
    // word, because the expected Markdown depends on it: stars around the sentence if so, none if
    // not.
    const bool italic = [&] {
        QTextCursor at(view->document());
        at.setPosition(positionOf("Jesus answered") + 1);
        return at.charFormat().fontItalic();
    }();
    EXPECT_TRUE(markdown.startsWith(italic ? "**10** *Jesus answered and said unto her,*"
                                           : "**10** Jesus answered and said unto her,"))
        << markdown.toStdString();
    // Bold and italic marks that touch would make three stars in a row, which Markdown can read in
    // more than one way; the space between number and words has to stay outside both.
    EXPECT_FALSE(markdown.contains("***")) << markdown.toStdString();
    EXPECT_TRUE(markdown.contains("\n\n**12** Art thou greater")) << markdown.toStdString();
    EXPECT_TRUE(markdown.endsWith("\n\n\u2014 John 4:10\u201312")) << markdown.toStdString();
    EXPECT_TRUE(data->text().endsWith("\n\u2014 John 4:10\u201312"));
    // One word goes alone, without a reference: it is pasted into a search field as often as not.
    select(positionOf("Jacob"), positionOf("Jacob") + 5);
    data.reset(view->selectionMimeData());
    EXPECT_EQ(data->text(), "Jacob");
}

TEST_F(RailTextViewTest, TagsTooLongForTheGutterEndInAnEllipsis) {
    ChapterView::Fields fields = verses(2);
    ChapterApparatus apparatus;
    const QString name = "Israel, prophecies concerning the restoration of the kingdom after the captivity";
    // The first name is too long even for several lines of the gutter, and the second is a single
    // long word that follows it as a tag of its own.
    apparatus.marginNotes[1] = MarginNote{{{"a", name}, {"b", "Jerusalemites"}}};
    fields.apparatus = apparatus;
    host.answered = {RailRequest::topicClick};
    fields.gestures = &host;
    make(fields, 700, 400);
    view->buildMarginColumn();
    ASSERT_EQ(view->marginLabelViews().size(), 2);
    auto* tag = qobject_cast<TopicTagButton*>(view->marginLabelViews()[0]);
    ASSERT_TRUE(tag);
    ASSERT_TRUE(tag->wraps());
    // The lines as drawn, after wrapping and shortening; text() still holds the whole name, which
    // is what they are compared with.
    const QStringList lines = tag->shownLines();
    const QFontMetricsF metrics(tag->font());
    ASSERT_GE(lines.size(), 2) << lines.join(" | ").toStdString();
    // All lines together must fit the tag's height, or the last one would be cut through by the
    // frame.
    EXPECT_LE(lines.size() * metrics.lineSpacing(), tag->height());
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
    // Every shown line fits the tag and is whole words of the name (the last up to the ellipsis).
    QString shown;
    for (const QString& line : lines) {
        EXPECT_LE(metrics.horizontalAdvance(line), tag->width()) << line.toStdString();
        shown += (shown.isEmpty() ? "" : " ") + line;
    }
    // Takes off the ellipsis. What is left, trimmed of a blank before it, must be the beginning of
    // the tag's full text, so no word was changed, skipped or cut in the middle of the name.
    shown.chop(1);
    EXPECT_TRUE(tag->text().startsWith(shown.trimmed())) << shown.toStdString();

    // One word wider than the whole box is broken with hyphens and read whole while lines remain,
    // the mark kept with it; never cut by the frame.
    const QString long_ = "JERUSALEMITESANDSAMARITANS";
    // The box is 60 points wide and 400 high, so width is the only limit: lines never run out and
    // the whole word must come through.
    const QStringList word =
        TopicTagButton::fittedLines("\u25B8 " + long_, tag->font(), QSizeF(60, 400), true);
    ASSERT_GE(word.size(), 2);
    EXPECT_TRUE(word.first().startsWith("\u25B8 ")) << word.join(" | ").toStdString();
    QString joined;
    for (const QString& line : word) {
        EXPECT_LE(metrics.horizontalAdvance(line), 60) << line.toStdString();
        // The word has no hyphen of its own, so each one at a line's end was added by the break
        // and is dropped before the pieces are joined and compared.
        joined += line.endsWith(u'-') ? line.chopped(1) : line;
    }
    EXPECT_EQ(joined, "\u25B8 " + long_);
    // A word's own hyphen is where it breaks when the rest then fits.
    const double room = metrics.horizontalAdvance("CONDEMNATION") + 2;
    ASSERT_GT(metrics.horizontalAdvance("\u25B8 SELF-CONDEMNATION"), room);
    EXPECT_EQ(TopicTagButton::fittedLines("\u25B8 SELF-CONDEMNATION", tag->font(), QSizeF(room, 400), true),
              (QStringList{"\u25B8 SELF-", "CONDEMNATION"}));
    // A break leaves at least three letters for the line below.
    const double narrow = metrics.horizontalAdvance("CONDEMNATIO-") + 1;
    const QStringList broken =
        TopicTagButton::fittedLines("CONDEMNATION", tag->font(), QSizeF(narrow, 400), true);
    ASSERT_EQ(broken.size(), 2);
    EXPECT_GE(broken[1].size(), 3) << broken.join(" | ").toStdString();
    // Out of lines, the last one kept ends in the ellipsis.
    const QStringList cut = TopicTagButton::fittedLines("\u25B8 " + long_, tag->font(),
                                                        QSizeF(60, 2 * metrics.lineSpacing()), true);
    // The same word at the same width, now with a height of two lines only. The first line still
    // breaks with a hyphen, and the ellipsis must fit within the 60 points together with the
    // letters before it.
    ASSERT_EQ(cut.size(), 2);
    EXPECT_TRUE(cut[0].endsWith(u'-'));
    EXPECT_TRUE(cut[1].endsWith(QChar(0x2026)));
    EXPECT_LE(metrics.horizontalAdvance(cut[1]), 60);
    // What fits is shown whole.
    EXPECT_EQ(TopicTagButton::fittedLines("\u25B8 WELLS", tag->font(), QSizeF(200, 20), false),
              QStringList{"\u25B8 WELLS"});
}
