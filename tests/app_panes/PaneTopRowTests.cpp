// A pane's top row under the offscreen platform: the tab chips (select, close, hover, drag text), the
// pane toolbar by the active tab's kind, and the pane as a drop target for tabs and modules.
#include "PanesFixture.h"
#include "VaultKit/VaultModel.h"
#include "app/panes/DropHighlight.h"
#include "app/panes/PaneDropDelegate.h"
#include "app/panes/PaneToolbar.h"
#include "app/panes/TabStripLayout.h"
#include "desk/ScriptureTabState.h"
#include "desk/TabKindPolicy.h"
#include "layout_model/DragPayload.h"
#include "platform/AppNotifications.h"
#include "platform/SymbolIcon.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace panestest {
namespace {

using app::DropZone;
using app::PaneToolbar;
using app::PaneView;
using app::TabChip;
using layout_model::SplitEdge;

// One tab of each of eight kinds: more than a narrow pane's strip holds.
QList<TabDescriptor> eightTabs() {
    // The order here is also the tab index: scripture is 0, dictionary 2 and search 7. The strip
    // tests pick tabs by these numbers, so a reordering changes which chip they check.
    QList<TabDescriptor> tabs;
    for (TabKind kind : {TabKind::scripture, TabKind::commentary, TabKind::dictionary, TabKind::library,
                         TabKind::topics, TabKind::people, TabKind::notes, TabKind::search})
        tabs << tab(kind);
    return tabs;
}

// Whether the strip's scroll shows the chip at `index` whole.
bool chipInView(PaneView* view, qsizetype index) {
    // A chip's geometry is in the coordinates of the scrolled strip, so the scroll value is taken
    // off first. With the strip scrolled by 400, a chip at x = 500 lies at 100 in the viewport.
    // contains() then asks for the whole rectangle, so a chip cut by one pixel counts as out of
    // view.
    const QScrollArea* area = view->tabStripArea();
    const QRect chip =
        view->tabChips()[index]->geometry().translated(-area->horizontalScrollBar()->value(), 0);
    return QRect(QPoint(0, 0), area->viewport()->size()).contains(chip);
}

// The texts as a menu shows them: a lone "&" marks a mnemonic and is not drawn.
QStringList menuTexts(QMenu* menu) {
    // A separator with a text stands for a section heading and comes out as "[Text]"; a bare one
    // comes out as "—". Headings and dividers can thus be compared in order along with the items.
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? (action->text().isEmpty() ? "—" : "[" + action->text() + "]")
                                        : action->iconText());
    return texts;
}

// Only the menu's own actions are searched, not those of submenus. The result is null when no
// action has the name, and most callers use it unchecked, so renaming an object name in the
// toolbar means changing it here too.
QAction* named(QMenu* menu, const QString& name) {
    for (QAction* action : menu->actions())
        if (action->objectName() == name) return action;
    return nullptr;
}

// ---- Chips ----

TEST_F(PanesTest, ChipClickSelectsEvenTheActiveTabAndCloseKeepsTheLastTab) {
    Pane a = pane({tab(TabKind::scripture, "43003016"), tab(TabKind::search)});
    Pane b = pane({tab(TabKind::notes)});
    show(split(a, b));
    // The other pane is made active first, so that the click on a chip that is already checked has
    // something to change.
    controller->setActivePaneID(b.id);
    settle();

    // Clicking the chip of the already active tab still makes its pane the active one.
    QList<TabChip*> chips = view(a)->tabChips();
    // This has to be an ASSERT, since the lines below index both chips and a shorter list would be
    // read past its end.
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0]->accessibleName(), "John 3 tab");
    EXPECT_TRUE(chips[0]->isChecked());
    EXPECT_EQ(chips[1]->closeButton()->accessibleName(), "Close Research");
    chips[0]->click();
    EXPECT_EQ(controller->activePaneID(), b.id);  // not yet: the call waits for the next turn
    ASSERT_TRUE(testsupport::waitUntil([&] { return controller->activePaneID() == a.id; }));

    chips[1]->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return controller->layout().pane(a.id)->activeTab == 1; }));
    settle();
    EXPECT_TRUE(view(a)->tabChips()[1]->isChecked());
    EXPECT_FALSE(view(a)->tabChips()[0]->isChecked());

    // Closing the research tab removes its chip; the scripture chip is the same widget as before.
    QPointer<TabChip> scriptureChip = chips[0];
    chips[1]->closeButton()->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return controller->layout().pane(a.id)->tabs.size() == 1; }));
    settle();
    // Widgets given to deleteLater() are destroyed here, before the comparison. A QPointer turns
    // null when its widget dies, so a scripture chip that had been replaced could not pass the
    // identity check below.
    flushDeletes();
    ASSERT_EQ(view(a)->tabChips().size(), 1);
    EXPECT_EQ(view(a)->tabChips()[0], scriptureChip.data());

    // On a desk of one pane with one tab, the close is refused and the chip stays.
    show(LayoutNode(pane({tab(TabKind::search)})));
    // The pane was built inside the call to show(), so it is read back from the layout to get the
    // id that view() looks up.
    const Pane only = controller->layout().panes().first();
    view(only)->tabChips()[0]->closeButton()->click();
    // A refused close gives no change to wait for. The timers due soon are run instead, so that a
    // close that was merely late would show up in the checks below.
    ASSERT_TRUE(testsupport::runTimersDueWithin(20));
    settle();
    EXPECT_EQ(controller->layout().panes().size(), 1);
    EXPECT_EQ(view(only)->tabChips().size(), 1);
}

TEST_F(PanesTest, HoverMovesFromChipToChipInEitherEventOrder) {
    Pane a = pane({tab(TabKind::scripture, "43003016"), tab(TabKind::search), tab(TabKind::notes)});
    show(LayoutNode(a));
    PaneView* v = view(a);
    // Both tabs are inactive ones; tab 0 stays active. Its close button shows without a hover, so
    // it could not prove the hover rule.
    const QUuid A = a.tabs[1].id;
    const QUuid B = a.tabs[2].id;
    struct Step {
        bool inside;
        QUuid tab;
    };
    // Both orders must end on B. In the second one the exit of A arrives when B is already
    // hovered, so an exit may clear the hover only if it names the tab that is hovered now;
    // otherwise B would lose its highlight.
    const QList<QList<Step>> orders{{{true, A}, {false, A}, {true, B}},   // exit of A first
                                    {{true, A}, {true, B}, {false, A}}};  // entry of B first
    for (const QList<Step>& order : orders) {
        for (const Step& step : order) v->onTabHover(step.inside, step.tab);
        EXPECT_EQ(v->hoveredTab(), B);
        EXPECT_TRUE(v->tabChips()[2]->look().hovered);
        EXPECT_FALSE(v->tabChips()[1]->look().hovered);
        // This exit names the hovered tab, so it does clear the hover. It also gives the second
        // order the same clean start as the first.
        v->onTabHover(false, B);
        EXPECT_EQ(v->hoveredTab(), std::nullopt);
    }

    // The close button shows on the active chip always, on another only while it is hovered.
    const auto targets = [&] {
        // The targets are read rather than the opacity of the moment, so the checks do not depend
        // on how far a change of opacity has got.
        QList<double> t;
        for (TabChip* chip : v->tabChips()) t << chip->closeOpacityTarget();
        return t;
    };
    EXPECT_EQ(targets(), (QList<double>{1, 0, 0}));
    v->onTabHover(true, B);
    EXPECT_EQ(targets(), (QList<double>{1, 0, 1}));
    // Hidden, the chip keeps its width: nothing moves when a close button appears.
    const int width = v->tabChips()[1]->sizeHint().width();
    // The hover passes straight from B to A with no exit of B in between. The entry alone must
    // take the button away from chip 2 and give it to chip 1.
    v->onTabHover(true, A);
    EXPECT_EQ(v->tabChips()[1]->sizeHint().width(), width);
    EXPECT_EQ(targets(), (QList<double>{1, 1, 0}));
    // Real pointer entries reach the same rule.
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    // sendEvent() delivers before it returns, so the hovered tab can be checked at once, with no
    // wait.
    QApplication::sendEvent(v->tabChips()[0], &enter);
    EXPECT_EQ(v->hoveredTab(), a.tabs[0].id);
}

TEST_F(PanesTest, DragItemIsTheUpperCaseUUIDAlone) {
    const TabDescriptor t = tab(TabKind::search);
    // tabDragItem() hands back a plain pointer that no drag takes over here, so the unique_ptr
    // owns the data and frees it.
    std::unique_ptr<QMimeData> item(PaneView::tabDragItem(t));
    EXPECT_EQ(item->formats(), QStringList{"text/plain"});
    EXPECT_EQ(item->text(), t.id.toString(QUuid::WithoutBraces).toUpper());
    // 32 hex digits and 4 hyphens make 36; braces would make it 38.
    EXPECT_EQ(item->text().size(), 36);
}

TEST_F(PanesTest, AVisibleVersePublishRebuildsNoChip) {
    Pane a = pane({tab(TabKind::scripture, "43003016"), tab(TabKind::search)});
    show(LayoutNode(a));
    // The old chips are held as QPointers and not as plain pointers: a new chip could be created
    // at the address of a deleted one and pass for it, while a QPointer to a deleted chip is null.
    QList<QPointer<TabChip>> before;
    for (TabChip* chip : view(a)->tabChips()) before << chip;
    controller->setVisibleVerseID(43003017);
    controller->navigator().navigate(45, 1, 1, true);  // re-points the scripture tab: a new title, same chip
    settle();
    flushDeletes();
    const QList<TabChip*> after = view(a)->tabChips();
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0], before[0].data());
    EXPECT_EQ(after[1], before[1].data());
    EXPECT_EQ(after[0]->look().title, "Romans 1");
    EXPECT_EQ(after[0]->look().symbol, "book");
}

TEST_F(PanesTest, TheActiveChipIsScrolledIntoAnOverflowingStrip) {
    Pane a = pane(eightTabs(), 0);
    show(LayoutNode(a), {420, 300});
    QScrollArea* area = view(a)->tabStripArea();
    // Each look settles first, because the new chip layout and the scroll that follows it must be
    // in place before the geometry is read.
    const auto shown = [&](qsizetype index) {
        settle();
        return chipInView(view(a), index);
    };
    // The strip must really overflow. If all eight chips fitted into 420 pixels, every later check
    // would pass without any scrolling.
    ASSERT_GT(view(a)->tabChips().last()->geometry().right(), area->viewport()->width());
    EXPECT_TRUE(shown(0));

    controller->selectTab(7, a.id);
    EXPECT_TRUE(shown(7));
    // A scroll of the reader's own is kept while the active tab stays.
    area->horizontalScrollBar()->setValue(0);
    controller->navigator().navigate(45, 1, 1, true);
    EXPECT_EQ(area->horizontalScrollBar()->value(), 0);
    controller->selectTab(2, a.id);
    EXPECT_TRUE(shown(2));
    // A tab added at the end of the overflowing strip is shown, not left beyond its edge.
    for (const TabKind kind : {TabKind::map, TabKind::workbench}) {
        ASSERT_TRUE(controller->addTab(kind, a.id));
        EXPECT_TRUE(shown(view(a)->tabChips().size() - 1));
    }
}

// A window made narrower keeps the active chip in view: the last tab, active in a wide window, is not left
// beyond the strip's edge at 1024 pixels.
TEST_F(PanesTest, ANarrowerWindowKeepsTheActiveChipInView) {
    // Tab 7 is the last chip, so it is the first to fall beyond the right edge when the window
    // shrinks.
    Pane a = pane(eightTabs(), 7);
    show(LayoutNode(a), {1440, 300});
    settle();
    QScrollArea* area = view(a)->tabStripArea();
    // One window is narrowed step by step, so each width starts from the scroll position and chip
    // widths that the step before left behind.
    for (const int width : {1024, 600, 420}) {
        SCOPED_TRACE(width);
        view(a)->window()->resize(width, 300);
        settle();
        settle();
        const QRect chip = view(a)->tabChips()[7]->geometry();
        EXPECT_TRUE(chipInView(view(a), 7))
            << "the active chip is out of view: " << chip.x() - area->horizontalScrollBar()->value() << "+"
            << chip.width() << " in " << area->viewport()->width();
    }
}

// In a pane too narrow for the whole title beside the toolbar, the lone chip gives way: its title is cut
// with "…" and the chip, close button included, stays wholly in view; widened, it shows the title again.
TEST_F(PanesTest, ALoneChipGivesWayInANarrowPaneInsteadOfBeingCut) {
    // The largest text scale widens the chip, so that its whole title cannot fit beside the
    // toolbar in a pane of 300 pixels.
    settings().setValue("uiTextScale", "extraLarge");
    Pane a = pane({tab(TabKind::commentary)});
    show(LayoutNode(a), {300, 300});
    settle();
    TabChip* chip = view(a)->tabChips().first();
    QScrollArea* area = view(a)->tabStripArea();
    ASSERT_LT(area->width(), chip->sizeHint().width()) << "the pane should be too narrow for the whole chip";
    // The chip has to give way, yet only as far as its own narrowest width. These two bounds
    // together tell a shortened title from a chip squeezed past its limit.
    EXPECT_LT(chip->width(), chip->sizeHint().width());
    EXPECT_GE(chip->width(), chip->narrowestWidth());
    const QRect onStrip = chip->geometry().translated(-area->horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(QRect(QPoint(0, 0), area->viewport()->size()).contains(onStrip))
        << onStrip.x() << "+" << onStrip.width() << " in " << area->viewport()->width() << " hint "
        << chip->sizeHint().width() << " min " << chip->minimumSizeHint().width() << " strip "
        << area->widget()->width() << " stripmin " << area->widget()->minimumSizeHint().width();
    EXPECT_TRUE(chip->closeButton()->isVisible());
    EXPECT_LE(chip->closeButton()->geometry().right(), chip->width());

    // The same chip object is checked after the widening, so the cut must be worked out anew from
    // the room there is and not stay with the chip.
    view(a)->window()->resize(900, 300);
    settle();
    EXPECT_EQ(chip->width(), chip->sizeHint().width());
}

// Eight tabs in a window 1024 and 1440 wide: the active title whole, the others cut fairly (no title
// keeps more room than one that is cut) and never below a readable beginning; the strip scrolls
// before a title shrinks to a letter.
TEST_F(PanesTest, EightChipTitlesStayReadableAtCommonWindowWidths) {
    const auto note = [](const QString& name) {
        return TabDescriptor::make(TabKind::note, "Study/" + name + ".md", std::nullopt, {});
    };
    // The names run from "Atlas" to 32 characters, so that in one strip some titles can fit whole
    // while others must be cut. The scripture tab sits at index 2, among the notes.
    QList<TabDescriptor> tabs{note("Webster 1913 Dictionary excerpts"),
                              note("Romans road"),
                              tab(TabKind::scripture, "45001001"),
                              note("The shepherd psalms compared"),
                              note("Atlas"),
                              note("Acts 27 voyage"),
                              note("Word Workbench log"),
                              note("People of the exile and return")};
    // Twelve combinations: two scales, two widths and three active tabs. Active 2 is the scripture
    // tab in the middle, 0 the longest note name at the left end and 7 a long one at the right
    // end, where the strip may have to scroll.
    for (const QString& scale : {QString("standard"), QString("extraLarge")})
        for (const int width : {1024, 1440})
            for (const int active : {2, 0, 7}) {
                SCOPED_TRACE(QString("%1 px, %2, active %3").arg(width).arg(scale).arg(active).toStdString());
                settings().setValue("uiTextScale", scale);
                Pane a = pane(tabs, active);
                show(LayoutNode(a), {width, 600});
                settle();
                settle();
                const QList<TabChip*> chips = view(a)->tabChips();
                ASSERT_EQ(chips.size(), 8);
                QScrollArea* area = view(a)->tabStripArea();
                for (qsizetype i = 0; i < chips.size(); ++i) {
                    const TabChip* chip = chips[i];
                    const QString title = chip->look().title;
                    const QString shown = chip->shownTitle();
                    if (i == active) {
                        // Whole, or for a very long title its first words at least.
                        EXPECT_TRUE(shown == title ||
                                    shown.size() >= TabChip::leastTitle(title, true).size() - 1)
                            << "the active title is cut to " << shown.toStdString();
                        const QRect onStrip =
                            chip->geometry().translated(-area->horizontalScrollBar()->value(), 0);
                        EXPECT_TRUE(QRect(QPoint(0, 0), area->viewport()->size()).contains(onStrip))
                            << "the active chip is out of view";
                        continue;
                    }
                    // A title drawn whole has given nothing up, so neither the least length nor
                    // the fairness rule has anything to check for it.
                    if (shown == title) continue;
                    // leastTitle() gives the shortest beginning a chip may be cut to, and its
                    // second argument is true for the active chip. The comparison below lets the
                    // drawn text be one character shorter than that.
                    const QString least = TabChip::leastTitle(title, false);
                    EXPECT_GE(shown.size(), least.size() - 1)
                        << title.toStdString() << " drawn as " << shown.toStdString();
                    for (qsizetype j = 0; j < chips.size(); ++j) {
                        // The active chip is left out of the comparison, since it gets its room
                        // before the others and may well be wider than a cut one.
                        if (j == i || j == active) continue;
                        // Beside a chip cut to 100 pixels another may be 101 wide, because an odd
                        // pixel has to go somewhere, or 120 if its own minimum is 120. Anything
                        // wider would be room that the cut chip should have shared.
                        EXPECT_LE(chips[j]->width(),
                                  std::max(chip->width() + 1, chips[j]->minimumSizeHint().width()))
                            << chips[j]->look().title.toStdString() << " keeps more room than "
                            << title.toStdString() << ", which is cut";
                    }
                }
                // Drawn: the active chip's title is inked across its whole advance, not just a letter.
                TabChip* current = chips[active];
                const QImage image = current->grab().toImage();
                // One pixel near the left edge at half height serves as the background colour, so
                // the check holds for both a light and a dark look.
                const QColor ground = image.pixelColor(2, image.height() / 2);
                int right = -1;
                // The columns under the close button's width at the right are not scanned, so its
                // cross cannot pass for the end of the title.
                for (int x = 0; x < image.width() - current->closeButton()->width(); ++x)
                    for (int y = 0; y < image.height(); ++y) {
                        const QColor c = image.pixelColor(x, y);
                        // Ink is any pixel whose lightness, on a scale of 0 to 255, differs from
                        // the background by more than 60. Fainter edges are passed over. With no
                        // ink at all `right` stays -1 and the check below fails.
                        if (std::abs(c.lightness() - ground.lightness()) > 60) right = std::max(right, x);
                    }
                // For an image 200 pixels wide and a button of 15, the ink must reach beyond 185 *
                // 2 / 3 = 123. A first letter alone would end far to the left of that.
                EXPECT_GT(right, (image.width() - current->closeButton()->width()) * 2 / 3)
                    << "the title is not drawn";
            }
    settings().remove("uiTextScale");
}

TEST(TabStripWidths, ShareTheRoomFairlyWithTheActiveChipWhole) {
    // The rule in numbers: with whole widths 100, 200, 80 and a room of 340, the active first chip
    // takes 100. Of the 240 left the short chip needs only 80, so the long one is cut to 160. With
    // 100, 200, 150 and a room of 300, the two inactive chips share 200 and both get 100.
    struct Case {
        const char* what;
        // Both lists go by chip index: the width that shows the whole title, and the least width a
        // chip may be cut to. A floor beats the shared cap: of 170 pixels for two chips the even
        // share is 85, but a floor of 95 is kept and the other chip gets 75.
        QList<int> wholes, floors;
        // The index of the active chip, or -1 when there is none and all chips share alike. The
        // active chip can be cut too: in a room of 250 the others keep their floors of 60 + 60,
        // and 130 of its 200 are left.
        int active, room;
        // Whenever titles are cut and the floors fit, these widths add up to the room exactly.
        // Spare room is not handed out (380 used of 400), and when the floors alone need 190 of
        // 150 pixels the floors are returned and the sum exceeds the room.
        QList<int> expected;
    } cases[] = {
        {"room for all", {100, 200, 80}, {60, 60, 60}, 0, 400, {100, 200, 80}},
        {"the longest gives way first, the active stays whole",
         {100, 200, 80},
         {60, 60, 60},
         0,
         340,
         {100, 160, 80}},
        {"one cap for every cut title", {100, 200, 150}, {60, 60, 60}, 0, 300, {100, 100, 100}},
        {"an odd pixel goes to a cut chip", {100, 200, 150}, {60, 60, 60}, 0, 301, {100, 101, 100}},
        {"the active chip whole even when it is the longest",
         {100, 200, 150},
         {60, 60, 60},
         1,
         320,
         {60, 200, 60}},
        {"not even the least widths: all at least (the strip scrolls)",
         {100, 200, 150},
         {60, 70, 60},
         1,
         150,
         {60, 70, 60}},
        {"the active chip takes what is left above the others' least",
         {100, 200, 150},
         {60, 60, 60},
         1,
         250,
         {60, 130, 60}},
        {"a least width above the cap is kept", {100, 200, 150}, {95, 60, 60}, 2, 320, {95, 75, 150}},
        {"no active chip", {100, 200}, {60, 60}, -1, 200, {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(app::TabStripLayout::fairWidths(c.wholes, c.floors, c.active, c.room), c.expected);
    }
}

TEST_F(PanesTest, ChipSizesFollowTheInterfaceScale) {
    Pane a = pane({tab(TabKind::search)});
    show(LayoutNode(a));
    // Kept for the end of the test, where a value that is no known scale must bring back exactly
    // this size.
    const QSize standard = view(a)->tabChips()[0]->sizeHint();
    EXPECT_EQ(view(a)->tabChips()[0]->closeButton()->size(), QSize(15, 15));
    settings().setValue("uiTextScale", "extraLarge");
    settle();
    EXPECT_DOUBLE_EQ(view(a)->tabChips()[0]->look().scale, 1.4);
    // The close button grows with the scale: 15 * 1.4 = 21.
    EXPECT_EQ(view(a)->tabChips()[0]->closeButton()->size(), QSize(21, 21));
    EXPECT_GT(view(a)->tabChips()[0]->sizeHint().height(), standard.height());
    settings().setValue("uiTextScale", "Large");  // not a raw value: standard
    settle();
    EXPECT_EQ(view(a)->tabChips()[0]->sizeHint(), standard);
}

TEST(SymbolIcons, EveryDesignedSymbolOfThePanesIsDrawn) {
    for (TabKind kind : layout_model::allTabKinds())
        EXPECT_TRUE(platform::SymbolIcon::exists(desk::TabKindPolicy::icon(kind)))
            << desk::TabKindPolicy::icon(kind).toStdString();
    for (const char* name :
         {"chevron.backward", "chevron.forward", "dot.radiowaves.left.and.right", "ellipsis.circle", "plus",
          "xmark", "plus.circle.fill", "link", "chevron.left"}) {
        EXPECT_TRUE(platform::SymbolIcon::exists(name)) << name;
        // Drawn, not blank: some pixel carries the colour.
        const QImage image = platform::SymbolIcon::pixmap(name, 13, Qt::red).toImage();
        // Both loops stop at the first pixel that is not fully transparent; one is enough to tell
        // a drawn symbol from a blank pixmap.
        bool inked = false;
        for (int y = 0; y < image.height() && !inked; ++y)
            for (int x = 0; x < image.width() && !inked; ++x) inked = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(inked) << name;
    }
    EXPECT_FALSE(platform::SymbolIcon::exists("no.such.symbol"));
    // An unknown name still gives a pixmap of a definite size, 12 by 12 when asked for 10, and not
    // a null one.
    EXPECT_EQ(platform::SymbolIcon::pixmap("no.such.symbol", 10, Qt::red).size(), QSize(12, 12));
}

// ---- Toolbar ----

TEST_F(PanesTest, ToolbarControlsPerActiveKind) {
    struct Case {
        TabKind kind;
        // What the toolbar shows for the kind: the Back and Forward buttons, the sync toggle and
        // the text settings button. The add button has no column, as it is expected for every
        // kind.
        bool history, sync, text;
    } cases[] = {
        {TabKind::scripture, true, true, true},    {TabKind::commentary, false, true, true},
        {TabKind::map, false, true, true},         {TabKind::notes, false, false, false},
        {TabKind::search, false, false, true},     {TabKind::note, false, false, true},
        {TabKind::dictionary, false, false, true},
    };
    for (const Case& c : cases) {
        Pane p = pane(
            {tab(c.kind, c.kind == TabKind::scripture ? std::optional<QString>("43003016") : std::nullopt)});
        show(LayoutNode(p));
        PaneToolbar* bar = view(p)->toolbar();
        const std::string kind = layout_model::rawValue(c.kind).toStdString();
        // isVisibleTo() asks whether the button would show if the pane did, so the answer comes
        // from the toolbar's own hiding and not from the state of the window.
        EXPECT_EQ(bar->backButton()->isVisibleTo(view(p)), c.history) << kind;
        EXPECT_EQ(bar->forwardButton()->isVisibleTo(view(p)), c.history) << kind;
        EXPECT_EQ(bar->syncToggle()->isVisibleTo(view(p)), c.sync) << kind;
        EXPECT_EQ(bar->textSettingsButton()->isVisibleTo(view(p)), c.text) << kind;
        EXPECT_TRUE(bar->addTabButton()->isVisibleTo(view(p))) << kind;
        if (c.text) {
            // Only scripture adds the text style, the study and the reading flow.
            const int expected = c.kind == TabKind::scripture ? 13 : 4;
            // The four are Larger, Smaller, the readout and Reset. Scripture adds nine: two
            // dividers, two headings, two text styles, the passage study and two reading flows.
            // Separators are actions as well, so they are counted.
            EXPECT_EQ(bar->textSettingsMenu()->actions().size(), expected) << kind;
        }
    }
    // The helps name the Linux keys; the accessible names are the designed ones.
    Pane p = pane({tab(TabKind::scripture, "43003016")});
    show(LayoutNode(p));
    PaneToolbar* bar = view(p)->toolbar();
    EXPECT_EQ(bar->backButton()->toolTip(), "Back — the verse you came from (Alt+Left)");
    EXPECT_EQ(bar->forwardButton()->accessibleName(), "Forward in reading history");
    EXPECT_EQ(bar->textSettingsButton()->accessibleName(), "Text settings");
    EXPECT_EQ(bar->addTabButton()->accessibleName(), "Add tab");
    EXPECT_EQ(bar->syncToggle()->width(), 30);
    // Back is disabled until a navigation records history.
    EXPECT_FALSE(bar->backButton()->isEnabled());
    // A recorded jump gives Back somewhere to go. Forward stays disabled until a step back has put
    // an entry on the forward stack, which is what the wait after the click looks for.
    controller->navigator().navigate(45, 1, 1, true);
    settle();
    EXPECT_TRUE(bar->backButton()->isEnabled());
    EXPECT_FALSE(bar->forwardButton()->isEnabled());
    bar->backButton()->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !controller->history().forwardStack().isEmpty(); }));
    settle();
    EXPECT_TRUE(bar->forwardButton()->isEnabled());
}

TEST_F(PanesTest, SyncToggleWritesPerKind) {
    struct Case {
        TabKind kind;
        QMap<QString, QString> state;
        // With no state stored, a scripture tab starts on and a commentary tab starts off. A
        // stored "0" turns scripture and map off, and a stored "1" turns commentary on.
        bool on;
        // The state key the toggle writes, "sync" for scripture and "follow" for commentary and
        // map, and the value expected after one click.
        QString key, writes;
        // A row without a help text leaves the tooltip unchecked.
        QString help;
    } cases[] = {
        {TabKind::scripture,
         {},
         true,
         "sync",
         "0",
         "Sync scroll: broadcasting the visible verse to commentary panes — click to stop"},
        {TabKind::scripture,
         {{"sync", "0"}},
         false,
         "sync",
         "",
         "Sync scroll: broadcast the visible verse to commentary panes"},
        {TabKind::scripture, {{"sync", ""}}, true, "sync", "0", ""},
        {TabKind::commentary, {}, false, "follow", "1", "Sync: follow the reading pane as you read"},
        {TabKind::commentary,
         {{"follow", "1"}},
         true,
         "follow",
         "",
         "Sync: following the reading pane — click to stop"},
        {TabKind::commentary, {{"follow", ""}}, false, "follow", "1", ""},
        {TabKind::map, {{"follow", ""}}, true, "follow", "0", ""},
        {TabKind::map, {{"follow", "0"}}, false, "follow", "", ""},
    };
    for (const Case& c : cases) {
        Pane p = pane({tab(c.kind, std::nullopt, c.state)});
        show(LayoutNode(p));
        QToolButton* toggle = view(p)->toolbar()->syncToggle();
        const std::string label =
            layout_model::rawValue(c.kind).toStdString() + " " + c.state.value(c.key).toStdString();
        EXPECT_EQ(toggle->property("on").toBool(), c.on) << label;
        if (!c.help.isEmpty()) {
            EXPECT_EQ(toggle->toolTip(), c.help) << label;
        }
        EXPECT_EQ(toggle->accessibleName(),
                  c.kind == TabKind::scripture ? "Broadcast scroll position" : "Follow reading pane");
        toggle->click();
        // The key must be present as well as equal: value() gives an empty string for a missing
        // key, so without contains() a click that wrote nothing could pass in some rows.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return controller->layout().pane(p.id)->tabs[0].state.contains(c.key) &&
                   controller->layout().pane(p.id)->tabs[0].state.value(c.key) == c.writes;
        })) << label;
        settle();
        // The toolbar and its toggle are looked up again after the state change, so the check does
        // not depend on the old button still being the one in use.
        EXPECT_EQ(view(p)->toolbar()->syncToggle()->property("on").toBool(), !c.on) << label;
    }
}

TEST_F(PanesTest, AddTabOffersOnlyTheOpenStores) {
    // The fixture opens the apparatus store alone: no dictionary, lexicon, commentary, library or atlas.
    Pane p = pane({tab(TabKind::search)});
    show(LayoutNode(p));
    // Built when it first opens (a pane's first showing builds no menu), with the same items.
    QMenu* opened = view(p)->toolbar()->addTabButton()->menu();
    EXPECT_TRUE(opened->actions().isEmpty());
    // popup() shows the menu and returns at once, whereas exec() would block the test until the
    // menu closed. Showing it is what fills it.
    opened->popup(QPoint(0, 0));
    EXPECT_EQ(menuTexts(opened), (QStringList{"Scripture Tab", "Research Tab", "People & Places Tab",
                                              "Topics Tab", "Notes Browser Tab"}));
    opened->hide();
    QMenu* menu = view(p)->toolbar()->addTabMenu();
    EXPECT_EQ(menu, opened);
    // Asking for the menu after it has been opened must give the same five items, not a second set
    // added to the first.
    EXPECT_EQ(menuTexts(menu), (QStringList{"Scripture Tab", "Research Tab", "People & Places Tab",
                                            "Topics Tab", "Notes Browser Tab"}));
    named(menu, "addTab.people")->trigger();
    ASSERT_TRUE(testsupport::waitUntil([&] { return controller->layout().pane(p.id)->tabs.size() == 2; }));
    EXPECT_EQ(controller->layout().pane(p.id)->tabs[1].kind, TabKind::people);
    EXPECT_EQ(controller->layout().pane(p.id)->activeTab, 1);
}

TEST_F(PanesTest, TextSettingsReadoutResetAndClamps) {
    settings().remove("readingFlow");  // the fixture reads paged; the menu shows the default
    Pane p = pane({tab(TabKind::scripture, "43003016")});
    show(LayoutNode(p));
    PaneToolbar* bar = view(p)->toolbar();
    QMenu* menu = bar->textSettingsMenu();
    EXPECT_EQ(menuTexts(menu),
              (QStringList{"Larger Text", "Smaller Text", "14 pt · everywhere", "Reset to 14 pt", "—",
                           "[Text]", "Dialogue Typography", "Traditional Verses", "—", "Start Passage Study",
                           "[Reading Flow]", "Paged Chapters", "Continuous Scroll"}));
    // The readout is a menu item used as a label, so it must not be clickable. Reset is disabled
    // as long as the size already is the default 14.
    EXPECT_FALSE(named(menu, "bodySizeReadout")->isEnabled());
    EXPECT_FALSE(named(menu, "resetBodySize")->isEnabled());
    EXPECT_TRUE(named(menu, "textStyle.dialogue")->isChecked());
    EXPECT_TRUE(named(menu, "readingFlow.continuous")->isChecked());
    EXPECT_FALSE(named(menu, "startPassageStudy")->isEnabled());  // no vault

    named(menu, "largerText")->trigger();
    ASSERT_TRUE(testsupport::waitUntil([&] { return settings().doubleValue("bodySize") == 15; }));
    settle();
    EXPECT_EQ(named(menu, "bodySizeReadout")->text(), "15 pt · everywhere");
    EXPECT_TRUE(named(menu, "resetBodySize")->isEnabled());
    named(menu, "resetBodySize")->trigger();
    EXPECT_EQ(settings().value("bodySize"), QVariant(14.0));

    // Sizes run from 10 to 28 in steps of 1. A step up from 27.5 would give 28.5 and is held at
    // 28; at either end a further step leaves the size alone.
    struct Case {
        double from;
        const char* item;
        double to;
    } clamps[] = {{28, "largerText", 28}, {10, "smallerText", 10}, {27.5, "largerText", 28}};
    for (const Case& c : clamps) {
        settings().setValue("bodySize", c.from);
        settle();
        named(menu, c.item)->trigger();
        // At a limit the setting does not change, so there is no new value to wait for; the due
        // timers are run and the size is then read.
        ASSERT_TRUE(testsupport::runTimersDueWithin(10));
        EXPECT_EQ(settings().doubleValue("bodySize"), c.to) << c.from;
    }

    named(menu, "textStyle.traditional")->trigger();
    named(menu, "readingFlow.paged")->trigger();
    EXPECT_EQ(settings().stringValue("textStyle"), "traditional");
    EXPECT_EQ(settings().stringValue("readingFlow"), "paged");
}

TEST_F(PanesTest, PassageStudyTakesTheTabPositionElseTheReader) {
    show(LayoutNode(pane({tab(TabKind::scripture, "43003016")})));
    // The reader is moved to chapter 1 of book 45, away from every passage named by the tabs
    // below, so a result of {45, 1} can only have come from the fallback.
    controller->navigator().navigate(45, 1, 1, true);
    struct Case {
        std::optional<QString> position;
        // A position reads as two digits for the book, three for the chapter and three for the
        // verse: "19023001" is book 19, chapter 23, verse 1. Chapter 0, as in "19000001", is
        // raised to 1, and text that is no number falls back to the reader.
        corpus::ChapterRef passage;
    } cases[] = {{"19023001", {19, 23}},
                 {"19000001", {19, 1}},
                 {std::nullopt, {45, 1}},
                 {"", {45, 1}},
                 {"Psalm", {45, 1}}};
    for (const Case& c : cases)
        EXPECT_EQ(desk::ScriptureTabState::chapter(tab(TabKind::scripture, c.position), *reader), c.passage)
            << c.position.value_or("none").toStdString();
    // With no tab at all the reader's own chapter is taken.
    EXPECT_EQ(desk::ScriptureTabState::chapter(std::nullopt, *reader), (corpus::ChapterRef{45, 1}));
}

TEST_F(PanesTest, PassageStudyOpensTheStudyNoteWithAVault) {
    // The study note's title needs the book table among the resources.
    QFile::copy(testsupport::resourcesDir() + "/books.json", resources.path() + "/books.json");
    QTemporaryDir folder;
    VaultKit::VaultModel vault(settings());
    vault.openVault(folder.path());
    ASSERT_TRUE(vault.vaultURL());
    // The fixture's controller is replaced by one that knows the vault; with a vault open, the
    // study item in the menu is enabled.
    controller = std::make_unique<desk::LayoutController>(*reader, &vault, *stores, false);
    Pane p = pane({tab(TabKind::scripture, "19023001")});
    show(LayoutNode(p));
    QAction* study = named(view(p)->toolbar()->textSettingsMenu(), "startPassageStudy");
    ASSERT_TRUE(study);
    EXPECT_TRUE(study->isEnabled());
    study->trigger();
    // All panes are searched, since the note may open in any of them. The tab is returned as a
    // copy, so it stays valid if the layout changes afterwards.
    const auto noteTab = [&]() -> std::optional<TabDescriptor> {
        for (const Pane& each : controller->layout().panes())
            for (const TabDescriptor& t : each.tabs)
                if (t.kind == TabKind::note) return t;
        return std::nullopt;
    };
    ASSERT_TRUE(testsupport::waitUntil([&] { return noteTab().has_value(); }));
    EXPECT_TRUE(noteTab()->resourceID.contains("Studies/")) << noteTab()->resourceID.toStdString();
    // The controller holds a pointer to the vault, a local of this test, but as a fixture member
    // it would outlive it. Both members are therefore dropped before the body ends, the tree ahead
    // of the controller.
    tree.reset();
    controller.reset();
}

// ---- Drop ----

TEST(PaneDropZones, ZoneRuleOnA400By300Pane) {
    // The sides win over top and bottom: (350, 20) is trailing and (10, 10) leading, although both
    // lie near the top. A point exactly a quarter in, x = 100 of 400 or y = 75 of 300, already
    // belongs to the centre.
    struct Case {
        QPointF at;
        DropZone zone;
    } cases[] = {
        {{50, 150}, DropZone::leading},   {{350, 20}, DropZone::trailing}, {{200, 20}, DropZone::top},
        {{200, 280}, DropZone::bottom},   {{200, 150}, DropZone::centre},  {{100, 150}, DropZone::centre},
        {{300, 150}, DropZone::centre},   {{200, 75}, DropZone::centre},   {{10, 10}, DropZone::leading},
        {{399, 299}, DropZone::trailing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desk::PaneDrop::zoneAt(c.at, {400, 300}), c.zone) << c.at.x() << "," << c.at.y();
    // Without a width or a height no edge can be told, so even a point close to the corner gives
    // the centre.
    for (QSizeF unmeasured : {QSizeF(0, 0), QSizeF(400, 0), QSizeF(0, 300)})
        EXPECT_EQ(desk::PaneDrop::zoneAt({10, 10}, unmeasured), DropZone::centre);
}

struct DropTest : PanesTest {
    // The caller owns the data. In a call such as dropAt(a, at, text("...").get()) the temporary
    // lives until the whole statement ends, so the pointer is good for the length of the drop.
    std::unique_ptr<QMimeData> text(const QString& t) {
        auto data = std::make_unique<QMimeData>();
        data->setText(t);
        return data;
    }
    // A drop at a zone of a pane's view, through its delegate as the drag events would.
    bool dropAt(const Pane& target, std::optional<QPointF> at, const QMimeData* data) {
        app::PaneDropDelegate delegate = view(target)->dropDelegate();
        // Without a point no update is sent, as if the drop came before any drag movement.
        if (at) delegate.dropUpdated(*at);
        const bool accepted = delegate.performDrop(data);
        // The layout changes after performDrop() has returned, so the due timers run before the
        // caller looks at it. It is an EXPECT because ASSERT needs a function returning void.
        EXPECT_TRUE(testsupport::runTimersDueWithin(10));
        settle();
        return accepted;
    }
};

TEST_F(DropTest, ModulePayloadsOpenATabOrNothing) {
    Pane a = pane({tab(TabKind::scripture, "43003016")});
    show(LayoutNode(a), {800, 600});
    // 700 of 800 pixels lies in the right-hand edge zone, so an accepted payload splits the pane
    // and a wrongly accepted one would be plain to see.
    const QPointF trailing(700, 300);

    // A wrong case, no kind, a kind that may not be opened by a drop, no prefix and a leading
    // space. "module:canvas" does decode as a payload, so it has to be turned down later, when the
    // tab would be opened.
    for (const char* junk : {"module:Search", "module:", "module:canvas", "Search", " module:search"}) {
        const layout_model::Layout before = controller->layout();
        dropAt(a, trailing, text(QString::fromUtf8(junk)).get());
        EXPECT_EQ(controller->layout(), before) << junk;
    }

    EXPECT_TRUE(dropAt(a, trailing, text("module:search").get()));
    const LayoutNode& root = controller->layout().root;
    // A trailing drop keeps the old pane as the first half and puts the new one second, side by
    // side at equal shares, and makes the new pane active.
    ASSERT_TRUE(root.asSplit());
    EXPECT_EQ(root.asSplit()->axis, Axis::horizontal);
    EXPECT_DOUBLE_EQ(root.asSplit()->ratio, 0.5);
    ASSERT_TRUE(root.asSplit()->first.asPane());
    EXPECT_EQ(root.asSplit()->first.asPane()->id, a.id);
    const Pane* added = root.asSplit()->second.asPane();
    ASSERT_TRUE(added);
    ASSERT_EQ(added->tabs.size(), 1);
    EXPECT_EQ(added->tabs[0].kind, TabKind::search);
    EXPECT_EQ(controller->activePaneID(), added->id);
}

TEST_F(DropTest, TabPayloadsMoveTheTab) {
    Pane a = pane({tab(TabKind::scripture, "43003016"), tab(TabKind::search)});
    Pane b = pane({tab(TabKind::notes)});
    show(split(a, b), {800, 600});
    const QString id = a.tabs[1].id.toString(QUuid::WithoutBraces);

    // Either case of the UUID moves the tab into the other pane's centre and activates it there.
    EXPECT_TRUE(dropAt(b, QPointF(200, 300), text(id.toLower()).get()));
    ASSERT_EQ(controller->layout().pane(b.id)->tabs.size(), 2);
    // The id is the same as before the drop: the tab itself has moved, and no new one was made in
    // its place.
    EXPECT_EQ(controller->layout().pane(b.id)->tabs[1].id, a.tabs[1].id);
    EXPECT_EQ(controller->layout().pane(b.id)->activeTab, 1);
    EXPECT_EQ(controller->activePaneID(), b.id);
    EXPECT_TRUE(dropAt(a, std::nullopt, text(id.toUpper()).get()));  // no update: the centre
    // The tab is home again, which leaves the other pane with one tab, as the last part of this
    // test needs.
    EXPECT_EQ(controller->layout().pane(a.id)->tabs.size(), 2);
    EXPECT_EQ(controller->activePaneID(), a.id);

    // A pane's only tab dropped on its own edge changes nothing.
    const layout_model::Layout before = controller->layout();
    const QString only = b.tabs[0].id.toString(QUuid::WithoutBraces).toUpper();
    dropAt(b, QPointF(200, 590), text(only).get());
    EXPECT_EQ(controller->layout(), before);
}

TEST_F(DropTest, EveryDropClearsEveryHighlightAndNoTextIsRefused) {
    Pane a = pane({tab(TabKind::scripture, "43003016")});
    Pane b = pane({tab(TabKind::notes)});
    show(split(a, b), {1600, 600});
    // The spy has to exist before the drop, because it records only signals sent after its
    // creation.
    QSignalSpy finished(&platform::AppNotifications::shared(), &platform::AppNotifications::posted);

    view(a)->dropDelegate().dropUpdated({10, 300});
    view(b)->dropDelegate().dropUpdated({400, 300});
    EXPECT_EQ(view(a)->dropZone(), DropZone::leading);
    EXPECT_EQ(view(b)->dropZone(), DropZone::centre);
    QMimeData empty;
    const layout_model::Layout before = controller->layout();
    // Data without text is refused, yet the end of the drop is still announced. That notice also
    // clears the highlight in the other pane, which never received the drop.
    EXPECT_FALSE(view(b)->dropDelegate().performDrop(&empty));
    EXPECT_EQ(view(a)->dropZone(), std::nullopt);
    EXPECT_EQ(view(b)->dropZone(), std::nullopt);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished[0][0].toString(), "paneDropFinished");
    ASSERT_TRUE(testsupport::runTimersDueWithin(10));
    EXPECT_EQ(controller->layout(), before);

    // A drag that leaves clears its zone; a plain hover clears a highlight a drag left behind.
    view(a)->dropDelegate().dropUpdated({10, 300});
    view(a)->dropDelegate().dropExited();
    EXPECT_EQ(view(a)->dropZone(), std::nullopt);
    view(a)->dropDelegate().dropUpdated({10, 300});
    // The old position differs from the new one, so this is a real movement of the pointer inside
    // the pane.
    QHoverEvent hover(QEvent::HoverMove, QPointF(20, 20), QPointF(20, 20), QPointF(19, 19));
    QApplication::sendEvent(view(a), &hover);
    EXPECT_EQ(view(a)->dropZone(), std::nullopt);
}

TEST_F(DropTest, HighlightIsTheInsetZone) {
    Pane a = pane({tab(TabKind::scripture, "43003016")});
    show(LayoutNode(a), {800, 600});
    // The rectangles below are worked out for exactly this size, so it is checked first.
    ASSERT_EQ(view(a)->paneSize(), QSizeF(800, 600));
    struct Case {
        QPointF at;
        // QRect takes its second corner as the last pixel inside. The left half runs from 0 to
        // 400; inset by 5 on each side it covers 5 to 395, whose last pixel is 394. The right half
        // starts at 405 and the bottom half at 305 in the same way.
        QRect highlight;
    } cases[] = {{{100, 300}, QRect(QPoint(5, 5), QPoint(394, 594))},
                 {{400, 300}, QRect(QPoint(5, 5), QPoint(794, 594))},
                 {{700, 300}, QRect(QPoint(405, 5), QPoint(794, 594))},
                 {{400, 590}, QRect(QPoint(5, 305), QPoint(794, 594))}};
    for (const Case& c : cases) {
        view(a)->dropDelegate().dropUpdated(c.at);
        EXPECT_TRUE(view(a)->dropHighlight()->isOn());
        // (5, 5) to (395, 595) in the pane's continuous coordinates.
        EXPECT_EQ(view(a)->dropHighlight()->geometry(), c.highlight) << c.at.x();
    }
    view(a)->dropDelegate().dropExited();
    EXPECT_FALSE(view(a)->dropHighlight()->isOn());
    // isOn() goes false at once, but the widget may stay visible a little longer, so its hiding is
    // given up to a second.
    EXPECT_TRUE(testsupport::waitUntil([&] { return view(a)->dropHighlight()->isHidden(); }, 1000));

    // A real drag event carrying text that means nothing is not taken.
    auto data = text("not a payload");
    // The event keeps only a pointer to the data, so the data is held in a named variable that
    // outlives it.
    QDragEnterEvent refused(QPoint(10, 10), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view(a), &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(view(a)->dropZone(), std::nullopt);
    auto module = text("module:map");
    QDragEnterEvent taken(QPoint(10, 10), Qt::MoveAction, module.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view(a), &taken);
    EXPECT_TRUE(taken.isAccepted());
    // (10, 10) is near both the left and the top edge, and the side wins here too. Entering alone
    // sets the zone, with no move event needed.
    EXPECT_EQ(view(a)->dropZone(), DropZone::leading);
}

TEST(DragPayloads, DecodeTable) {
    using layout_model::DragPayload;
    const QUuid id = QUuid::createUuid();
    const QString upper = id.toString(QUuid::WithoutBraces).toUpper();
    struct Case {
        QString text;
        // An empty payload stands for text that is not understood. For a tab only the id counts;
        // its kind reads scripture whatever the tab really is.
        DragPayload payload;
    } cases[] = {
        {"module:dictionary", {DragPayload::Type::module, TabKind::dictionary, {}}},
        {"module:canvas", {DragPayload::Type::module, TabKind::canvas, {}}},
        {"module:Search", {}},
        {"module:", {}},
        {"", {}},
        {upper, {DragPayload::Type::tab, TabKind::scripture, id}},
        {upper.toLower(), {DragPayload::Type::tab, TabKind::scripture, id}},
        {"{" + upper + "}", {}},
        {upper + " ", {}},
        {upper.left(35) + "g", {}},
        {"module:" + upper, {}},
    };
    // Matching is exact: braces, a trailing space, or a UUID after "module:" make the text
    // meaningless, and so does a "g" in the last place, although the length is still 36. Only the
    // letter case of a UUID is free.
    for (const Case& c : cases) EXPECT_EQ(DragPayload::decode(c.text), c.payload) << c.text.toStdString();
    EXPECT_EQ(DragPayload::moduleText(TabKind::map), "module:map");
    // The text is written in upper case whichever case decode() accepts, the same form that the
    // chips put on a drag.
    EXPECT_EQ(DragPayload::tabText(id), upper);
}

}  // namespace
}  // namespace panestest
