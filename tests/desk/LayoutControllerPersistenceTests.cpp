/*
 * Checks how the desk reaches disk and comes back. A change made through the controller marks a
 * save as pending; the debounce timer, flush() or the application's quit signal then writes the
 * launch layout, and the tests decode the file to see what was stored. The study desk is a second
 * file, written and deleted on request and loaded again as desk 5. The tests also cover start-up
 * with a usable or unusable file, presets with undo, and the thread that does the writing. Where
 * the absence of a write is the point, pending saves are flushed or the file is removed first.
 */
#include "DeskFixture.h"
#include "layout_model/SeedLayouts.h"
#include "platform/FileWriteQueue.h"
#include "platform/SaveFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <thread>

using namespace desktest;
using desk::DeskPersistence;
using desk::LayoutController;
namespace SeedLayouts = layout_model::SeedLayouts;

namespace {

// The state entry "scroll" of the first tab of the stored launch layout.
QString storedScroll(const QString& path) {
    // The two placeholder texts keep failures apart: one for a file that does not decode, the
    // other for a layout without the entry.
    const auto stored = Layout::decodeValidated(readFile(path));
    if (!stored) return "<unreadable>";
    return stored->panes().first().tabs.first().state.value("scroll", "<none>");
}

}  // namespace

TEST_F(DeskTest, BurstOfChangesWritesTheLaunchLayoutOnceAfterTheLast) {
    auto desk = make();
    desk->persistence().setDebounceInterval(DeskPersistence::saveDebounceMs);  // the real pause, 300 ms gaps
    const QUuid first = desk->layout().panes().first().tabs.first().id;
    QElapsedTimer sinceLast;
    for (int i = 1; i <= 3; ++i) {
        // Checked before the next change is made, when 300 ms have passed since the previous one.
        // A file here would mean that the pause ended inside the burst.
        if (i > 1) {
            QTest::qWait(300);
            EXPECT_FALSE(QFile::exists(layoutFile())) << "written inside the burst, before change " << i;
        }
        desk->setTabState(first, "scroll", QString::number(i));
        // Restarted on each pass, so after the loop it measures from the third change.
        sinceLast.start();
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFile::exists(layoutFile()); }, 15000));
    // Timers may fire a few percent early; never before most of the pause has passed.
    EXPECT_GE(sinceLast.elapsed(), DeskPersistence::saveDebounceMs * 9 / 10);
    EXPECT_EQ(storedScroll(layoutFile()), "3");
    EXPECT_FALSE(desk->persistence().hasPendingSave());

    // Nothing else was pending: the file is not written again.
    QFile::remove(layoutFile());
    // One and a half pauses leave room for a leftover timer to fire. The file was removed, so a
    // second write would bring it back.
    ASSERT_TRUE(testsupport::runTimersDueWithin(DeskPersistence::saveDebounceMs * 3 / 2));
    EXPECT_FALSE(QFile::exists(layoutFile()));
}

TEST_F(DeskTest, PendingSaveIsWrittenWhenTheApplicationQuits) {
    auto desk = make();
    // A minute is far longer than the test runs, so the timer cannot be what writes the file.
    desk->persistence().setDebounceInterval(60'000);
    desk->persistence().flush();  // nothing pending: nothing written
    EXPECT_FALSE(QFile::exists(layoutFile()));

    desk->setTabState(desk->layout().panes().first().tabs.first().id, "scroll", "7");
    ASSERT_TRUE(desk->persistence().hasPendingSave());
    // Emits the quit signal by name without ending the application. The direct connection makes
    // the call return after the emission, so the file can be read on the next line.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(storedScroll(layoutFile()), "7");
    EXPECT_FALSE(desk->persistence().hasPendingSave());
}

TEST_F(DeskTest, UITestIgnoresAndNeverWritesTheLaunchLayoutButSavesTheStudyDesk) {
    // A valid stored desk whose shape differs from the seed: if it were loaded, the shape check
    // below would fail.
    const QByteArray stored = SeedLayouts::parallel("1001001").encoded();
    writeFile(layoutFile(), stored);
    reader->setBookNum(43);
    reader->setChapterNum(3);

    auto desk = make(true);
    EXPECT_TRUE(desk->isUITest());
    EXPECT_EQ(shape(desk->layout()), shape(SeedLayouts::single("43003001")));

    // Four different ways to change the desk, none of which may leave a save pending in a UI test.
    desk->setTabState(desk->layout().panes().first().tabs.first().id, "scroll", "1");
    desk->addTab(TabKind::map);
    desk->applyDesk(2);
    desk->navigator().navigate(19, 23, 1, true);
    EXPECT_FALSE(desk->persistence().hasPendingSave());
    // Tries each route to the file in turn, flush, quit and timer, before comparing the stored
    // bytes.
    desk->persistence().flush();
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    ASSERT_TRUE(testsupport::runTimersDueWithin(kSaveIntervalMs * 2));
    EXPECT_EQ(readFile(layoutFile()), stored);

    desk->persistence().saveStudyDesk(desk->layout());
    const auto saved = Layout::decodeValidated(readFile(studyDeskFile()));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, desk->layout());
}

TEST_F(DeskTest, UnusableLaunchLayoutGivesTheSeedDeskAndStaysUntouchedUntilTheFirstChange) {
    QByteArray newer = SeedLayouts::researchDesk("1001001").encoded();
    newer.replace("\"schemaVersion\":1", "\"schemaVersion\":2");
    // Guards the case itself: replace() does nothing when the text is not found, and the document
    // would then be an ordinary readable version 1.
    ASSERT_TRUE(newer.contains("\"schemaVersion\":2"));
    // Encodes without trouble but is refused on loading, because its only tab is a canvas.
    Layout canvasOnly = SeedLayouts::single("1001001");
    Pane onlyCanvas = canvasOnly.panes().first();
    onlyCanvas.tabs = {tab(TabKind::canvas)};
    canvasOnly.replacePane(onlyCanvas);

    // `contents` and `directory` together describe what stands at the file's path: nothing, a file
    // with these bytes (possibly none), or a folder.
    struct Case {
        const char* name;
        std::optional<QByteArray> contents;  // absent: no file
        bool directory = false;
    };
    const Case cases[] = {
        {"missing", std::nullopt},
        {"empty", QByteArray()},
        {"not JSON", QByteArray("{\"schemaVersion\": 1, \"root\": ")},
        {"newer schema", newer},
        {"only a canvas tab", canvasOnly.encoded()},
        {"a folder", std::nullopt, true},
    };
    reader->setBookNum(19);
    reader->setChapterNum(23);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(layoutFile());
        QDir(layoutFile()).removeRecursively();
        if (c.contents) writeFile(layoutFile(), *c.contents);
        if (c.directory) QDir().mkpath(layoutFile());

        auto desk = make();
        EXPECT_EQ(shape(desk->layout()), shape(SeedLayouts::single("19023001")));
        EXPECT_EQ(desk->activePaneID(), desk->layout().panes().first().id);
        EXPECT_FALSE(desk->persistence().hasPendingSave());
        // Waits past the save interval, so a save wrongly scheduled at start-up would have
        // replaced the file before it is compared.
        ASSERT_TRUE(testsupport::runTimersDueWithin(kSaveIntervalMs + 50));
        if (c.contents) {
            EXPECT_EQ(readFile(layoutFile()), *c.contents);
        } else if (!c.directory) {
            EXPECT_FALSE(QFile::exists(layoutFile()));
        }
    }

    // The first change replaces the newer document with the desk as it now is.
    QDir(layoutFile()).removeRecursively();
    writeFile(layoutFile(), newer);
    auto desk = make();
    desk->addTab(TabKind::notes);
    desk->persistence().flush();
    const auto written = Layout::decodeValidated(readFile(layoutFile()));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, desk->layout());
    EXPECT_EQ(written->schemaVersion, 1);
}

TEST_F(DeskTest, StoredLayoutIsRestoredAndTheReaderFollowsItsShownScriptureTab) {
    // The first pane shows its second tab, index 1, so the reader has to follow John 3:16 and not
    // the notes tab in front of it.
    Layout stored(split(pane({tab(TabKind::notes), tab(TabKind::scripture, "43003016")}, "A", 1),
                        pane({tab(TabKind::map)}), Axis::vertical, 0.3));
    writeFile(layoutFile(), stored.encoded());
    auto desk = make();
    EXPECT_EQ(desk->layout(), stored);
    const QUuid first = stored.panes().first().id;
    EXPECT_EQ(desk->activePaneID(), first);
    EXPECT_EQ(desk->recentPaneIDs(), QList<QUuid>{first});
    EXPECT_EQ(reader->bookNum(), 43);
    EXPECT_EQ(reader->chapterNum(), 3);
    // Restoring a desk is not a change, so nothing is scheduled.
    EXPECT_FALSE(desk->persistence().hasPendingSave());
}

TEST_F(DeskTest, LayoutJSONRoundTripsAndUnwritableLayoutsGiveEmptyObject) {
    auto desk = make();
    desk->applyDesk(4);
    const auto decoded = Layout::decodeValidated(desk->layoutJSON().toUtf8());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, desk->layout());

    // A ratio JSON cannot hold: no text, and the save writes nothing rather than an unreadable file.
    desk->persistence().flush();
    QFile::remove(layoutFile());
    // setLayout() stores the ratio as given, so the NaN reaches the encoder.
    desk->setLayout(
        Layout(split(pane({tab(TabKind::notes)}), pane({tab(TabKind::map)}), Axis::horizontal, NAN)));
    EXPECT_EQ(desk->layoutJSON(), "{}");
    desk->persistence().flush();
    EXPECT_FALSE(QFile::exists(layoutFile()));
    desk->persistence().saveStudyDesk(desk->layout());
    EXPECT_FALSE(QFile::exists(studyDeskFile()));
}

TEST_F(DeskTest, ReplaceLayoutActivatesTheFirstPaneAndMovesTheReader) {
    auto desk = make();
    // An id that belongs to no pane makes the switch to the first pane visible.
    desk->setActivePaneID(QUuid::createUuid());
    const Layout next(split(pane({tab(TabKind::scripture, "+66022021")}), pane({tab(TabKind::notes)})));
    QSignalSpy published(desk.get(), &LayoutController::layoutChanged);
    desk->replaceLayout(next);
    EXPECT_EQ(published.count(), 1);
    // The plus sign in the position survives: the reader follows the verse, but the tab's text is
    // not rewritten.
    EXPECT_EQ(desk->layout(), next);
    EXPECT_EQ(desk->activePaneID(), next.panes().first().id);
    EXPECT_EQ(desk->recentPaneIDs().first(), next.panes().first().id);
    EXPECT_EQ(reader->bookNum(), 66);
    EXPECT_EQ(reader->chapterNum(), 22);
    EXPECT_TRUE(desk->persistence().hasPendingSave());
}

TEST_F(DeskTest, PresetDesksOneToFiveApplyAndOtherNumbersDoNothing) {
    auto desk = make();
    reader->setBookNum(43);
    reader->setChapterNum(3);
    for (int number = 1; number <= 5; ++number) {
        SCOPED_TRACE(number);
        desk->applyDesk(number);  // desk 5 without a saved study desk is the workspace
        EXPECT_EQ(shape(desk->layout()), shape(*layout_model::presetDeskLayout(number, "43003001")));
        EXPECT_EQ(desk->activePaneID(), desk->layout().panes().first().id);
        EXPECT_TRUE(desk->persistence().hasPendingSave());
    }
    // Without this flush the save from desk 5 would still be pending, and the last check could not
    // tell whether a refused number scheduled one.
    desk->persistence().flush();
    const Layout before = desk->layout();
    QSignalSpy published(desk.get(), &LayoutController::layoutChanged);
    // The neighbours of the valid range, a negative number, and one that needs more than 32 bits.
    for (std::int64_t number : {std::int64_t(0), std::int64_t(6), std::int64_t(-1), std::int64_t(1) << 40}) {
        desk->applyDesk(number);
        EXPECT_EQ(desk->layout(), before) << number;
    }
    EXPECT_EQ(published.count(), 0);
    EXPECT_FALSE(desk->persistence().hasPendingSave());
}

TEST_F(DeskTest, ADeskReplacedByAPresetComesBackWithUndo) {
    auto desk = make();
    // The reader's own desk: a note tab and a scripture tab elsewhere.
    const Layout own(split(
        pane({tab(TabKind::scripture, "+66022021"), TabDescriptor::make(TabKind::note, "Notes/Ruth.md")}),
        pane({tab(TabKind::notes)})));
    desk->replaceLayout(own);
    // replaceLayout() keeps nothing to undo; applying a preset does.
    EXPECT_FALSE(desk->canUndoDeskChange());
    QSignalSpy undoable(desk.get(), &LayoutController::canUndoDeskChangeChanged);
    desk->applyDesk(1);
    EXPECT_EQ(desk->layout().panes().size(), 1);
    EXPECT_TRUE(desk->canUndoDeskChange());
    EXPECT_GE(undoable.count(), 1);

    desk->undoDeskChange();
    // The whole desk returns, ids included, and the reader goes back to the verse its scripture
    // tab shows.
    EXPECT_EQ(desk->layout(), own);
    EXPECT_EQ(desk->activePaneID(), own.panes().first().id);
    EXPECT_EQ(reader->bookNum(), 66);
    // The preset is kept in turn: undo twice is the preset again.
    EXPECT_TRUE(desk->canUndoDeskChange());
    // Undo swaps the current desk with the kept one, so there is one step that can be taken back
    // and forth. The preset is compared at verse 1 of the reader's chapter, 66022001.
    desk->undoDeskChange();
    EXPECT_EQ(shape(desk->layout()), shape(*layout_model::presetDeskLayout(1, "66022001")));
}

TEST_F(DeskTest, StudyDeskComesBackAtTheReadersChapterWithFreshTabIds) {
    auto desk = make();
    desk->applyDesk(2);
    const QUuid map = *desk->addTab(TabKind::map);
    desk->setTabState(map, "era", "judges");
    const Layout saved = desk->layout();
    desk->persistence().saveStudyDesk(desk->layout());

    desk->navigator().navigate(19, 23, 4, true);
    // Another desk in between makes sure that desk 5 really comes from the saved file and not from
    // what is on screen.
    desk->applyDesk(1);
    desk->applyDesk(5);
    const QList<Pane> panes = desk->layout().panes();
    const QList<Pane> savedPanes = saved.panes();
    ASSERT_EQ(panes.size(), savedPanes.size());
    for (qsizetype p = 0; p < panes.size(); ++p) {
        // Panes keep their ids and link sets, while each tab gets a new id and keeps its state,
        // such as the map's "era".
        EXPECT_EQ(panes[p].id, savedPanes[p].id);
        EXPECT_EQ(panes[p].linkSet, savedPanes[p].linkSet);
        ASSERT_EQ(panes[p].tabs.size(), savedPanes[p].tabs.size());
        for (qsizetype t = 0; t < panes[p].tabs.size(); ++t) {
            const TabDescriptor& now = panes[p].tabs[t];
            const TabDescriptor& was = savedPanes[p].tabs[t];
            EXPECT_NE(now.id, was.id);
            EXPECT_EQ(now.state, was.state);
            const bool follows = now.kind == TabKind::scripture || now.kind == TabKind::commentary;
            // The desk opens at the verse the reader stands at.
            EXPECT_EQ(now.position, follows ? std::optional<QString>("19023004") : was.position);
        }
    }

    desk->persistence().deleteStudyDesk();
    desk->persistence().deleteStudyDesk();  // nothing to remove: ignored
    EXPECT_FALSE(QFile::exists(studyDeskFile()));
    desk->applyDesk(5);
    // Without the file, desk 5 falls back to the workspace, opened at the visible verse, Psalm
    // 23:4.
    EXPECT_EQ(shape(desk->layout()), shape(SeedLayouts::workspace("19023004")));
}

// The desk files are written on the writer thread: the window's thread never waits for the disk.
TEST_F(DeskTest, DeskFilesAreWrittenOffTheWindowsThread) {
    auto desk = make();
    desk->persistence().setDebounceInterval(10);
    // From here on, a write made on the test's own thread is counted; the count is read at the end
    // and must be 0.
    platform::SaveFile::forbidThread(std::this_thread::get_id());
    desk->setTabState(desk->layout().panes().first().tabs.first().id, "scroll", "5");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !desk->persistence().hasPendingSave(); }, 5000));
    // The timer has done its part once nothing is pending. The file is read right after this call,
    // so the test relies on flush() returning with the write finished.
    desk->persistence().flush();
    EXPECT_EQ(storedScroll(layoutFile()), "5");
    desk->persistence().saveStudyDesk(desk->layout());
    EXPECT_TRUE(Layout::decodeValidated(readFile(studyDeskFile())).has_value());
    desk->persistence().deleteStudyDesk();
    EXPECT_FALSE(QFile::exists(studyDeskFile()));
    // Lets the writer finish what is still queued, so that the count covers all of this test's
    // writes.
    platform::FileWriteQueue::shared().waitForAll();
    EXPECT_EQ(platform::SaveFile::forbiddenWrites(), 0);
    // The forbidden thread is held by SaveFile itself and not by this desk, so it is cleared for
    // tests that run later in the same process.
    platform::SaveFile::forbidThread(std::nullopt);
}
