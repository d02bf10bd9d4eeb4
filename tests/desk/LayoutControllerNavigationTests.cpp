/*
 * Drives the desk's navigator and checks where the reader lands and which side effects come with
 * the move. A full navigate moves the reader, re-points scripture and commentary tabs, sets the
 * visible verse, records history, counts the chapter's word encounters and announces a label. The
 * narrower ways to move, moveReader and the sync after a layout is replaced, are checked for the
 * effects they must leave out. Verses travel as one number, book * 1,000,000 + chapter * 1,000 +
 * verse, so John 3:16 is 43003016. The tests share the reader, settings and stores with the
 * controller, so a case in a loop first brings the reader back to a known chapter.
 */
#include "DeskFixture.h"
#include "corpus/VerseID.h"

#include <QSignalSpy>

using namespace desktest;
using desk::LayoutController;

namespace {

using At = std::pair<std::int64_t, std::int64_t>;

// Collects each label the navigator announces in `announced`, so a test can check both the text
// and the number of announcements. The callback is registered after make(), because it belongs to
// the navigator of that controller.
struct NavigationTest : DeskTest {
    std::unique_ptr<LayoutController> desk;
    QStringList announced;
    void SetUp() override {
        DeskTest::SetUp();
        desk = make();
        desk->navigator().setOnNavigate([this](const QString& label) { announced << label; });
    }
    // Reads the count from the vocabulary store itself, so it shows what a move recorded there.
    std::int64_t encounters(const QString& id) const { return stores->vocab()->encounterCount(id); }
    At readerAt() const { return {reader->bookNum(), reader->chapterNum()}; }
    std::optional<QString> positionOf(const Pane& p, qsizetype tab = 0) const {
        return desk->layout().pane(p.id)->tabs[tab].position;
    }
};

}  // namespace

TEST_F(NavigationTest, NavigateMovesTheReaderRepointsCountsAndAnnounces) {
    QSignalSpy visible(desk.get(), &LayoutController::visibleVerseIDChanged);
    desk->navigator().navigate(43, 3, 16, true);
    EXPECT_EQ(readerAt(), At(43, 3));
    EXPECT_EQ(settings->intValue("position.book"), 43);
    EXPECT_EQ(desk->layout().panes().first().tabs.first().position, "43003016");
    EXPECT_EQ(desk->visibleVerseID(), 43003016);
    EXPECT_EQ(visible.count(), 1);
    // No verse was visible before the move, so the entry pushed is verse 1 of the reader's
    // chapter, Genesis 1:1.
    EXPECT_EQ(desk->history().backStack(), QList<std::int64_t>{1001001});
    EXPECT_EQ(announced, QStringList{"John 3"});
    EXPECT_TRUE(desk->persistence().hasPendingSave());
    EXPECT_EQ(encounters("G25"), 1);
    EXPECT_EQ(encounters("G2316"), 1);
    EXPECT_EQ(encounters("H430"), 0);

    // To the verse already shown: the stacks stay exactly as they were, everything else still happens.
    desk->history().setForwardStack({19023001});
    // The forward entry was planted by hand: had this move been recorded, the forward stack would
    // be empty afterwards and the back stack would have grown.
    desk->navigator().navigate(43, 3, 16, true);
    EXPECT_EQ(desk->history().backStack(), QList<std::int64_t>{1001001});
    EXPECT_EQ(desk->history().forwardStack(), QList<std::int64_t>{19023001});
    EXPECT_EQ(announced.size(), 2);
    EXPECT_EQ(encounters("G25"), 2);  // every navigate counts the whole chapter again

    // Another verse of the same chapter counts again too; a missing book is announced with "?".
    desk->navigator().navigate(43, 3, 17, false);
    EXPECT_EQ(encounters("G2316"), 3);
    desk->navigator().navigate(70, 2, 1, false);
    EXPECT_EQ(announced.last(), "? 2");

    // Numbers whose identifier would overflow name no verse: nothing moves.
    const auto before = readerAt();
    // Multiplying the largest book number by 1,000,000, or the smallest chapter number by 1,000,
    // does not fit 64 bits. Both calls must stop before any effect, so the four announcements made
    // so far stay four.
    desk->navigator().navigate(std::numeric_limits<std::int64_t>::max(), 1, 1, true);
    desk->navigator().navigate(1, std::numeric_limits<std::int64_t>::min(), 1, true);
    EXPECT_EQ(readerAt(), before);
    EXPECT_EQ(announced.size(), 4);
}

TEST_F(NavigationTest, HistoryKeepsAHundredAndStepsBothWays) {
    // Each move pushes the verse it leaves: move 1 pushes 1001001, move 2 pushes 19001001 and move
    // 101 pushes 19100001. That makes 101 entries for a stack that holds 100.
    for (int i = 1; i <= 101; ++i) desk->navigator().navigate(19, i, 1, true);
    ASSERT_EQ(desk->history().backStack().size(), 100);
    // The first move pushed Genesis 1:1; the 101st push dropped it.
    EXPECT_EQ(desk->history().backStack().first(), 19001001);
    EXPECT_EQ(desk->history().backStack().last(), 19100001);

    // Going back takes 19100001 off the back stack and puts the verse being left, 19101001, on the
    // forward stack. Going forward does the reverse, so the sizes run 100, 99, 100.
    desk->navigator().goBack();
    EXPECT_EQ(readerAt(), At(19, 100));
    EXPECT_EQ(desk->history().forwardStack(), QList<std::int64_t>{19101001});
    EXPECT_EQ(desk->history().backStack().size(), 99);
    desk->navigator().goForward();
    EXPECT_EQ(readerAt(), At(19, 101));
    EXPECT_TRUE(desk->history().forwardStack().isEmpty());
    EXPECT_EQ(desk->history().backStack().size(), 100);

    // A recorded move after stepping back leaves nothing to go forward to.
    desk->navigator().goBack();
    desk->navigator().navigate(43, 3, 16, true);
    EXPECT_TRUE(desk->history().forwardStack().isEmpty());
}

TEST_F(NavigationTest, EmptyHistoryAndOutOfRangeEntries) {
    QSignalSpy back(&desk->history(), &desk::DeskHistory::backStackChanged);
    QSignalSpy forward(&desk->history(), &desk::DeskHistory::forwardStackChanged);
    // With nothing to step to, neither stack may change. Pushing the current verse before looking
    // for an entry would leave a forward entry here.
    desk->navigator().goBack();
    desk->navigator().goForward();
    EXPECT_EQ(back.count() + forward.count(), 0);
    EXPECT_TRUE(desk->history().forwardStack().isEmpty());
    EXPECT_TRUE(announced.isEmpty());

    // Entries outside the canon are dropped without moving; chapter 0 becomes 1, verse 0 becomes 1, and
    // a chapter past the book's end is clamped to its last.
    const struct {
        // An entry without `lands` must leave the reader at Genesis 1:1, and its `verse` is not
        // compared. 22999010 splits into book 22, chapter 999, verse 10: the chapter is clamped to
        // 8 and the verse is kept, which gives 22008010.
        std::int64_t entry;
        std::optional<At> lands;
        std::int64_t verse;
    } cases[] = {
        {67000001, std::nullopt, 0},     {999999, std::nullopt, 0},
        {-43003016, std::nullopt, 0},    {43000000, At(43, 1), 43001001},
        {22999010, At(22, 8), 22008010}, {2005003, At(2, 1), 2001003},  // not in the book list: one chapter
    };
    for (const auto& c : cases) {
        // Starts each case at a known verse without recording it, so the only forward entry
        // goBack() can produce is 1001001.
        desk->navigator().navigate(1, 1, 1, false);
        desk->history().setBackStack({c.entry});
        desk->history().setForwardStack({});
        desk->navigator().goBack();
        EXPECT_TRUE(desk->history().backStack().isEmpty()) << c.entry;
        // The verse being left is pushed forward even when the entry itself is dropped.
        EXPECT_EQ(desk->history().forwardStack(), QList<std::int64_t>{1001001}) << c.entry;
        EXPECT_EQ(readerAt(), c.lands.value_or(At(1, 1))) << c.entry;
        if (c.lands) {
            EXPECT_EQ(desk->visibleVerseID(), c.verse) << c.entry;
        }
    }
}

TEST_F(NavigationTest, LinkedPanesFollowAndOthersDoNot) {
    // The panes cover the ways a pane can relate to a move: two sharing link set A, one alone in
    // B, one in no set, one without any verse tab, and one in C that holds a commentary but no
    // scripture.
    const Pane a1 = pane({tab(TabKind::scripture, "1001001"), tab(TabKind::commentary, "1001001")}, "A");
    const Pane a2 = pane({tab(TabKind::scripture, "1001001")}, "A");
    const Pane b = pane({tab(TabKind::scripture, "1001001")}, "B");
    const Pane lone = pane({tab(TabKind::scripture, "1001001"), tab(TabKind::map)});
    const Pane notes = pane({tab(TabKind::notes), tab(TabKind::search)});
    const Pane commentary = pane({tab(TabKind::commentary, "1001001")}, "C");
    const Layout desk6(split(split(a1, a2), split(split(b, lone), split(notes, commentary))));
    const QList<Pane> all{a1, a2, b, lone, notes, commentary};

    // An active pane with a scripture tab moves its own link set, or just itself when unlinked. An
    // active pane without one, even a linked commentary pane, moves scripture and commentary tabs
    // in all panes. `notes` is missing from `moved` because it has no such tab.
    const struct {
        const char* from;
        Pane active;
        QList<Pane> moved;
    } cases[] = {
        {"a linked pane", a1, {a1, a2}},
        {"the other linked pane", a2, {a1, a2}},
        {"the only pane of its set", b, {b}},
        {"an unlinked pane", lone, {lone}},
        {"a pane without scripture", notes, {a1, a2, b, lone, commentary}},
        {"a commentary pane", commentary, {a1, a2, b, lone, commentary}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        // Puts the original positions back, under the same pane ids, so no case sees the moves of
        // the one before.
        desk->replaceLayout(desk6);
        desk->setActivePaneID(c.active.id);
        desk->navigator().navigate(19, 23, 2, true);
        for (const Pane& p : all) {
            const Pane now = *desk->layout().pane(p.id);
            for (qsizetype t = 0; t < p.tabs.size(); ++t) {
                const bool follows =
                    p.tabs[t].kind == TabKind::scripture || p.tabs[t].kind == TabKind::commentary;
                // Both conditions are needed: the map tab in `lone` keeps its empty position even
                // when its pane moves.
                const bool expected = follows && c.moved.contains(p);
                EXPECT_EQ(now.tabs[t].position,
                          expected ? std::optional<QString>("19023002") : p.tabs[t].position);
                EXPECT_EQ(now.tabs[t].state, p.tabs[t].state);
            }
            EXPECT_EQ(now.activeTab, p.activeTab);
        }
    }
    // Publishing once per re-pointed pane.
    desk->replaceLayout(desk6);
    desk->setActivePaneID(notes.id);
    QSignalSpy published(desk.get(), &LayoutController::layoutChanged);
    desk->navigator().navigate(43, 3, 1, true);
    // Six tabs change in five panes, because a1 holds both a scripture and a commentary tab. One
    // signal for each tab would give 6.
    EXPECT_EQ(published.count(), 5);
}

TEST_F(NavigationTest, ChapterStepsAcrossBooksAndAtTheEnds) {
    const struct {
        At from;
        bool next;
        At lands;
    } cases[] = {
        {{1, 1}, false, {1, 1}},      // Genesis 1 goes to Genesis 1:1 again
        {{66, 22}, true, {66, 22}},   // Revelation 22 goes to its own verse 1
        {{2, 1}, false, {1, 50}},     // the last chapter of the book before
        {{1, 50}, true, {2, 1}},      // the first chapter of the next book
        {{19, 5}, false, {19, 4}},    //
        {{19, 23}, true, {19, 24}},   //
        {{20, 1}, false, {19, 150}},  //
        {{18, 1}, true, {19, 1}},     // a book missing from the list counts one chapter
        {{19, 1}, false, {18, 1}},    //
        {{66, 30}, true, {66, 30}},   // beyond the end of book 66
        {{0, 0}, false, {0, 0}},      // below the start
    };
    for (const auto& c : cases) {
        // Verse 7 makes a step that stays in its chapter visible: it lands on verse 1 and is
        // recorded. From verse 1 it would be a move to the verse already shown, which records
        // nothing.
        desk->navigator().navigate(c.from.first, c.from.second, 7, false);
        if (c.next)
            desk->navigator().nextChapter();
        else
            desk->navigator().previousChapter();
        EXPECT_EQ(readerAt(), c.lands)
            << c.from.first << ":" << c.from.second << (c.next ? " next" : " previous");
        EXPECT_EQ(corpus::VerseID::verse(*desk->visibleVerseID()), 1);
        // The chapter steps record history.
        EXPECT_EQ(desk->history().backStack().last(), c.from.first * 1'000'000 + c.from.second * 1'000 + 7);
    }

    using Adjacent = std::optional<At>;
    // At either end adjacentChapter() returns nothing, while the step methods above fall back to
    // the current chapter.
    EXPECT_EQ(desk->navigator().adjacentChapter(1, 1, -1), Adjacent());
    EXPECT_EQ(desk->navigator().adjacentChapter(66, 22, 1), Adjacent());
    // Only the sign of the step matters: above zero means one chapter on, zero or below means one
    // chapter back. So 5 from John 21 gives Acts 1, and -9 from John 3 gives John 2.
    EXPECT_EQ(desk->navigator().adjacentChapter(2, 1, 0), Adjacent(At(1, 50)));
    EXPECT_EQ(desk->navigator().adjacentChapter(43, 21, 5), Adjacent(At(44, 1)));
    EXPECT_EQ(desk->navigator().adjacentChapter(43, 3, 1), Adjacent(At(43, 4)));
    EXPECT_EQ(desk->navigator().adjacentChapter(43, 3, -9), Adjacent(At(43, 2)));

    EXPECT_EQ(desk->navigator().chapterLabel(99, 4), "? 4");
    EXPECT_EQ(desk->navigator().chapterLabel(22, 8), "Song of Solomon 8");
    EXPECT_EQ(desk->navigator().chapterCount(99), 1);
    EXPECT_EQ(desk->navigator().chapterCount(19), 150);
}

TEST_F(NavigationTest, MoveReaderCountsOnlyWhenTheChapterChanges) {
    desk->navigator().moveReader(1, 1);  // the reader's own chapter: nothing at all
    EXPECT_TRUE(announced.isEmpty());
    EXPECT_EQ(encounters("H430"), 0);

    desk->navigator().moveReader(43, 3);
    // The second call finds the reader already in John 3 and does nothing, hence one announcement
    // and one count.
    desk->navigator().moveReader(43, 3);
    EXPECT_EQ(readerAt(), At(43, 3));
    EXPECT_EQ(announced, QStringList{"John 3"});
    EXPECT_EQ(encounters("G25"), 1);
    // No history, no tab re-pointing, no visible verse.
    EXPECT_TRUE(desk->history().backStack().isEmpty());
    EXPECT_EQ(desk->layout().panes().first().tabs.first().position, "1001001");
    EXPECT_EQ(desk->visibleVerseID(), std::nullopt);

    // Leaving and returning are two real changes, so John 3 is counted a second time and Genesis 1
    // for the first.
    desk->navigator().moveReader(1, 1);
    desk->navigator().moveReader(43, 3);
    EXPECT_EQ(encounters("G25"), 2);
    EXPECT_EQ(encounters("H430"), 1);
}

TEST_F(NavigationTest, SyncFollowsOnlyUsablePositions) {
    // A usable position is a whole number, with an optional plus sign, that names an existing book
    // and chapter. 1000999 reads as chapter 0 of book 1, and the twenty nines do not fit 64 bits.
    // The verse is not checked against the chapter's length, so 66022999 is followed.
    const struct {
        const char* position;
        bool follows;
    } cases[] = {
        {"", false},          {"abc", false},      {"12", false},
        {"1000999", false},   {"67000001", false}, {"-43003016", false},
        {"4300 3016", false}, {"+", false},        {"99999999999999999999", false},
        {"+43003016", true},  {"66022999", true},
    };
    for (const auto& c : cases) {
        // Returning from a followed position is itself an announced move, so the list is cleared
        // before the layout is replaced.
        desk->navigator().moveReader(1, 1);
        announced.clear();
        const Pane p = pane({tab(TabKind::scripture, QString(c.position))});
        desk->replaceLayout(Layout(p));
        EXPECT_EQ(readerAt() != At(1, 1), c.follows) << c.position;
        // Syncing is silent: no history and no announcement.
        EXPECT_TRUE(announced.isEmpty());
        EXPECT_TRUE(desk->history().backStack().isEmpty());
    }
    // The shown tab decides: a scripture tab behind a notes tab is not followed.
    desk->navigator().moveReader(1, 1);
    desk->replaceLayout(Layout(pane({tab(TabKind::scripture, "43003016"), tab(TabKind::notes)}, "A", 1)));
    EXPECT_EQ(readerAt(), At(1, 1));
    // Nor does it count encounters (only the moves back to Genesis 1 did).
    EXPECT_EQ(encounters("G25"), 0);
}

TEST_F(NavigationTest, CurrentVerseIsTheVisibleOneElseVerseOneOfTheReader) {
    // Setting the reader directly bypasses the navigator, so no visible verse exists yet and verse
    // 1 is filled in: 19 * 1,000,000 + 23 * 1,000 + 1.
    reader->setBookNum(19);
    reader->setChapterNum(23);
    EXPECT_EQ(desk->navigator().currentVerseID(), 19023001);
    EXPECT_EQ(desk->currentPosition(), "19023001");
    desk->setVisibleVerseID(19023003);
    EXPECT_EQ(desk->navigator().currentVerseID(), 19023003);
    // The position text is built from the reader's chapter and ignores the visible verse, unlike
    // currentVerseID().
    EXPECT_EQ(desk->currentPosition(), "19023001");
    // The recorded history entry is the visible verse.
    desk->navigator().navigate(43, 3, 16, true);
    EXPECT_EQ(desk->history().backStack(), QList<std::int64_t>{19023003});
}

// Builds the desk without the Strong's store. NavigationTest::SetUp() is not run, so no
// announcement callback is set and the moves must work without one.
struct NavigationWithoutStrongsTest : NavigationTest {
    void SetUp() override {
        setUpDesk(false);
        desk = make();
    }
};

TEST_F(NavigationWithoutStrongsTest, MissingStoreSkipsCounting) {
    ASSERT_EQ(stores->strongs(), nullptr);
    desk->navigator().navigate(43, 3, 16, true);
    desk->navigator().moveReader(1, 1);
    // The vocabulary store can still be read here; it is the counting that is skipped, while the
    // reader moves as usual.
    EXPECT_EQ(encounters("G25"), 0);
    EXPECT_EQ(readerAt(), At(1, 1));
}
