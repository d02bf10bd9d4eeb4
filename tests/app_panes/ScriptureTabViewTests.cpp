#include "DodozadAre/ChapterTextAttributes.h"
#include "PanesFixture.h"
#include "app/scripture/ContinuousReadingView.h"
#include "app/scripture/DrawerView.h"
#include "corpus/StatementTrace.h"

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

TEST_F(ScriptureTest, ReferenceLabels) {
    EXPECT_EQ(ScriptureTabView::referenceLabel(*reader, 43, 3, 16, 18), "John 3:16-18");
    EXPECT_EQ(ScriptureTabView::referenceLabel(*reader, 43, 3, 16, 16), "John 3:16");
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
    const qsizetype history = controller->history().backStack().size();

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
    EXPECT_EQ(controller->history().backStack().size(), history + 1);
    EXPECT_TRUE(controller->history().forwardStack().isEmpty());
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

TEST_F(ScriptureTest, ASettledScrollRunsNoChapterQueryAndRendersNoPane) {
    Pane p = pane({tab(TabKind::scripture, "45001001")});
    show(LayoutNode(p), {800, 300});
    const int renders = tree->renderCount();
    QPointer<ScriptureTabView> shownBody = body(p);
    StatementTrace scripture(reader->store().db()->handle());
    std::optional<StatementTrace> apparatus;
    if (corpus::ApparatusStore* store = controller->stores().apparatus())
        apparatus.emplace(store->db()->handle());

    body(p)->chapterView()->verticalScrollBar()->setValue(400);
    // The visible verse is reported first, then the offset is saved with the desk.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return controller->layout().pane(p.id)->tabs[0].state.value("scroll") == "45.1:400"; }));
    ASSERT_TRUE(controller->visibleVerseID());
    ASSERT_TRUE(testsupport::runTimersDueWithin(100));
    settle();
    EXPECT_EQ(tree->renderCount(), renders);
    EXPECT_EQ(body(p), shownBody);
    EXPECT_EQ(scripture.statements(), QStringList()) << scripture.statements().join("; ").toStdString();
    if (apparatus) {
        EXPECT_EQ(apparatus->statements(), QStringList()) << apparatus->statements().join("; ").toStdString();
    }

    // Settings the text is not made of render no pane and read no chapter: one no view shows, and
    // the interface scale, which only the pane's top row follows, by itself.
    settings().setValue("commentary.lastSource", "mhcc");
    settings().setValue("uiTextScale", "large");
    settle();
    EXPECT_EQ(tree->renderCount(), renders);
    EXPECT_EQ(body(p), shownBody);
    EXPECT_EQ(view(p)->tabChips().first()->look().scale, desk::factor(desk::UITextScale::large));
    EXPECT_EQ(scripture.statements(), QStringList()) << scripture.statements().join("; ").toStdString();

    // The reading size is taken up by the tab itself, still without a pass of the tree.
    settings().setValue("bodySize", 18);
    settle();
    EXPECT_EQ(tree->renderCount(), renders);
    EXPECT_EQ(body(p), shownBody);
    EXPECT_EQ(body(p)->chapterView()->fields().bodySize, 18);

    // A move of the reader is drawn, with the chapter read again.
    controller->navigator().navigate(45, 1, 5, true);
    settle();
    EXPECT_EQ(tree->renderCount(), renders + 1);
    EXPECT_GT(scripture.countContaining("FROM verses"), 0);
}

TEST_F(ScriptureTest, EachFocusRequestFocusesTheVerseAgain) {
    showOne("45001017");
    ScriptureTabView* shownBody = body(shown);
    EXPECT_EQ(shownBody->chapterView()->fields().focusVerseID, 45001017);
    const QString first = shownBody->chapterView()->fields().focusNonce;
    controller->navigator().focusVerse(45001017, shown.id);
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return body(shown)->chapterView()->fields().focusNonce != first; }));
    EXPECT_EQ(body(shown), shownBody);  // the same body, asked again
    EXPECT_EQ(body(shown)->chapterView()->fields().focusVerseID, 45001017);
    // Nothing of the request is kept with the desk.
    EXPECT_FALSE(controller->layout().pane(shown.id)->tabs[0].state.contains("focusNonce"));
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
        ASSERT_TRUE(testsupport::runTimersDueWithin(100));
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
    DodozadAre::RailTextView* text = body(shown)->chapterView()->textView();
    ASSERT_TRUE(text->offers(DodozadAre::RailTextView::Request::magnify));
    text->gestures()->magnify(0.5, text->bodySize);
    EXPECT_EQ(settings().doubleValue("bodySize"), 21);
    settle();
    EXPECT_EQ(body(shown)->chapterView()->fields().bodySize, 21);
}

}  // namespace
}  // namespace panestest

namespace panestest {
namespace {

// The default flow: the tab shows the continuous column, and with "showDrawer" the chapter's
// apparatus strip beneath it; a person there opens the people tab of the active pane.
TEST_F(ScriptureTest, ContinuousFlowWithTheDrawerBeneath) {
    settings().setValue("readingFlow", "continuous");
    settings().setValue("showDrawer", true);
    showOne("43003016", {}, {900, 700});
    ScriptureTabView* b = body(shown);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->chapterView(), nullptr);
    ASSERT_TRUE(b->continuousView());
    ASSERT_FALSE(b->continuousView()->chapters().isEmpty());
    // Built from John 3; bringing 3:16 to the top may put John 2 above it.
    ASSERT_TRUE(b->continuousView()->row({43, 3}));
    // Rows carry no reference line, and only John 3's row gets the focus verse.
    for (DodozadAre::FixedChapterView* row : b->continuousView()->rows()) {
        DodozadAre::RailTextView* text = row->textView();
        EXPECT_EQ(text->gestures()->referenceLabel(text->verseRef(1), 2), std::nullopt);
        if (row == b->continuousView()->row({43, 3}))
            EXPECT_EQ(row->fields().focusVerseID, 43003016);
        else
            EXPECT_FALSE(row->fields().focusVerseID.has_value());
    }

    ASSERT_TRUE(b->drawer());
    EXPECT_EQ(b->drawer()->height(), app::DrawerView::stripHeight);
    EXPECT_FALSE(b->drawer()->content().people.isEmpty());

    settings().setValue("showDrawer", false);
    settle();
    ASSERT_TRUE(body(shown));
    EXPECT_EQ(body(shown)->drawer(), nullptr);
    settings().setValue("showDrawer", true);
    settle();
    ASSERT_TRUE(body(shown) && body(shown)->drawer());

    auto* person = body(shown)->drawer()->findChild<QToolButton*>("drawerPerson");
    ASSERT_TRUE(person);
    person->click();
    EXPECT_TRUE(testsupport::waitUntil([&] {
        const std::optional<Pane> p = controller->layout().pane(shown.id);
        return p && p->tabs.size() > 1 && p->tabs[p->activeTab].kind == TabKind::people;
    }));
}

// "sync" = "0": the rows keep the visible verse to themselves, while the reader still follows the
// chapter scrolled under the top of the view.
TEST_F(ScriptureTest, ContinuousRowsPublishTheVisibleVerseOnlyWhileSyncIsOn) {
    settings().setValue("readingFlow", "continuous");
    for (const QString sync : {"1", "0"}) {
        // Low enough for the fixture's few verses of John 3 to scroll away.
        showOne("43003001", {{"sync", sync}}, {900, 160});
        controller->setVisibleVerseID(std::nullopt);
        app::ContinuousReadingView* column = body(shown)->continuousView();
        ASSERT_TRUE(column);
        ASSERT_TRUE(testsupport::waitUntil([&] { return column->row({43, 4}) != nullptr; }));
        // John 4 at the top of the view.
        column->verticalScrollBar()->setValue(column->row({43, 4})->y() + 2);
        ASSERT_TRUE(testsupport::waitUntil([&] { return reader->chapterNum() == 4; })) << sync.toStdString();
        if (sync == "1") {
            // Every row reports the verse at its own top; the last report wins.
            ASSERT_TRUE(testsupport::waitUntil([&] { return controller->visibleVerseID().has_value(); }));
            EXPECT_EQ(*controller->visibleVerseID() / 1000000, 43);
        } else {
            // Several times the reporting pause of the test timing.
            ASSERT_TRUE(testsupport::runTimersDueWithin(200));
            EXPECT_EQ(controller->visibleVerseID(), std::nullopt);
        }
        EXPECT_TRUE(controller->history().backStack().isEmpty());
    }
}

// A tab without a position starts at the reader's chapter; the reader's later moves, the column's
// own included, leave the column where it is.
TEST_F(ScriptureTest, ContinuousTabWithoutPositionStartsAtTheReadersChapter) {
    settings().setValue("readingFlow", "continuous");
    show(LayoutNode(pane({tab(TabKind::search)})));
    controller->navigator().moveReader(43, 3);
    shown = pane({tab(TabKind::scripture)});
    show(LayoutNode(shown), {900, 700});
    ASSERT_TRUE(body(shown) && body(shown)->continuousView());
    ASSERT_FALSE(body(shown)->continuousView()->chapters().isEmpty());
    EXPECT_EQ(body(shown)->continuousView()->chapters().first(), corpus::ChapterRef({43, 3}));
    controller->navigator().moveReader(45, 1);
    settle();
    ASSERT_TRUE(body(shown) && body(shown)->continuousView());
    EXPECT_EQ(body(shown)->continuousView()->chapters().first(), corpus::ChapterRef({43, 3}));
}

}  // namespace
}  // namespace panestest
