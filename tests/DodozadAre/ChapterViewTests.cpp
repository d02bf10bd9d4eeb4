// The reading text view's column, focusing and visible-verse reports, and the two chapter views
// around it, on the offscreen platform with shortened intervals.
#include "ChapterSamples.h"
#include "DodozadAre/ChapterView.h"
#include "DodozadAre/FixedChapterView.h"
#include "DodozadAre/Fonts.h"
#include "DodozadAre/RailTextView.h"
#include "corpus/VerseID.h"
#include "support/RecordingGestures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QVBoxLayout>
#include <memory>

using namespace DodozadAre;
using corpus::VerseID::make;

namespace {

// All waits in these tests are worked out from these fields, such as 10 * focusRetryMs or 2 *
// scrollDebounceMs, so a changed interval carries its waits along with it.
constexpr ReadingTiming kFast{5, 30, 40};

// Genesis 3 with forty verses of two or three lines each: long enough to scroll.
dialogue_format::Chapter longChapter(std::int64_t chapterNumber = 3, const QString& book = "Genesis") {
    // Verses run from 1 to 40 without gaps. Tests lean on that: verse 41 and verse 77 must be
    // absent, and verse 30 must lie far enough down to need scrolling.
    QList<dialogue_format::Block> blocks;
    for (int v = 1; v <= 40; ++v)
        blocks.append(samples::narr(v, QString("Verse %1: And the LORD God said unto the woman, What is this "
                                               "that thou hast done? And the woman said, The serpent "
                                               "beguiled me, and I did eat.")
                                           .arg(v)));
    auto chapter = samples::chapter(blocks, book);
    // samples::chapter has set the number to 3 and the display header to match. Only the number is
    // replaced here, so chapters 3 and 4 show the same words and header and differ by number
    // alone.
    chapter.chapter = chapterNumber;
    return chapter;
}

// Members are destroyed in reverse order, so the window goes first and takes its child views with
// it while the host those views point to is still alive. Keep the host declared above the window.
class ReadingViewTest : public ::testing::Test {
protected:
    // Registered once for the suite, before a view is built, because line breaks, verse positions
    // and text heights all depend on the font in use.
    static void SetUpTestSuite() { Fonts::registerBundledFonts(testsupport::resourcesDir()); }
    testsupport::TempHome home;
    // The host the tests give their views; it outlives them.
    testsupport::RecordingGestures host{RailTextView::Request::topVisibleVerse};
    QWidget window;

    // The fields are taken by value, so a test keeps its own copy, edits it and hands it to
    // updateFields later. The window owns the view. Waiting for exposure and then draining the
    // event queue lets the pending layout run before the test reads rectangles or the scroll bar's
    // range.
    ChapterView* show(ChapterView::Fields fields, QSize size = {600, 400}) {
        auto* view = new ChapterView(std::move(fields), kFast, &window);
        view->resize(size);
        window.resize(size);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        return view;
    }
    static int scrollY(ChapterView* view) { return view->verticalScrollBar()->value(); }
};

}  // namespace

// --- Column geometry ---

struct GeometryCase {
    // The first three fields are the input: the view's width, the column width asked for, and
    // whether the view has a margin note and sits in a scroll area. The last two are the expected
    // text width and left inset.
    int width;
    double measure;
    bool marginNotesInScrollArea;
    double column;
    double inset;
};
// GoogleTest finds this overload by argument lookup and prints a failing parameter with it;
// otherwise the struct would appear as raw bytes.
void PrintTo(const GeometryCase& c, std::ostream* os) {
    *os << "width " << c.width << ", measure " << c.measure
        << (c.marginNotesInScrollArea ? ", margin notes" : "");
}
// A parameter's test name may hold only letters, digits and underscores and must be unique in the
// suite, so the measure is cut to an int: {600, 476, true} becomes
// "width600_measure476_marginNotes". Two cases that differ only in the fraction of the measure
// would collide.
std::string geometryName(const ::testing::TestParamInfo<GeometryCase>& info) {
    return "width" + std::to_string(info.param.width) + "_measure" + std::to_string(int(info.param.measure)) +
           (info.param.marginNotesInScrollArea ? "_marginNotes" : "");
}

class RailTextViewGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(RailTextViewGeometry, ColumnAndInsets) {
    const GeometryCase c = GetParam();
    QScrollArea area;
    auto* view = new RailTextView;
    view->measure = c.measure;
    // Both conditions are set together: the note makes the column leave room for the margin, and
    // the scroll area becomes the view's owner.
    if (c.marginNotesInScrollArea) {
        view->marginNotes.insert(1, MarginNote{{{"t1", "Faith"}}});
        area.setWidget(view);
    }
    // The size is set after setWidget and the layout is then asked for directly, since nothing
    // here is shown and no event loop runs to do it.
    view->resize(c.width, 300);
    view->layoutMeasure();
    EXPECT_NEAR(view->textContainerWidth(), c.column, 1e-9);
    EXPECT_NEAR(view->textContainerInset().x(), c.inset, 1e-9);
    EXPECT_EQ(view->textContainerInset().y(), 48);
    // The scroll area deletes its widget when it goes out of scope, so only the view left without
    // an owner is deleted by hand.
    if (!c.marginNotesInScrollArea) delete view;
}

// Where the column is centred the inset is half the remainder: (600 − 476) / 2 = 62. With a note
// at width 600 the column shrinks to 0.82 × 476 = 390.32, and the inset grows to 104.84; at 1000
// there is room enough and the full 476 stays. Width 300 leaves 252 between two insets of 24, cut
// to 240, a multiple of 16. Width 120 meets both floors: column 100, inset 24, together wider than
// the view.
INSTANTIATE_TEST_SUITE_P(Cases, RailTextViewGeometry,
                         ::testing::Values(GeometryCase{600, 476, false, 476, 62},
                                           GeometryCase{600, 476, true, 390.32, 104.84},
                                           GeometryCase{300, 476, false, 240, 30},
                                           GeometryCase{120, 476, false, 100, 24},
                                           GeometryCase{1000, 476, true, 476, 262}),
                         geometryName);

TEST(RailTextViewLayout, FittedMeasureAndSmallChangesLeaveTheColumnAlone) {
    EXPECT_EQ(RailTextView::fittedMeasure(600, 476), 476);
    EXPECT_EQ(RailTextView::fittedMeasure(524, 476), 476);  // exactly fits beside two insets
    // 523 less two insets of 24 is 475, and 464 is 29 × 16, the largest multiple of 16 within it.
    // The wanted 476 is no such multiple, but is kept as it is whenever it fits.
    EXPECT_EQ(RailTextView::fittedMeasure(523, 476), 464);  // one point short: a 16-point step down
    EXPECT_EQ(RailTextView::fittedMeasure(100, 476), 100);  // never below 100

    RailTextView view;
    view.resize(800, 300);
    view.layoutMeasure();
    // Checks the starting point, the measure a new view has by itself; the two steps below mean
    // nothing unless the column begins at 476.
    ASSERT_EQ(view.textContainerWidth(), 476);
    // The change is compared with the width already laid out: 0.4 is ignored, while 477 is a whole
    // point away from 476 and takes effect.
    view.measure = 476.4;
    view.layoutMeasure();
    EXPECT_EQ(view.textContainerWidth(), 476);  // under half a point: left alone
    view.measure = 477;
    view.layoutMeasure();
    EXPECT_EQ(view.textContainerWidth(), 477);
}

TEST_F(ReadingViewTest, ColumnIsLaidOutAtTheInsets) {
    ChapterView::Fields fields;
    fields.chapter = longChapter();
    ChapterView* view = show(fields);
    RailTextView* text = view->textView();
    EXPECT_EQ(text->width(), view->viewport()->width());
    EXPECT_GT(text->height(), view->viewport()->height());  // as tall as its text
    const double column = text->textContainerWidth();
    // Blocks 0 and 1 are the chapter's header paragraphs, so number 2 is the first verse, the same
    // count that samples::summaries skips.
    const QTextBlock first = text->document()->findBlockByNumber(2);
    const QRectF rect = text->document()->documentLayout()->blockBoundingRect(first);
    // The block's rectangle is in document coordinates, so the inset is part of the document's own
    // layout and not an offset of the widget around it. One point of slack covers rounding.
    EXPECT_NEAR(rect.left(), text->textContainerInset().x(), 1);
    EXPECT_LE(rect.width(), column + 1);
    // 48 is the top inset; the first verse must start below it because the header comes in
    // between. A verse the chapter lacks gives an empty optional, so callers must test before
    // dereferencing.
    EXPECT_GT(*text->rectForVerse(1), 48);
    EXPECT_FALSE(text->rectForVerse(41));
    EXPECT_LT(*text->rectForVerse(1), *text->rectForVerse(2));
}

// --- Keys ---

TEST_F(ReadingViewTest, ContentKeyParts) {
    // The key's readable parts, before the fingerprint of the words.
    const auto parts = [](const QString& key) { return key.section(QStringLiteral("|c"), 0, 0); };
    auto chapter = samples::chapter({samples::narr(1, "a"), samples::narr(2, "b")});
    // The parts are book.chapter@size, # with the dotted verses, / with the block count and first
    // block's kind, then two settings. Without note actions nothing follows the #, while actions
    // with no dots give "[]", so the two states have different keys.
    EXPECT_EQ(parts(ChapterView::contentKey(chapter, 14, std::nullopt)),
              "Genesis.3@14.0#/2.narr|rltrue|fGeorgia");
    ReadingNoteActions actions;
    // Given out of order and expected as [3, 16]: equal sets of dots must give equal keys, or the
    // text would be rebuilt for nothing.
    actions.dotVerses = {16, 3};
    EXPECT_EQ(parts(ChapterView::contentKey(chapter, 15.5, actions)),
              "Genesis.3@15.5#[3, 16]/2.narr|rltrue|fGeorgia");
    actions.dotVerses = {};
    // With no blocks there is no first kind to name; the count is 0 and the kind stays empty after
    // the dot.
    chapter.blocks.clear();
    EXPECT_EQ(parts(ChapterView::contentKey(chapter, 14, actions)), "Genesis.3@14.0#[]/0.|rltrue|fGeorgia");
    // Verse and nonce are joined, so the same verse with another nonce is a new key and can be
    // focused a second time.
    EXPECT_EQ(ChapterView::focusKey(43003016, "n1"), "43003016#n1");
    EXPECT_EQ(ChapterView::shortestDecimal(0.1), "0.1");
}

// The two reading styles of one chapter can agree in name, block count and first kind; the key must
// still tell them apart, or switching the style shows the old text until the next chapter.
TEST_F(ReadingViewTest, ContentKeyTellsTextsOfOneShapeApart) {
    using dialogue_format::Block;
    // Hides the VerseID make of the using declaration above. The chapters built here share the
    // book, the number, the first block and the block count, so only the second block can tell
    // their keys apart.
    const auto make = [](const QList<Block>& rest) {
        QList<Block> blocks{samples::narr(1, "The song of songs, which is Solomon's.")};
        blocks += rest;
        return samples::chapter(blocks, "Song of Solomon");
    };
    Block voiced = samples::poetry(2, {{"Let him kiss me", 0}});
    voiced.voice = "bride";
    Block addressed = voiced;
    addressed.to = "beloved";
    Block indented = samples::poetry(2, {{"Let him kiss me", 1}});
    const auto base = make({samples::poetry(2, {{"Let him kiss me", 0}})});
    struct Case {
        const char* what;
        dialogue_format::Chapter chapter;
    } cases[] = {
        {"plain verse text", make({samples::narr(2, "Let him kiss me")})},
        {"a speaker's label", make({voiced})},
        {"an addressee", make({addressed})},
        {"an indented line", make({indented})},
        {"other words", make({samples::poetry(2, {{"Let him kiss me with", 0}})})},
    };
    const QString baseKey = ChapterView::contentKey(base, 14, std::nullopt);
    for (const Case& c : cases)
        EXPECT_NE(ChapterView::contentKey(c.chapter, 14, std::nullopt), baseKey) << c.what;
    // The same chapter built afresh must give the same key: the key follows the content, not the
    // object it was made from.
    EXPECT_EQ(ChapterView::contentKey(make({samples::poetry(2, {{"Let him kiss me", 0}})}), 14, std::nullopt),
              baseKey);

    // Shown: the other style's text replaces the old one at once.
    ChapterView::Fields fields;
    fields.chapter = base;
    ChapterView* view = show(fields);
    // Makes sure the label is not there beforehand, so that finding it after the update proves the
    // text was replaced.
    ASSERT_FALSE(view->textView()->document()->toPlainText().contains("[BRIDE]"));
    // Picks the "a speaker's label" case by position, so the order of the table above matters: its
    // voice "bride" is what shows as [BRIDE].
    fields.chapter = cases[1].chapter;
    view->updateFields(fields);
    EXPECT_TRUE(view->textView()->document()->toPlainText().contains("[BRIDE]"))
        << view->textView()->document()->toPlainText().toStdString();
}

TEST(ChapterContent, FocusComparesBookAndChapter) {
    struct Case {
        std::int64_t id;
        std::int64_t book;
        std::int64_t chapter;
        bool inChapter;
    } cases[] = {
        {make(43, 3, 16), 43, 3, true},  {make(1, 3, 16), 43, 3, false},
        {make(43, 4, 16), 43, 3, false}, {make(43, 3, 0), 43, 3, true},
        {make(62, 3, 1), 62, 3, true},   {make(5, 3, 1), 0, 3, true},  // no book: chapter only
        {make(5, 4, 1), 0, 3, false},
    };
    // The book counts only when bookNum is not 0, and the verse does not count at all: 43 3:0 is
    // held by chapter 3 of book 43, though no verse has that number.
    for (const Case& c : cases) {
        ChapterContent content;
        content.bookNum = c.book;
        content.chapter.chapter = c.chapter;
        EXPECT_EQ(content.holdsVerse(c.id), c.inChapter) << c.id << " " << c.book;
    }
}

// --- Focusing ---

TEST_F(ReadingViewTest, FocusingAnUnknownVerseSpendsItsAttemptsAndNeverScrolls) {
    ChapterView::Fields fields;
    fields.chapter = longChapter();
    ChapterView* view = show(fields);
    QSignalSpy steps(view->textView(), &RailTextView::focusStepped);
    ChapterView::focusVerse(view->textView(), 77);
    // Twenty steps are the whole allowance. Running the timers that fall due in ten further retry
    // intervals then shows that no twenty-first step follows; the second signal argument has
    // counted down to 0.
    ASSERT_TRUE(testsupport::waitUntil([&] { return steps.size() >= 20; }));
    ASSERT_TRUE(testsupport::runTimersDueWithin(10 * kFast.focusRetryMs));
    EXPECT_EQ(steps.size(), 20);
    EXPECT_EQ(steps.last().at(1).toInt(), 0);
    EXPECT_EQ(scrollY(view), 0);
}

TEST_F(ReadingViewTest, AVerseAlreadyInPlaceIsCheckedFourMoreTimes) {
    ChapterView::Fields fields;
    fields.chapter = longChapter();
    ChapterView* view = show(fields);
    QSignalSpy steps(view->textView(), &RailTextView::focusStepped);
    ChapterView::focusVerse(view->textView(), 1);
    // Verse 1 is already in view at offset 0, so the run stops after four steps instead of using
    // up all twenty, and the view must not move on the way.
    ASSERT_TRUE(testsupport::waitUntil([&] { return steps.size() >= 4; }));
    ASSERT_TRUE(testsupport::runTimersDueWithin(10 * kFast.focusRetryMs));
    EXPECT_EQ(steps.size(), 4);
    EXPECT_EQ(scrollY(view), 0);
}

TEST_F(ReadingViewTest, FocusKeyFocusesOnceAndANewNonceAgain) {
    ChapterView::Fields fields;
    fields.chapter = longChapter();
    fields.bookNum = 1;
    fields.focusVerseID = make(1, 3, 30);
    ChapterView* view = show(fields);
    RailTextView* text = view->textView();
    QSignalSpy steps(text, &RailTextView::focusStepped);
    // The run ends once the verse has been seen in place four times.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !steps.isEmpty() && steps.last().at(2).toInt() > 3; }));
    EXPECT_TRUE(text->isVerseVisible(30, false));
    // A focused verse comes to rest 16 points below the top edge, not flush with it. Offsets are
    // whole numbers and verse positions are not, hence the tolerance of 1.
    EXPECT_NEAR(scrollY(view), *text->rectForVerse(30) - 16, 1);

    // Stands for the reader scrolling away. An update that brings the same verse and nonce must
    // not pull the view back; the wait gives a wrongly started run time to show itself.
    view->verticalScrollBar()->setValue(0);
    view->updateFields(fields);  // same verse, same nonce
    ASSERT_TRUE(testsupport::runTimersDueWithin(10 * kFast.focusRetryMs));
    EXPECT_EQ(scrollY(view), 0);

    fields.focusNonce = "again";
    view->updateFields(fields);
    EXPECT_TRUE(testsupport::waitUntil([&] { return text->isVerseVisible(30, false) && scrollY(view) > 0; }));
}

TEST_F(ReadingViewTest, AFocusVerseOfAnotherBookWithTheSameChapterNumberIsNotFocused) {
    ChapterView::Fields fields;
    fields.chapter = longChapter();
    fields.bookNum = 1;
    ChapterView* view = show(fields);
    fields.focusVerseID = make(2, 3, 30);  // Exodus 3:30
    view->updateFields(fields);
    ASSERT_TRUE(testsupport::runTimersDueWithin(10 * kFast.focusRetryMs));
    EXPECT_EQ(scrollY(view), 0);
    // The counterpart with the right book: it shows that the zero above came from the book
    // comparison and not from focusing being idle in this set-up.
    fields.focusVerseID = make(1, 3, 30);
    view->updateFields(fields);
    EXPECT_TRUE(testsupport::waitUntil([&] { return scrollY(view) > 0; }));
}

TEST_F(ReadingViewTest, FixedViewFocusesByMovingTheOuterScrollArea) {
    QScrollArea outer(&window);
    auto* stack = new QWidget;
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    FixedChapterView::Fields first;
    first.chapter = longChapter(3);
    first.bookNum = 1;
    FixedChapterView::Fields second;
    second.chapter = longChapter(4);
    second.bookNum = 1;
    second.gestures = &host;
    auto* firstView = new FixedChapterView(first, kFast);
    auto* secondView = new FixedChapterView(second, kFast);
    layout->addWidget(firstView);
    layout->addWidget(secondView);
    outer.setWidget(stack);
    // The stack follows the viewport's width and keeps its own height, so the two chapters lie one
    // below the other and only the outer area scrolls.
    outer.setWidgetResizable(true);
    outer.resize(600, 400);
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    // The first chapter must be taller than the 400-point window, so that the second starts out of
    // sight and reaching its verse 10 really needs a scroll.
    ASSERT_GT(firstView->height(), 400);

    second.focusVerseID = make(1, 4, 10);
    secondView->updateFields(second);
    RailTextView* text = secondView->textView();
    ASSERT_TRUE(testsupport::waitUntil([&] { return text->isVerseVisible(10, true); }));
    // The verse's position is relative to its own view, so the view's place in the stack is added,
    // and then the usual 16 points are taken off.
    const int expected = int(secondView->y() + *text->rectForVerse(10) - 16);
    EXPECT_NEAR(outer.verticalScrollBar()->value(), expected, 1);
    // The second chapter spans the top now: it reports its verse there, the first none.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !host.tops.empty(); }));
    EXPECT_EQ(host.tops.back(), (corpus::VerseRef{1, 4, 10}));
}

// --- Rebuilding ---

TEST_F(ReadingViewTest, UnchangedContentKeyDoesNotRebuild) {
    ChapterView::Fields fields;
    fields.chapter = longChapter();
    ChapterView* view = show(fields);
    // QTextDocument emits contentsChange for changes of text and of formatting, so a count of 0
    // means that the document was not touched at all.
    QSignalSpy rebuilt(view->textView()->document(), &QTextDocument::contentsChange);

    // Neither the glosses nor the link label is part of the content key, so the update may take
    // them in but must leave the document alone.
    fields.apparatus = ChapterApparatus{};
    fields.apparatus->glossesByVerse[1] = {{"serpent", "snake", "", ""}};
    fields.previousLabel = "Genesis 2";
    view->updateFields(fields);
    EXPECT_EQ(rebuilt.size(), 0);

    view->verticalScrollBar()->setValue(300);
    fields.bodySize = 16;
    view->updateFields(fields);
    EXPECT_GT(rebuilt.size(), 0);
    // The measure is 34 times the body size: 544 at size 16, as 476 is at size 14.
    EXPECT_EQ(view->textView()->measure, 34 * 16);
    EXPECT_EQ(scrollY(view), 300);  // same chapter: no jump to the top

    // Chapter 4 has the same words as chapter 3, so the changed number alone must cause the
    // rebuild and the return to the top.
    fields.chapter = longChapter(4);
    view->updateFields(fields);
    EXPECT_EQ(scrollY(view), 0);
}

TEST_F(ReadingViewTest, SavedScrollOffsetIsRestoredOnceMade) {
    ChapterView::Fields fields;
    fields.chapter = longChapter();
    fields.savedScrollOffset = 250;
    ChapterView* view = show(fields);
    // Waited for and not read at once, because the offset can only be reached when the laid-out
    // text has made the scroll range long enough.
    EXPECT_TRUE(testsupport::waitUntil([&] { return scrollY(view) == 250; }));
}

TEST_F(ReadingViewTest, SavedScrollOffsetBeyondIntScrollsToTheEnd) {
    // 2^32 + 100: its low 32 bits would read as 100.
    ChapterView::Fields fields;
    fields.chapter = longChapter();
    fields.savedScrollOffset = 4294967396.0;
    ChapterView* view = show(fields);
    const int end = view->verticalScrollBar()->maximum();
    // The range must be longer than 100, or the end could not be told from the offset that the low
    // 32 bits would give.
    ASSERT_GT(end, 100);
    EXPECT_TRUE(testsupport::waitUntil([&] { return scrollY(view) == end; }));
}

// --- Reports ---

TEST_F(ReadingViewTest, ScrollingReportsTheSettledOffsetOnce) {
    std::vector<double> offsets;
    ChapterView::Fields fields;
    fields.chapter = longChapter();
    fields.onScrollChange = [&](double y) { offsets.push_back(y); };
    ChapterView* view = show(fields);
    // The three moves follow each other without the event loop running in between, so they fall
    // within one debounce interval and only the last, 300, may be reported. The extra wait of two
    // intervals would reveal a second report.
    for (int y : {100, 200, 300}) view->verticalScrollBar()->setValue(y);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !offsets.empty(); }));
    ASSERT_TRUE(testsupport::runTimersDueWithin(2 * kFast.scrollDebounceMs));
    EXPECT_EQ(offsets, std::vector<double>{300});
}

TEST_F(ReadingViewTest, TopVisibleVerseIsReportedAfterStillness) {
    // The verse numbers of the reports.
    const auto verses = [&] {
        std::vector<std::int64_t> numbers;
        for (const corpus::VerseRef& top : host.tops) numbers.push_back(top.verse);
        return numbers;
    };
    ChapterView::Fields fields;
    fields.chapter = longChapter();
    fields.gestures = &host;
    ChapterView* view = show(fields);
    RailTextView* text = view->textView();

    // Cutting to an int puts the viewport's top at or just above verse 12, yet 12 is the verse
    // expected: a sliver of verse 11 must not count. The two earlier stops are passed without
    // stillness and go unreported.
    const int verse12 = int(*text->rectForVerse(12));
    for (int y : {40, 200, verse12}) view->verticalScrollBar()->setValue(y);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !host.tops.empty(); }));
    ASSERT_TRUE(testsupport::runTimersDueWithin(2 * kFast.visibleVerseMs));
    EXPECT_EQ(verses(), std::vector<std::int64_t>{12});

    // The header is above every verse: the first verse after it is reported.
    host.tops.clear();
    view->verticalScrollBar()->setValue(0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !host.tops.empty(); }));
    EXPECT_EQ(verses().front(), 1);
    EXPECT_EQ(text->verseAtY(0), 1);
    // Above the text the nearest verse below answers, but beyond the end there is none, and the
    // result is empty.
    EXPECT_FALSE(text->verseAtY(text->height() + 500));
}

TEST_F(ReadingViewTest, FixedViewHeightForNoWidthAndItsCache) {
    FixedChapterView::Fields fields;
    fields.chapter = longChapter();
    FixedChapterView view(fields, kFast);
    const auto size = view.sizeThatFits(std::nullopt);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width(), 572);
    EXPECT_GT(size->height(), 400);
    const int layouts = view.heightLayouts();
    // An infinite width is treated like a missing one, so it finds the height already stored and
    // the layout count stays the same.
    EXPECT_EQ(view.sizeThatFits(std::numeric_limits<double>::infinity())->height(), size->height());
    EXPECT_EQ(view.heightLayouts(), layouts);                     // answered from the cache
    EXPECT_GT(view.sizeThatFits(300)->height(), size->height());  // narrower column, taller text
}

// A row's hint is its height at its column's width: the layout holds a fixed row to its hint, and a
// hint taken at the stand-in width cut a narrow column's rows to the height of their wider text.
TEST_F(ReadingViewTest, FixedViewHintIsItsHeightAtTheColumnsWidth) {
    FixedChapterView::Fields fields;
    fields.chapter = longChapter();
    FixedChapterView alone(fields, kFast);
    const double hintHeight = alone.sizeThatFits(std::nullopt)->height();

    for (const int columnWidth : {900, 400}) {
        // As at start-up: the column has its width, the stack it holds not yet.
        QWidget window;
        auto* column = new QScrollArea(&window);
        column->setWidgetResizable(true);
        auto* stack = new QWidget;
        auto* rows = new QVBoxLayout(stack);
        // The stack is put into the scroll area before the row is made, so the row can find the
        // column's width through its parents while it is being built. The viewport is sized
        // directly because the window is not shown.
        column->setWidget(stack);
        column->viewport()->resize(columnWidth, 700);
        auto* row = new FixedChapterView(fields, kFast, stack);
        rows->addWidget(row);
        // Built before the stack has a width, the text is not laid out at the stand-in one.
        EXPECT_TRUE(row->textView()->document()->pageSize().isNull()) << columnWidth;
        const auto size = row->sizeThatFits(std::nullopt);
        ASSERT_TRUE(size) << columnWidth;
        EXPECT_EQ(size->width(), columnWidth);
        // Laid out once, at the width it is shown at.
        EXPECT_EQ(row->textView()->lineWrapColumnOrWidth(), columnWidth);
        // heightForWidth answers in whole points and must round up; rounded down, the last line
        // would lose a part of its height.
        EXPECT_EQ(row->heightForWidth(columnWidth), int(std::ceil(size->height()))) << columnWidth;
        if (columnWidth == 900)
            EXPECT_EQ(size->height(), hintHeight);  // wide enough for the whole measure
        else
            EXPECT_GT(size->height(), hintHeight + 100);  // a narrower column wraps into more lines
    }
}

// --- Keyboard and caret ---

TEST_F(ReadingViewTest, KeysScrollTheChapterAsInAnyReader) {
    ChapterView::Fields fields;
    fields.chapter = longChapter();
    ChapterView* view = show(fields);
    // Keyboard focus goes to a widget only in the active window, so activation is awaited before
    // setFocus.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    RailTextView* text = view->textView();
    text->setFocus();
    const int page = view->viewport()->height();
    QTest::keyClick(text, Qt::Key_PageDown);
    const int afterPage = scrollY(view);
    EXPECT_GT(afterPage, page / 2);
    EXPECT_LT(afterPage, page);  // a line of the last page stays in view
    QTest::keyClick(text, Qt::Key_Down);
    EXPECT_GT(scrollY(view), afterPage);
    // Up must undo Down exactly, and Shift+Space must undo Space, so each pair moves by the same
    // amount in both directions.
    QTest::keyClick(text, Qt::Key_Up);
    EXPECT_EQ(scrollY(view), afterPage);
    QTest::keyClick(text, Qt::Key_Space);
    EXPECT_GT(scrollY(view), afterPage);
    QTest::keyClick(text, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(scrollY(view), afterPage);
    QTest::keyClick(text, Qt::Key_End);
    EXPECT_EQ(scrollY(view), view->verticalScrollBar()->maximum());
    QTest::keyClick(text, Qt::Key_PageUp);
    EXPECT_LT(scrollY(view), view->verticalScrollBar()->maximum());
    QTest::keyClick(text, Qt::Key_Home);
    EXPECT_EQ(scrollY(view), 0);
    // Copying still answers its shortcut.
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(text->textCursor().hasSelection());
}

TEST_F(ReadingViewTest, AClickLeavesNoCaretAndTabShowsTheFocus) {
    ChapterView::Fields fields;
    fields.chapter = longChapter();
    ChapterView* view = show(fields);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    RailTextView* text = view->textView();
    const int position = int(text->document()->toPlainText().indexOf("woman"));
    QTextCursor at(text->document());
    at.setPosition(position);
    // The place where a caret would stand, widened by 3 points at the sides and 2 above and below,
    // so that a caret one character off or a mark around it would also change the picture.
    const QRect caret = text->cursorRect(at).adjusted(-3, -2, 3, 2);
    const QImage before = text->viewport()->grab(caret).toImage();
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, caret.center());
    ASSERT_TRUE(text->hasFocus());
    // Repaints caused by the click are let through before the second picture is taken; it must
    // equal the first.
    QCoreApplication::processEvents();
    // The click put the insertion point there; a read-only text draws nothing for it.
    EXPECT_NEAR(text->textCursor().position(), position, 1);
    EXPECT_EQ(text->viewport()->grab(caret).toImage(), before);
    EXPECT_FALSE(text->focusRingShown());

    // Focus reached from the keyboard is drawn.
    text->clearFocus();
    // The focus is dropped first because setFocus on a widget that already has it sends no focus
    // event, and the reason, Tab, would not arrive.
    text->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(text->focusRingShown());
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, caret.center());
    EXPECT_FALSE(text->focusRingShown());
}
