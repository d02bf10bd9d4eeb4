// The verse, cross-references, interlinear and word-study popovers on fixture databases, with
// their presenters' shared popovers.
#include "DodozadAre/ChapterView.h"
#include "DodozadAre/Fonts.h"
#include "app/popovers/CiteMenu.h"
#include "app/popovers/CrossRefsPresenter.h"
#include "app/popovers/InterlinearPresenter.h"
#include "app/popovers/RefPreviewPresenter.h"
#include "app/popovers/VersePopoverContent.h"
#include "app/popovers/WordStudyPresenter.h"
#include "app/scripture/ScripturePopoverPresenter.h"
#include "corpus/StrongsStore.h"
#include "desk/DeskFixture.h"
#include "platform/Popover.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>

using namespace desktest;

namespace {

// The event is delivered before the call returns and passes application-wide event filters on its
// way, so a test can check a popover's state on the very next line. The point (2, 2) is the
// target's own; the global position is worked out from it.
void press(QWidget* target) {
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(target, &event);
}

// A desk over the fixtures (with cross-references) and a shown window to anchor the popovers in.
struct PopoverTest : DeskTest {
    std::unique_ptr<desk::LayoutController> desk;
    std::unique_ptr<QWidget> window;

    void SetUp() override {
        // The database and its rows are written before DeskTest::SetUp and make(true), so whatever
        // those open already finds the references in place.
        testsupport::buildDatabase(resources.path() + "/apparatus.sqlite", "apparatus.sql");
        QStringList rows;  // 45 references of Genesis 1:3, votes 1 … 45
        // IDs pack book, chapter and verse as book × 1000000 + chapter × 1000 + verse: i = 16
        // gives (1001003, 43003016, 16), that is Genesis 1:3 pointing to John 3:16 with 16 votes.
        // Votes rise with the verse number, so an order by votes shows as the verses counted
        // backwards.
        for (int i = 1; i <= 45; ++i) rows << QString("(1001003, %1, %2)").arg(43003000 + i).arg(i);
        testsupport::runSQL(resources.path() + "/apparatus.sqlite",
                            "INSERT INTO xrefs VALUES " + rows.join(",") + ";");
        DeskTest::SetUp();
        // The shared settings now use the file in the fixture's home; the tests below write
        // uiTextScale and bodySize through them. This comes before the desk is made.
        platform::Settings::resetStandard(home.settingsFile());
        desk = make(true);
        // One pane with one scripture tab at John 3:1. popovers() takes the first pane of this
        // layout, so there has to be one.
        desk->replaceLayout(Layout(pane({tab(TabKind::scripture, "43003001")})));
        window = std::make_unique<QWidget>();
        window->resize(500, 400);
        window->show();
        QApplication::setActiveWindow(window.get());
    }
    // The popovers of the desk's scripture tab.
    app::ScripturePopoverPresenter popovers() {
        // Returned by value: each call builds a new presenter that is gone at the end of the
        // calling statement. A popover it opened stays up all the same, because the shared
        // presenters hold it.
        return app::ScripturePopoverPresenter(
            {*desk, desk->layout().panes().first().id, platform::Settings::standard()});
    }
    // A shown text to anchor the popovers in.
    static std::unique_ptr<DodozadAre::RailTextView> shownText() {
        // The caller owns the view and must keep it in a local while it is in use, since anchors
        // take only the bare pointer from get().
        auto view = std::make_unique<DodozadAre::RailTextView>();
        view->resize(400, 300);
        view->show();
        return view;
    }
    void TearDown() override {
        // The presenters are shared and outlive each test, so a popover left open would carry over
        // into the next one. They are hidden while the window and the desk they were shown with
        // still exist.
        for (platform::Popover* p :
             {VersePopoverContent().popover(), app::CrossRefsPresenter::shared().popover(),
              app::InterlinearPresenter::shared().popover(), app::WordStudyPresenter::shared().popover(),
              app::RefPreviewPresenter::shared().popover()})
            p->hide();
        // Work queued by the closing runs here, before the window and then the desk are destroyed.
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(nullptr);
        window.reset();
        desk.reset();
        DeskTest::TearDown();
    }
    // Inside this struct the plain name means this function, not the class, so the class has to be
    // written app::VersePopoverContent.
    static app::VersePopoverContent& VersePopoverContent() { return app::VersePopoverContent::shared(); }
    // The rectangle is in the window's own coordinates. The pointer is valid from SetUp until
    // TearDown resets the window.
    app::PopoverAnchor anchor() const { return {window.get(), QRect(20, 20, 4, 4)}; }
    // Several passes, because handling one event may queue another. The cross-references test
    // needs this before it can see the popover's behavior put back after a preview closes.
    void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
};

// The table covers an ordinary verse and the ways an ID can miss. Verse 0 falls back to verse 1 of
// its chapter, and chapter 51 of Genesis to the last one, 50. With no such book (67, or 0 as in ID
// 1001) there is nowhere to go and the reader stays put.
TEST_F(PopoverTest, VersePopoverTextsNavigationAndOneCloseAction) {
    struct Case {
        std::int64_t id;
        const char* reference;
        bool found;
        std::optional<std::pair<std::int64_t, std::int64_t>> opens;  // chapter and verse in book 1 or 43
    };
    const Case cases[] = {
        {43003016, "John 3:16", true, std::pair<std::int64_t, std::int64_t>{3, 16}},
        {43003000, "John 3:0", false, std::pair<std::int64_t, std::int64_t>{3, 1}},
        {1051001, "Genesis 51:1", false, std::pair<std::int64_t, std::int64_t>{50, 1}},
        {67001001, "? 1:1", false, std::nullopt},
        {1001, "? 1:1", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case starts from book 19, chapter 23, a place none of the cases leads to. A reader
        // that moved can so be told from one that did not, and the last two cases must still find
        // book 19.
        reader->setBookNum(19);
        reader->setChapterNum(23);
        app::VersePopoverContent::present(c.id, *desk, {}, anchor());
        auto* content = VersePopoverContent().content();
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->label(), c.reference);
        EXPECT_EQ(content->text() == app::RefPreviewContent::notFoundText(), !c.found);
        EXPECT_TRUE(VersePopoverContent().popover()->isShown());
        // Open does two things: it closes the popover and moves the reader, also when the verse
        // itself was not found.
        content->openButton()->click();
        EXPECT_FALSE(VersePopoverContent().popover()->isShown());
        if (c.opens) {
            EXPECT_EQ(reader->chapterNum(), c.opens->first);
        } else {
            EXPECT_EQ(reader->bookNum(), 19);
        }
    }

    // Two presentations, one popover: the first close action is dropped, the second runs once.
    int first = 0, second = 0;
    app::VersePopoverContent::present(
        43003016, *desk, [&] { ++first; }, anchor());
    platform::Popover* shown = VersePopoverContent().popover();
    app::VersePopoverContent::present(
        43003017, *desk, [&] { ++second; }, anchor());
    EXPECT_EQ(VersePopoverContent().popover(), shown);
    EXPECT_TRUE(shown->isShown());
    VersePopoverContent().content()->openButton()->click();
    // The click has already closed the popover. Hiding it once more shows that the close action
    // was used up, as the count stays at 1.
    shown->hide();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    // The width is 320 times the larger of the text scale and the body size over 14. Here the
    // scale decides: 320 × 1.25 = 400.
    platform::Settings::standard().setValue("uiTextScale", "large");
    app::VersePopoverContent::present(43003016, *desk, {}, anchor());
    EXPECT_EQ(VersePopoverContent().content()->width(), 400);
    // With the scale back at standard the body size decides alone: 21 / 14 = 1.5, and 320 × 1.5 =
    // 480.
    platform::Settings::standard().setValue("uiTextScale", "standard");
    platform::Settings::standard().setValue("bodySize", 21.0);
    app::VersePopoverContent::present(43003016, *desk, {}, anchor());
    EXPECT_EQ(VersePopoverContent().content()->width(), 480);
}

TEST_F(PopoverTest, InterlinearAndWordStudyOpenTheLexiconAtTheirFirstUse) {
    using Gesture = app::ScripturePopoverPresenter::Gesture;
    // The view is declared first and lives through both popovers, which are anchored to it by a
    // bare pointer.
    const auto view = shownText();
    ASSERT_TRUE(popovers().answers(Gesture::interlinear));
    ASSERT_TRUE(popovers().answers(Gesture::wordStudy));
    // {1, 1, 3} is book, chapter and verse: Genesis 1:3. This presenter is not the one that
    // answered above, so nothing kept in a single presenter can be what makes the popover open.
    popovers().showInterlinear({1, 1, 3}, {QRectF(10, 10, 40, 12), view.get()});
    EXPECT_TRUE(app::InterlinearPresenter::shared().popover()->isShown());
    app::InterlinearPresenter::shared().popover()->hide();
    popovers().studyWord({1, 1, 3}, "light", {QRectF(10, 10, 40, 12), view.get()});
    EXPECT_TRUE(app::WordStudyPresenter::shared().popover()->isShown());
}

TEST_F(PopoverTest, CrossReferencesChipsPreviewsAndClosing) {
    const auto textView = shownText();
    DodozadAre::RailTextView& view = *textView;
    ASSERT_TRUE(popovers().answers(app::ScripturePopoverPresenter::Gesture::crossRefs));
    // The verse is one of Genesis 1; the rectangle is in the view's coordinates.
    const auto crossRefs = [&](std::int64_t verse, const QRectF& rect) {
        popovers().showCrossReferences({1, 1, verse}, {rect, &view});
    };

    crossRefs(3, QRectF(10, 10, 40, 12));
    auto& presenter = app::CrossRefsPresenter::shared();
    platform::Popover* popover = presenter.popover();
    ASSERT_TRUE(popover->isShown());
    app::CrossRefsPopover* content = presenter.content();
    EXPECT_EQ(content->title(), "Cross-References — Genesis 1:3");
    const auto chips = content->chips();
    // Of the 45 rows the 40 with the most votes become chips: votes 45 down to 6. The first is
    // therefore John 3:45, the last John 3:6, and the five lowest are left out.
    ASSERT_EQ(chips.size(), 40);
    EXPECT_EQ(chips.first()->verseID(), 43003045);  // the most votes first
    EXPECT_EQ(chips.first()->label(), "John 3:45");
    EXPECT_EQ(chips.last()->verseID(), 43003006);
    EXPECT_NE(content->captionLabel(), nullptr);
    EXPECT_LE(content->list()->height(), 300);

    // A chip keeps the popover open under its preview; outside clicks close the preview, then it.
    chips[1]->click();
    auto& preview = app::RefPreviewPresenter::shared();
    ASSERT_TRUE(preview.popover()->isShown());
    // While a preview is up, its host popover no longer closes by itself on an outside press.
    // Otherwise the press meant for the preview would take the chips away with it.
    EXPECT_EQ(popover->behavior(), platform::Popover::Behavior::applicationDefined);
    press(window.get());
    EXPECT_FALSE(preview.popover()->isShown());
    EXPECT_TRUE(popover->isShown());
    // The host becomes transient again only once queued events have run. Without this step the
    // second press would come too early to close it.
    settle();
    EXPECT_EQ(popover->behavior(), platform::Popover::Behavior::transient);
    press(window.get());
    EXPECT_FALSE(popover->isShown());

    // The preview's open closes both and moves the reader to the chip's verse.
    crossRefs(3, QRectF(10, 10, 40, 12));
    QApplication::setActiveWindow(window.get());
    // Chips run down from 45 votes, so index 29 has 45 − 29 = 16 votes and is John 3:16.
    presenter.content()->chips()[29]->click();  // John 3:16
    ASSERT_TRUE(preview.popover()->isShown());
    preview.content()->openButton()->click();
    EXPECT_FALSE(preview.popover()->isShown());
    EXPECT_FALSE(popover->isShown());
    settle();
    // Dividing by 1000 drops the verse: 43003016 becomes 43003, so this compares book and chapter.
    EXPECT_EQ(desk->navigator().currentVerseID() / 1000, 43003);

    // Another verse moves the same popover; a verse without references says so.
    crossRefs(3, QRectF(10, 10, 40, 12));
    // Shown again without closing first: the popover object stays the same and only its place and
    // content change. The content is therefore fetched anew from the presenter below.
    crossRefs(2, QRectF(10, 40, 40, 12));
    EXPECT_EQ(presenter.popover(), popover);
    EXPECT_TRUE(popover->isShown());
    EXPECT_EQ(presenter.content()->title(), "Cross-References — Genesis 1:2");
    EXPECT_TRUE(presenter.content()->chips().isEmpty());
    // An empty list has no caption but an empty-state label instead. Either pointer may be null,
    // so code using them must check.
    EXPECT_EQ(presenter.content()->captionLabel(), nullptr);
    ASSERT_NE(presenter.content()->emptyLabel(), nullptr);
    EXPECT_EQ(presenter.content()->emptyLabel()->text(), "No cross-references are recorded for this verse.");

    platform::Settings::standard().setValue("uiTextScale", "extraLarge");
    crossRefs(3, QRectF(10, 10, 40, 12));
    EXPECT_EQ(presenter.content()->width(), 602);

    // Three ways to have no text: verse 0, a chapter the fixture store does not hold (John 4), and
    // a book number past 66. Each gives an empty optional instead of an empty string.
    const corpus::KJVStore& kjv = reader->store();
    EXPECT_EQ(app::CrossRefsPresenter::verseText(43003000, kjv), std::nullopt);
    EXPECT_EQ(app::CrossRefsPresenter::verseText(43004001, kjv), std::nullopt);
    EXPECT_EQ(app::CrossRefsPresenter::verseText(70001001, kjv), std::nullopt);
}

TEST_F(PopoverTest, InterlinearCellsSourcesAndWorkbench) {
    // The label follows from the ID alone, with no store involved. Books 1 to 39 are Hebrew and
    // Greek starts at book 40, so 39999999 is the highest possible ID on the Hebrew side.
    EXPECT_EQ(app::InterlinearPresenter::sourceLabel(39999999), "KJV · Strong’s Hebrew headwords");
    EXPECT_EQ(app::InterlinearPresenter::sourceLabel(1001001), "KJV · Strong’s Hebrew headwords");
    EXPECT_EQ(app::InterlinearPresenter::sourceLabel(40001001), "KJV · Strong’s Greek headwords");

    QTemporaryDir dir;
    testsupport::buildDatabase(dir.path() + "/strongs.sqlite", "word_study.sql");
    // Declared after the directory, so it is destroyed first, before the directory holding its
    // file is deleted.
    corpus::StrongsStore strongs(dir.path() + "/strongs.sqlite");
    // One English word may stand for several originals: a single cell carries both numbers, in
    // their order.
    const QList<app::InterlinearCell> said = app::InterlinearPresenter::cells(1001003, strongs);
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(testsupport::mapped(said.first().originals, &app::InterlinearCell::Original::id),
              QStringList({"H559", "H430"}));
    // H161 has no entry: gone from its word, which then shows the dash.
    const QList<app::InterlinearCell> love = app::InterlinearPresenter::cells(1001004, strongs);
    // Losing its only original does not remove the cell. It keeps its English word and its place,
    // so the cells after it do not shift.
    ASSERT_EQ(love.size(), 3);
    EXPECT_EQ(love[1].english, "him");
    EXPECT_TRUE(love[1].originals.isEmpty());
    EXPECT_EQ(love[2].originals.size(), 1);

    // Medium is the factor 1.12 used in the font check below: 13.5 × 1.12 = 15.12, which
    // qtPointSize then converts for the font.
    platform::Settings::standard().setValue("uiTextScale", "medium");
    QStringList opened;
    auto& presenter = app::InterlinearPresenter::shared();
    presenter.present(
        "Genesis 1:3", 1001003, strongs, [&](const QString& id) { opened << id; }, anchor());
    ASSERT_TRUE(presenter.popover()->isShown());
    app::InterlinearPopover* content = presenter.content();
    EXPECT_EQ(content->width(), 582);
    ASSERT_EQ(content->lemmaLabels().size(), 2);
    EXPECT_DOUBLE_EQ(content->lemmaLabels().first()->font().pointSizeF(),
                     DodozadAre::Fonts::qtPointSize(13.5 * 1.12));
    ASSERT_NE(content->captionLabel(), nullptr);
    // The buttons follow the order of the originals, so index 1 is H430. A click closes the
    // popover and hands that ID to the callback given to present().
    content->numberButtons()[1]->click();
    EXPECT_FALSE(presenter.popover()->isShown());
    EXPECT_EQ(opened, QStringList({"H430"}));

    // A verse with no cells swaps the caption for the empty-state label, as the cross-references
    // do.
    presenter.present("Genesis 1:5", 1001005, strongs, {}, anchor());
    EXPECT_EQ(presenter.content()->captionLabel(), nullptr);
    ASSERT_NE(presenter.content()->emptyLabel(), nullptr);
    EXPECT_EQ(presenter.content()->emptyLabel()->text(),
              "No word-level alignment is available for this verse.");
}

TEST_F(PopoverTest, WordStudyMarksTheVerseAndClearsTheMarkOnClose) {
    DodozadAre::ChapterView::Fields fields;
    // The mark is a range in the displayed text, so this test needs a real chapter, John 3, where
    // the others make do with an empty view.
    fields.chapter = reader->chapter(43, 3, desk::ReaderModel::TextStyle::traditional);
    DodozadAre::ChapterView chapter(fields);
    chapter.resize(600, 500);
    chapter.show();
    DodozadAre::RailTextView* view = chapter.textView();
    corpus::StrongsStore* strongs = stores->strongs();
    ASSERT_NE(strongs, nullptr);

    QStringList opened;
    auto& presenter = app::WordStudyPresenter::shared();
    const app::PopoverAnchor at{view, QRect(30, 30, 20, 14)};
    // The verse is passed twice, as its number in the chapter, 16, and as its full ID, 43003016;
    // both must name the same verse.
    presenter.present(
        "loved", 16, 43003016, *strongs, view, desk.get(), [&](const QString& id) { opened << id; }, at);
    ASSERT_TRUE(presenter.popover()->isShown());
    EXPECT_FALSE(view->studyHighlightRanges().isEmpty());
    app::WordStudyPopover* content = presenter.content();
    ASSERT_EQ(content->resolution().entries.size(), 1);
    EXPECT_EQ(content->findChild<QLabel*>("wordStudyCount")->text(), "5× in the KJV");
    ASSERT_EQ(content->citeMenus().size(), 1);
    // No vault in this desk: the menu says so and offers to choose one.
    EXPECT_EQ(content->citeMenus().first()->itemTitles(),
              QStringList({"No notes vault is chosen", "Choose Vault…"}));
    // The mark lasts as long as the popover: hiding it is enough to clear the ranges.
    presenter.popover()->hide();
    EXPECT_TRUE(view->studyHighlightRanges().isEmpty());

    // Presented afresh because the first popover is closed. This time it closes through the
    // workbench button, which must clear the mark too and pass on the entry's ID.
    presenter.present(
        "loved", 16, 43003016, *strongs, view, desk.get(), [&](const QString& id) { opened << id; }, at);
    EXPECT_FALSE(view->studyHighlightRanges().isEmpty());
    presenter.content()->workbenchButtons().first()->click();
    EXPECT_FALSE(presenter.popover()->isShown());
    EXPECT_TRUE(view->studyHighlightRanges().isEmpty());
    EXPECT_EQ(opened, QStringList({"G25"}));

    // A word with nothing behind it: the empty state, nothing marked.
    presenter.present("so", 16, 43003016, *strongs, view, nullptr, {}, at);
    EXPECT_TRUE(view->studyHighlightRanges().isEmpty());
    EXPECT_EQ(presenter.content()->findChild<QLabel*>("wordStudyClickedWord")->text(), "“so”");
    EXPECT_TRUE(presenter.content()->citeMenus().isEmpty());
}

}  // namespace
