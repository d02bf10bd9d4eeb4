#include "DodozadAre/ChapterTextAttributes.h"
#include "PanesFixture.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>

namespace panestest {
namespace {

using app::ScriptureTabView;
using desk::ReaderModel;

// The shipped typeset chapters (John 4 among them), so the dialogue style has something to show.
struct ScriptureTest : PanesTest {
    QString chaptersFolder() const override { return TOVRAMERE_SOURCE_DIR "/resources/Chapters"; }

    ScriptureTabView* body(const Pane& p) { return qobject_cast<ScriptureTabView*>(view(p)->body()); }
    void showOne(const QString& position, QMap<QString, QString> state = {}, QSize size = {800, 300}) {
        shown = pane({tab(TabKind::scripture, position, std::move(state))});
        show(LayoutNode(shown), size);
    }
    Pane shown;
};

// Where in a chapter text the footer's link in a direction starts; none without such a link.
std::optional<int> chapterNavPosition(const QTextDocument& document, std::int64_t direction) {
    for (int i = 0; i < document.characterCount(); ++i)
        if (DodozadAre::ChapterTextAttributes::chapterNavDeltaAt(document, i) == direction) return i;
    return std::nullopt;
}

TEST_F(ScriptureTest, TabChoices) {
    show(LayoutNode(pane({tab(TabKind::search)})));
    reader->setBookNum(43);
    reader->setChapterNum(3);
    struct Case {
        std::optional<QString> position;
        ScriptureTabView::Chapter chapter;
        std::optional<std::int64_t> focus;
    } cases[] = {
        {"45001017", {45, 1}, 45001017},       {"45001001", {45, 1}, std::nullopt},
        {"45000000", {45, 1}, std::nullopt},   {"+43003016", {43, 3}, 43003016},
        {"abc", {43, 3}, std::nullopt},        {"", {43, 3}, std::nullopt},
        {std::nullopt, {43, 3}, std::nullopt}, {"45 001017", {43, 3}, std::nullopt},
    };
    for (const Case& c : cases) {
        const TabDescriptor t = tab(TabKind::scripture, c.position);
        EXPECT_EQ(ScriptureTabView::startChapter(t, *reader), c.chapter)
            << c.position.value_or("none").toStdString();
        EXPECT_EQ(ScriptureTabView::focusVerseID(t), c.focus) << c.position.value_or("none").toStdString();
    }

    for (const auto& [state, on] : QList<std::pair<QMap<QString, QString>, bool>>{
             {{}, true}, {{{"sync", ""}}, true}, {{{"sync", "1"}}, true}, {{{"sync", "0"}}, false}})
        EXPECT_EQ(ScriptureTabView::syncEnabled(tab(TabKind::scripture, {}, state)), on);

    struct Scroll {
        QString stored;
        ScriptureTabView::Chapter chapter;
        std::optional<double> offset;
    } scrolls[] = {{"43.3:1208", {43, 3}, 1208},       {"43.3:1208", {43, 4}, std::nullopt},
                   {"43.3:", {43, 3}, std::nullopt},   {"43.3:12:5", {43, 3}, std::nullopt},
                   {"43.3:-7", {43, 3}, -7},           {"::43.3::9", {43, 3}, 9},
                   {"43.3:1e3", {43, 3}, std::nullopt}};
    for (const Scroll& s : scrolls)
        EXPECT_EQ(ScriptureTabView::savedScrollOffset(tab(TabKind::scripture, {}, {{"scroll", s.stored}}),
                                                      s.chapter.first, s.chapter.second),
                  s.offset)
            << s.stored.toStdString();
    EXPECT_EQ(ScriptureTabView::scrollStateValue(43, 3, 1208.9), "43.3:1208");
    EXPECT_EQ(ScriptureTabView::scrollStateValue(43, 3, -7.5), "43.3:-7");
    EXPECT_EQ(ScriptureTabView::scrollStateValue(43, 3, std::nan("")), std::nullopt);

    EXPECT_EQ(ScriptureTabView::magnifiedBodySize(0.5, 20), 28);
    EXPECT_EQ(ScriptureTabView::magnifiedBodySize(-0.5, 14), 10);
    EXPECT_EQ(ScriptureTabView::bodySize(settings()), 14);
    settings().setValue("bodySize", 0);
    EXPECT_EQ(ScriptureTabView::bodySize(settings()), 14);
    // Sizes written elsewhere are read as they are while a text can be laid out at them.
    for (const auto& [stored, read] :
         {std::pair{9.5, 9.5}, {30.0, 30.0}, {-14.0, 6.0}, {1e7, 72.0}, {-1e300, 6.0}}) {
        settings().setValue("bodySize", stored);
        EXPECT_EQ(ScriptureTabView::bodySize(settings()), read) << stored;
    }
    settings().setValue("bodySize", 0);
    settings().setValue("readingFlow", "Continuous");
    EXPECT_FALSE(ScriptureTabView::continuousFlow(settings()));
    settings().setValue("textStyle", "dialog");
    EXPECT_EQ(ScriptureTabView::textStyle(settings()), ReaderModel::TextStyle::dialogue);
    settings().setValue("textStyle", "traditional");
    EXPECT_EQ(ScriptureTabView::textStyle(settings()), ReaderModel::TextStyle::traditional);

    EXPECT_EQ(ScriptureTabView::referenceLabel(*reader, 43, 3, 16, 18), "John 3:16-18");
    EXPECT_EQ(ScriptureTabView::referenceLabel(*reader, 43, 3, 16, 16), "John 3:16");

    using C = ScriptureTabView::Chapter;
    EXPECT_EQ(ScriptureTabView::previousChapter(*controller, {1, 1}), std::nullopt);
    EXPECT_EQ(ScriptureTabView::nextChapter(*controller, {1, 50}), C(2, 1));
    EXPECT_EQ(ScriptureTabView::previousChapter(*controller, {2, 1}), C(1, 50));
    EXPECT_EQ(ScriptureTabView::nextChapter(*controller, {66, 22}), std::nullopt);
}

TEST_F(ScriptureTest, PositionChoosesTheChapterAndTheFocusVerse) {
    showOne("45001017");
    ScriptureTabView* b = body(shown);
    ASSERT_TRUE(b);
    const auto& fields = b->chapterView()->fields();
    EXPECT_EQ(fields.chapter.book, "Romans");
    EXPECT_EQ(fields.chapter.chapter, 1);
    EXPECT_EQ(fields.focusVerseID, 45001017);
    EXPECT_EQ(b->readingContent()->accessibleName(), "Scripture reader");
    DodozadAre::RailTextView* text = b->chapterView()->textView();
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return b->chapterView()->verticalScrollBar()->value() > 0 && text->isVerseVisible(17, false);
    }));
}

// A scripture database damaged in its middle pages reads a chapter back without verses: the tab
// says what the fatal path says instead of a heading over nothing.
TEST_F(ScriptureTest, AChapterThatReadsBackEmptyShowsTheUnavailableNotice) {
    showOne("45001017");
    ASSERT_TRUE(body(shown));
    EXPECT_TRUE(body(shown)->unavailableNotice()->isHidden());
    testsupport::runSQL(resources.path() + "/kjv_core.sqlite",
                        "DELETE FROM verses WHERE book = 43 AND chapter = 3");
    showOne("43003016");
    ScriptureTabView* b = body(shown);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->chapterView()->fields().chapter.blocks.isEmpty());
    EXPECT_FALSE(b->unavailableNotice()->isHidden());
    EXPECT_EQ(b->unavailableNotice()->text(), QString::fromUtf8(desk::ScriptureUnavailable::message()));
}

TEST_F(ScriptureTest, UnreadablePositionFollowsTheReader) {
    showOne("abc");
    ScriptureTabView* b = body(shown);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->shownChapter(), ScriptureTabView::Chapter(reader->bookNum(), reader->chapterNum()));
    reader->setBookNum(43);
    reader->setChapterNum(3);
    settle();
    EXPECT_EQ(body(shown), b);
    EXPECT_EQ(b->shownChapter(), ScriptureTabView::Chapter(43, 3));
    EXPECT_EQ(b->chapterView()->fields().chapter.book, "John");
    EXPECT_EQ(b->chapterView()->fields().focusVerseID, std::nullopt);
}

TEST_F(ScriptureTest, FooterLinkInAnInactivePaneActivatesItAndNavigatesWithHistory) {
    Pane a = pane({tab(TabKind::scripture, "1001001")});
    Pane b = pane({tab(TabKind::scripture, "43003001")});
    show(split(a, b), {1200, 500});
    controller->setActivePaneID(a.id);
    settle();
    const qsizetype history = controller->backStack().size();

    DodozadAre::RailTextView* text = body(b)->chapterView()->textView();
    const auto link = chapterNavPosition(*text->document(), +1);
    ASSERT_TRUE(link);
    QTextCursor cursor(text->document());
    cursor.setPosition(*link + 1);
    const QPoint at = text->cursorRect(cursor).center();
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, at);

    ASSERT_TRUE(testsupport::waitUntil([&] { return reader->bookNum() == 43 && reader->chapterNum() == 4; }));
    settle();
    EXPECT_EQ(controller->activePaneID(), b.id);
    EXPECT_EQ(controller->layout().pane(b.id)->tabs[0].position, "43004001");
    EXPECT_EQ(controller->layout().pane(a.id)->tabs[0].position, "1001001");
    EXPECT_EQ(controller->backStack().size(), history + 1);
    EXPECT_TRUE(controller->forwardStack().isEmpty());
    EXPECT_EQ(body(b)->shownChapter(), ScriptureTabView::Chapter(43, 4));
    EXPECT_TRUE(view(b)->showsActiveMarker());
    EXPECT_FALSE(view(a)->showsActiveMarker());
}

TEST_F(ScriptureTest, NoLinkBeyondEitherEndOfTheBible) {
    struct Case {
        QString position;
        std::optional<QString> previous;
        std::optional<QString> next;
    } cases[] = {{"66022001", "Revelation 21", std::nullopt}, {"1001001", std::nullopt, "Genesis 2"}};
    for (const Case& c : cases) {
        showOne(c.position);
        const auto& fields = body(shown)->chapterView()->fields();
        EXPECT_EQ(fields.previousLabel, c.previous);
        EXPECT_EQ(fields.nextLabel, c.next);
        const QTextDocument& document = *body(shown)->chapterView()->textView()->document();
        EXPECT_EQ(chapterNavPosition(document, -1).has_value(), c.previous.has_value());
        EXPECT_EQ(chapterNavPosition(document, +1).has_value(), c.next.has_value());
    }
}

TEST_F(ScriptureTest, ScrollOffsetIsRememberedInTheTabAndRestoredWhenShownAgain) {
    Pane p = pane({tab(TabKind::scripture, "45001001"), tab(TabKind::scripture, "1001001")});
    show(LayoutNode(p), {800, 300});
    QScrollBar* bar = body(p)->chapterView()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 150);
    bar->setValue(150);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return controller->layout().pane(p.id)->tabs[0].state.value("scroll") == "45.1:150"; }));

    controller->selectTab(1, p.id);
    settle();
    EXPECT_EQ(body(p)->tab().id, p.tabs[1].id);
    controller->selectTab(0, p.id);
    settle();
    ScriptureTabView* again = body(p);
    ASSERT_TRUE(again);
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return again->chapterView()->verticalScrollBar()->value() == 150; }));
}

TEST_F(ScriptureTest, VisibleVerseIsReportedOnlyWhileSyncIsOn) {
    for (const QString sync : {"1", "0"}) {
        showOne("45001001", {{"sync", sync}});
        controller->setVisibleVerseID(std::nullopt);
        settle();
        body(shown)->chapterView()->verticalScrollBar()->setValue(400);
        // The scroll offset is written after the visible verse would have been reported.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return controller->layout().pane(shown.id)->tabs[0].state.value("scroll") == "45.1:400";
        }));
        QTest::qWait(100);
        if (sync == "1") {
            ASSERT_TRUE(controller->visibleVerseID());
            EXPECT_GT(*controller->visibleVerseID(), 45001001);
            EXPECT_LT(*controller->visibleVerseID(), 45001033);
        } else {
            EXPECT_EQ(controller->visibleVerseID(), std::nullopt);
        }
    }
}

TEST_F(ScriptureTest, RedLettersOnlyForVerseTextOfTheGospels) {
    show(LayoutNode(pane({tab(TabKind::search)})));
    const auto trad = ReaderModel::TextStyle::traditional;
    const auto dial = ReaderModel::TextStyle::dialogue;
    struct Case {
        ReaderModel::TextStyle style;
        std::int64_t book, chapter;
        bool red;
    } cases[] = {{trad, 40, 5, true}, {dial, 40, 5, true},  {trad, 1, 1, false},
                 {dial, 1, 1, false}, {dial, 43, 4, false}, {trad, 43, 4, true}};
    ASSERT_TRUE(reader->hasDialogue("john", 4));
    for (const Case& c : cases) {
        const auto apparatus = ScriptureTabView::apparatus(*controller, c.style, c.book, c.chapter);
        const bool red = apparatus && !apparatus->redSpansByVerse.isEmpty();
        EXPECT_EQ(red, c.red) << c.book << " " << c.chapter << " " << int(c.style);
    }
    // The chapter's glosses and topics come along.
    const auto genesis1 = ScriptureTabView::apparatus(*controller, dial, 1, 1);
    ASSERT_TRUE(genesis1);
    ASSERT_EQ(genesis1->glossesByVerse.value(6).size(), 1);
    EXPECT_EQ(genesis1->glossesByVerse.value(6)[0],
              (DodozadAre::Gloss{"firmament", "expansion", "The region of the air; the sky or heavens.",
                                 "margin"}));
    const auto john3 = ScriptureTabView::apparatus(*controller, dial, 43, 3);
    ASSERT_TRUE(john3);
    EXPECT_FALSE(john3->marginNotes.isEmpty());

    // Without the apparatus store: nothing at all, not even red letters.
    tree.reset();
    controller.reset();
    QFile::remove(resources.path() + "/apparatus.sqlite");
    stores = std::make_unique<desk::StoreRegistry>(false);
    show(LayoutNode(pane({tab(TabKind::search)})));
    EXPECT_EQ(ScriptureTabView::apparatus(*controller, trad, 40, 5), std::nullopt);
}

TEST_F(ScriptureTest, PinchStoresTheClampedSize) {
    showOne("1001001");
    body(shown)->chapterView()->fields().onMagnify(0.5);
    EXPECT_EQ(settings().doubleValue("bodySize"), 21);
    settle();
    EXPECT_EQ(body(shown)->chapterView()->fields().bodySize, 21);
}

}  // namespace
}  // namespace panestest
