// The continuous column on the real scripture database, offscreen at 900×700: growth down and up
// across books, the reader following without history, and the text kept still under a prepend.
#include "app/scripture/ContinuousReadingView.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "support/RecordingGestures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <cmath>
#include <memory>

using app::ContinuousReadingView;
using Ref = ContinuousReadingView::ChapterRef;

namespace {

struct ContinuousTest : ::testing::Test {
    testsupport::TempHome home;
    std::unique_ptr<platform::Settings> settings;
    std::unique_ptr<desk::ReaderModel> reader;
    std::unique_ptr<desk::StoreRegistry> stores;
    std::unique_ptr<desk::LayoutController> controller;
    std::unique_ptr<ContinuousReadingView> column;
    // What the rows are given; a test changes them and refreshes the rows.
    desk::ReaderModel::TextStyle style = desk::ReaderModel::TextStyle::traditional;
    double bodySize = 14;

    void SetUp() override {
        const QString kjv = testsupport::resourcesDir() + "/kjv_core.sqlite";
        TOVRAMERE_REQUIRE_RESOURCE(kjv);
        platform::Resources::setFolderOverride(testsupport::resourcesDir());
        settings = std::make_unique<platform::Settings>(home.settingsFile());
        reader = std::make_unique<desk::ReaderModel>(kjv, testsupport::resourcesDir() + "/Chapters",
                                                     *settings, false);
        stores = std::make_unique<desk::StoreRegistry>(false);
        controller = std::make_unique<desk::LayoutController>(*reader, nullptr, *stores, true);
    }
    void TearDown() override {
        column.reset();
        platform::Resources::setFolderOverride({});
    }

    ContinuousReadingView& open(Ref start) {
        column = std::make_unique<ContinuousReadingView>(
            *controller, start, [this](std::int64_t book, std::int64_t chapter) {
                DodozadAre::FixedChapterView::Fields fields;
                fields.chapter = reader->chapter(book, chapter, style);
                fields.bodySize = bodySize;
                return fields;
            });
        column->resize(900, 700);
        column->show();
        settle();
        return *column;
    }
    static void settle() {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QTest::qWait(5);
        }
    }
    static QList<Ref> refs(std::initializer_list<std::pair<int, int>> list) {
        QList<Ref> out;
        for (const auto& [b, c] : list) out.append({b, c});
        return out;
    }
};

TEST_F(ContinuousTest, GrowsDownwardWithTheReaderFollowingWithoutHistory) {
    ContinuousReadingView& view = open({43, 3});
    EXPECT_EQ(ContinuousReadingView::rowID({43, 3}), "43.3");
    // John 3 appeared and was the last row: John 4 follows below it.
    EXPECT_EQ(view.chapters(), refs({{43, 3}, {43, 4}}));
    EXPECT_EQ(reader->chapterNum(), 3);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    settle();
    EXPECT_EQ(reader->bookNum(), 43);
    EXPECT_GE(reader->chapterNum(), 4);
    EXPECT_TRUE(controller->history().backStack().isEmpty());
    QList<Ref> unique = view.chapters();
    std::sort(unique.begin(), unique.end(), [](const Ref& a, const Ref& b) {
        return ContinuousReadingView::rowID(a) < ContinuousReadingView::rowID(b);
    });
    EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end());
}

// Every row is as wide as the column and as tall as its text there, to the last pixel: John 3 and 4
// end a fraction of a pixel past a whole one, which a row rounded to the nearest pixel cuts off.
TEST_F(ContinuousTest, RowsTakeTheColumnsWidthAndTheirTextsWholeHeight) {
    ContinuousReadingView& view = open({43, 3});
    ASSERT_EQ(view.chapters(), refs({{43, 3}, {43, 4}}));
    for (DodozadAre::FixedChapterView* row : view.rows()) {
        const QString name = row->objectName();
        EXPECT_EQ(row->width(), view.viewport()->width()) << name.toStdString();
        const double text = row->textView()->document()->size().height();
        EXPECT_EQ(row->height(), int(std::ceil(text))) << name.toStdString();
    }
    // The stack holds the rows one under the other, nothing squeezed.
    EXPECT_EQ(view.row({43, 4})->y(), view.row({43, 3})->height());
}

// A row joining the column leaves the rows already there alone: not squeezed into the stack's old
// height for a moment (each squeeze lays the text out again and repaints what the reader sees).
TEST_F(ContinuousTest, InsertingARowNeverResizesTheRowsAlreadyThere) {
    struct ResizeCounter : QObject {
        int resizes = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Resize) ++resizes;
            return false;
        }
    };
    ContinuousReadingView& view = open({43, 3});
    ASSERT_EQ(view.chapters(), refs({{43, 3}, {43, 4}}));
    ResizeCounter john3, john4;
    view.row({43, 3})->installEventFilter(&john3);
    view.row({43, 4})->installEventFilter(&john4);
    view.appendNextChapter();
    settle();
    ASSERT_TRUE(view.chapters().contains(Ref({43, 5})));
    EXPECT_EQ(john3.resizes, 0);
    view.prependPreviousChapter();
    settle();
    ASSERT_EQ(view.chapters().first(), Ref({43, 2}));
    EXPECT_EQ(john3.resizes, 0);
    EXPECT_EQ(john4.resizes, 0);
    EXPECT_EQ(view.row({43, 5})->y(), view.row({43, 4})->y() + view.row({43, 4})->height());
}

// A row added below the reader gets its margin tags as it scrolls into view, not while it is only
// being added to the column.
TEST_F(ContinuousTest, ARowOutOfViewBuildsItsMarginAsItComesIntoView) {
    ContinuousReadingView& view = open({43, 3});
    ASSERT_EQ(view.chapters(), refs({{43, 3}, {43, 4}}));
    DodozadAre::RailTextView* john4 = view.row({43, 4})->textView();
    ASSERT_GT(view.row({43, 4})->y(), view.viewport()->height());
    john4->marginNotes.insert(1, DodozadAre::MarginNote{{{QStringLiteral("t1"), QStringLiteral("Water")}}});
    john4->invalidateMarginCaches();
    john4->scheduleMarginRebuild();
    settle();
    EXPECT_TRUE(john4->marginRebuildPending());
    EXPECT_TRUE(john4->marginLabelViews().isEmpty());
    // The scroll that brings its top in builds it, before anything is painted.
    view.verticalScrollBar()->setValue(view.row({43, 4})->y() - view.viewport()->height() / 2);
    EXPECT_FALSE(john4->marginRebuildPending());
    EXPECT_EQ(john4->marginLabelViews().size(), 1);
}

TEST_F(ContinuousTest, PrependKeepsTheTextStill) {
    ContinuousReadingView& view = open({43, 3});
    QScrollBar* bar = view.verticalScrollBar();
    DodozadAre::RailTextView* john3 = view.row({43, 3})->textView();
    bar->setValue(100);  // within 600 points of the top: John 2 goes above
    settle();
    ASSERT_EQ(view.chapters().first(), Ref({43, 2}));
    EXPECT_FALSE(view.isPrepending());
    // John 3's top stays where the reader saw it: 100 points above the viewport's top.
    const int onScreen = john3->mapTo(view.viewport(), QPoint(0, 0)).y();
    EXPECT_NEAR(onScreen, -100, 1);
}

// Psalm 117 is two verses: once it is inserted above Psalm 118 the restored offset is still within
// the prepend distance, and the scroll that restores it must not insert Psalm 116 as well.
TEST_F(ContinuousTest, ASecondInsertWaitsForTheFirst) {
    ContinuousReadingView& view = open({19, 118});
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(100);
    settle();
    ASSERT_EQ(view.chapters().first(), Ref({19, 117}));
    EXPECT_FALSE(view.chapters().contains(Ref({19, 116})));
    EXPECT_LT(bar->value(), ContinuousReadingView::prependThreshold);
    EXPECT_FALSE(view.isPrepending());
    // The next scroll goes on upward, one chapter.
    bar->setValue(bar->value() - 1);
    settle();
    EXPECT_EQ(view.chapters().first(), Ref({19, 116}));
    EXPECT_FALSE(view.chapters().contains(Ref({19, 115})));
}

TEST_F(ContinuousTest, EndsOfTheCanonAndBookBoundaries) {
    const struct {
        Ref start;
        std::optional<Ref> below;
        std::optional<Ref> above;
    } cases[] = {
        {{1, 1}, Ref{1, 2}, std::nullopt},      // Genesis 1: nothing above
        {{66, 22}, std::nullopt, Ref{66, 21}},  // Revelation 22: nothing below
        {{9, 31}, Ref{10, 1}, Ref{9, 30}},      // 1 Samuel 31 → 2 Samuel 1
        {{10, 1}, Ref{10, 2}, Ref{9, 31}},      // 2 Samuel 1 ← 1 Samuel 31
    };
    for (const auto& c : cases) {
        ContinuousReadingView& view = open(c.start);
        const QString name = ContinuousReadingView::rowID(c.start);
        if (c.below)
            EXPECT_EQ(view.chapters().value(1), *c.below) << name.toStdString();
        else
            EXPECT_EQ(view.chapters().size(), 1) << name.toStdString();
        const qsizetype before = view.chapters().size();
        view.prependPreviousChapter();
        settle();
        if (c.above)
            EXPECT_EQ(view.chapters().first(), *c.above) << name.toStdString();
        else
            EXPECT_EQ(view.chapters().size(), before) << name.toStdString();
    }
}

// With a chapter's heading at the top of the view and only the bottom margin (or a sliver of the
// last line) of the chapter before above it, the chapter read is the new one: the reader and the reported top
// verse say so at once.
TEST_F(ContinuousTest, TheChapterAtTheTopIsTheOneWhoseTextReachesIt) {
    testsupport::RecordingGestures host{DodozadAre::RailTextView::Request::topVisibleVerse};
    QList<corpus::VerseRef>& reported = host.tops;
    desk::ReaderModel* r = reader.get();
    column = std::make_unique<ContinuousReadingView>(
        *controller, Ref{43, 3},
        [r, &host](std::int64_t book, std::int64_t chapter) {
            DodozadAre::FixedChapterView::Fields fields;
            fields.chapter = r->chapter(book, chapter, desk::ReaderModel::TextStyle::traditional);
            fields.bookNum = book;
            fields.bodySize = 14;
            fields.gestures = &host;
            return fields;
        },
        DodozadAre::ReadingTiming{1, 1, 1});
    column->resize(900, 700);
    column->show();
    settle();
    ContinuousReadingView& view = *column;
    ASSERT_TRUE(view.row({43, 4}));
    const int margin = int(view.row({43, 3})->textView()->textContainerInset().y());
    const int john4 = view.row({43, 4})->y();
    const struct {
        int top;
        Ref chapter;
        std::int64_t verse;
    } cases[] = {
        {john4 - margin - 40, {43, 3}, 43003036},  // John 3's last lines still at the top
        {john4 - margin - 6, {43, 4}, 43004001},   // a sliver of its last line, cut by the edge
        {john4 - margin / 2, {43, 4}, 43004001},   // only its bottom margin: John 4's heading is read
        {john4 + 2, {43, 4}, 43004001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.top);
        reported.clear();
        view.verticalScrollBar()->setValue(c.top);
        settle();
        EXPECT_EQ(view.chapterAtTop(), c.chapter);
        EXPECT_EQ(reader->chapterNum(), c.chapter.chapter);
        ASSERT_FALSE(reported.isEmpty());
        EXPECT_EQ(reported.last().id(), c.verse);
    }
    column.reset();  // before its rows' host
}

// The rows laid out at another width (a divider dragged, the window resized) leave the verse read at
// the top of the view where it was, however far the chapters above grew or shrank; each row takes its
// text's whole height there (rows narrower than the text's measure kept their wide height, which cut
// their text off and left the rest of the view blank, and the chapter at the top came out wrong).
TEST_F(ContinuousTest, AResizeKeepsTheVerseAtTheTop) {
    const struct {
        Ref chapter;
        std::int64_t verse;
    } cases[] = {
        {{43, 4}, 20},  // below a chapter above it in the column
        {{24, 17}, 7},  // one line at full width: shorter than the depth of the line read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chapter.chapter);
        Ref first = c.chapter;
        --first.chapter;
        ContinuousReadingView& view = open(first);
        view.appendNextChapter();
        settle();
        DodozadAre::RailTextView* text = view.row(c.chapter)->textView();
        view.verticalScrollBar()->setValue(int(view.row(c.chapter)->y() + *text->rectForVerse(c.verse)));
        settle();
        for (const int width : {320, 160, 1400, 900}) {
            SCOPED_TRACE(width);
            view.resize(width, 700);
            settle();
            const double top = view.row(c.chapter)->y() + *text->rectForVerse(c.verse);
            EXPECT_NEAR(view.verticalScrollBar()->value(), top, 1);
            EXPECT_EQ(view.chapterAtTop(), c.chapter);
            EXPECT_EQ(reader->chapterNum(), c.chapter.chapter);
            for (DodozadAre::FixedChapterView* row : view.rows())
                EXPECT_EQ(row->height(), int(std::ceil(row->textView()->document()->size().height())))
                    << row->objectName().toStdString();
            // What is drawn: text all the way down the view, not a few lines and then paper.
            const QImage shown = view.viewport()->grab().toImage();
            int inkRows = 0;
            for (int y = shown.height() / 2; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (qGray(shown.pixel(x, y)) < 100) {
                        ++inkRows;
                        break;
                    }
            EXPECT_GT(inkRows, shown.height() / 6);
        }
    }
}

// Another reading style or text size lays every row out anew: the verse read at the top stays there.
// (Song of Solomon 1 in dialogue runs much longer than in traditional verses: switching while
// reading its end took the reader into chapter 2.)
TEST_F(ContinuousTest, AStyleOrSizeSwitchKeepsTheVerseAtTheTop) {
    using Style = desk::ReaderModel::TextStyle;
    style = Style::dialogue;
    ContinuousReadingView& view = open({22, 1});
    view.appendNextChapter();
    settle();
    const auto verseTop = [&] {
        DodozadAre::RailTextView* song1 = view.row({22, 1})->textView();
        const auto y = song1->rectForVerse(12);
        return y ? view.row({22, 1})->y() + *y : -1.0;
    };
    view.verticalScrollBar()->setValue(int(verseTop()));
    settle();
    ASSERT_NEAR(view.verticalScrollBar()->value(), verseTop(), 1);
    const struct {
        const char* what;
        Style style;
        double size;
    } steps[] = {
        {"traditional verses", Style::traditional, 14},
        {"larger text", Style::traditional, 22},
        {"dialogue again", Style::dialogue, 22},
        {"smaller text", Style::dialogue, 12},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        style = step.style;
        bodySize = step.size;
        view.refreshRows();
        settle();
        EXPECT_NEAR(view.verticalScrollBar()->value(), verseTop(), 1);
        EXPECT_EQ(view.chapterAtTop(), Ref({22, 1}));
        EXPECT_EQ(reader->chapterNum(), 1);
    }
}

TEST_F(ContinuousTest, ResetsOnlyWhenTheStartLeavesTheFirstChapter) {
    ContinuousReadingView& view = open({43, 3});
    const QList<Ref> grown = view.chapters();
    view.resetToStart({43, 3}, true);  // another verse of John 3
    EXPECT_EQ(view.chapters(), grown);
    view.prependPreviousChapter();
    settle();
    ASSERT_EQ(view.chapters().first(), Ref({43, 2}));
    view.resetToStart({45, 8}, true);  // another chapter: the column starts again there
    settle();
    // Back at the top, the column may grow above Romans 8 at once; Romans 8 stays at the top of the view.
    ASSERT_NE(view.row({45, 8}), nullptr);
    EXPECT_FALSE(view.chapters().contains(Ref({43, 3})));
    EXPECT_NEAR(view.row({45, 8})->mapTo(view.viewport(), QPoint(0, 0)).y(), 0, 1);
}

}  // namespace
