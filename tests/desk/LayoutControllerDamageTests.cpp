/*
 * Starts desks on saved files that are damaged, unreadable, linked or too large, and checks what
 * is left on disk after later saves. Most tests write the file first, let make() read it while
 * building the controller, change the desk and then call flush() to save without waiting for the
 * debounce. The notices are shared by the whole process, so a test that counts them clears them
 * before it makes a desk. The last test leaves flush() out and waits for the timed save.
 */
#include "DeskFixture.h"
#include "layout_model/SeedLayouts.h"
#include "platform/StateFile.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <sys/stat.h>

using namespace desktest;
namespace SeedLayouts = layout_model::SeedLayouts;
using desk::DeskPersistence;
using desk::LayoutController;
using platform::StateNotices;

namespace {

// A balanced tree of `count` single-tab panes.
LayoutNode manyPanes(int count) {
    if (count <= 1) return pane({tab(TabKind::scripture, "1001001")});
    // The second half takes the remainder, so the leaves add up to `count`: 5 splits into 2 and 3.
    // Halving keeps the tree shallow, 14 levels of splits for 16384 panes.
    return split(manyPanes(count / 2), manyPanes(count - count / 2));
}

// The pattern leaves the end of the name open, so a test need not know how a copy is numbered or
// dated.
QStringList damagedCopies(const QString& folder, const QString& name) {
    return QDir(folder).entryList({name + ".damaged-*"}, QDir::Files);
}

}  // namespace

// layout.json and studydesk.json as the reader may find them damaged: the desk starts (the seed
// desk), the reader is told once, and after the next save the original bytes are still there (in
// the damaged copy) — or, for what could not be read at all, the file was never touched.
TEST_F(DeskTest, DamagedLaunchLayoutsAreKeptAsideOrLeftAlone) {
    // Well formed and just one pane over the limit, so nothing but the count can get it refused.
    const QByteArray tooMany = Layout(1, manyPanes(DeskPersistence::maxDeskPanes + 1)).encoded();
    enum class Expect { movedAside, untouched };
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        Expect expect;
    };
    // The junk is 4 MiB of a byte that cannot begin JSON, 1e999 is beyond the range of a double,
    // and the wrong type has a string for its version and a list for its root.
    const Case cases[] = {
        {"malformed", [](const QString& p) { writeFile(p, "{\"schemaVersion\": 1, \"root\": "); },
         Expect::movedAside},
        {"junk", [](const QString& p) { writeFile(p, QByteArray(4 << 20, '\x9c')); }, Expect::movedAside},
        {"huge number", [](const QString& p) { writeFile(p, "{\"schemaVersion\": 1e999}"); },
         Expect::movedAside},
        {"wrong type", [](const QString& p) { writeFile(p, "{\"schemaVersion\": \"1\", \"root\": []}"); },
         Expect::movedAside},
        {"too many panes", [&](const QString& p) { writeFile(p, tooMany); }, Expect::movedAside},
        {"directory", [](const QString& p) { QDir().mkpath(p); }, Expect::untouched},
        {"fifo",
         [](const QString& p) {
             // The support folder was just removed; writeFile() makes it again by itself, but
             // mkfifo does not.
             QDir().mkpath(QFileInfo(p).path());
             ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
         },
         Expect::untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the copies set aside in one case would be counted in the next.
        QDir(home.supportDir()).removeRecursively();
        c.make(layoutFile());
        // Only a regular file is read here: opening a FIFO for reading would block until something
        // opened it for writing.
        const QByteArray original = QFileInfo(layoutFile()).isFile() ? readFile(layoutFile()) : QByteArray();
        StateNotices::shared().clear();

        auto desk = make();  // does not block on a FIFO, starts on the seed desk
        EXPECT_EQ(desk->layout().panes().size(), 1);
        EXPECT_EQ(StateNotices::shared().messages().size(), 1);
        desk->addTab(TabKind::notes);
        desk->persistence().flush();
        // A second change and save: the good file written by the first must not be set aside in
        // turn, nor the notice repeated.
        desk->addTab(TabKind::search);
        desk->persistence().flush();
        EXPECT_EQ(StateNotices::shared().messages().size(), 1);

        if (c.expect == Expect::movedAside) {
            const QStringList aside = damagedCopies(home.supportDir(), "layout.json");
            ASSERT_EQ(aside.size(), 1);
            // The copy holds the original bytes, even for content that could not be parsed.
            EXPECT_EQ(readFile(home.supportDir() + "/" + aside.first()), original);
            const auto written = Layout::decodeValidated(readFile(layoutFile()));
            ASSERT_TRUE(written.has_value());
            EXPECT_EQ(*written, desk->layout());
        } else {
            EXPECT_TRUE(damagedCopies(home.supportDir(), "layout.json").isEmpty());
            struct stat st {};
            // lstat neither opens the file nor follows a link, so it is harmless on a FIFO. A save
            // that replaced the directory or FIFO would leave a regular file here.
            ASSERT_EQ(::lstat(QFile::encodeName(layoutFile()).constData(), &st), 0);
            EXPECT_FALSE(S_ISREG(st.st_mode));
        }
    }
}

TEST_F(DeskTest, ALinkedLaunchLayoutIsWrittenThroughItsLink) {
    const QString target = home.path() + "/dotfiles/layout.json";
    writeFile(target, SeedLayouts::researchDesk("1001001").encoded());
    QDir().mkpath(home.supportDir());
    ASSERT_TRUE(QFile::link(target, layoutFile()));
    auto desk = make();
    // The seed desk has a single pane, so more than one shows that the layout was read through the
    // link.
    EXPECT_GT(desk->layout().panes().size(), 1);
    desk->addTab(TabKind::notes);
    desk->persistence().flush();
    // A save that renamed a new file over the path would have replaced the link itself and left
    // the target old.
    EXPECT_EQ(QFileInfo(layoutFile()).symLinkTarget(), target);
    EXPECT_EQ(*Layout::decodeValidated(readFile(target)), desk->layout());
}

TEST_F(DeskTest, ADamagedStudyDeskIsKeptAsideWhenADeskIsSaved) {
    writeFile(studyDeskFile(), "{\"schemaVersion\": 1, ");
    StateNotices::shared().clear();
    auto desk = make();
    desk->applyDesk(5);  // refused: the workspace desk
    EXPECT_EQ(shape(desk->layout()), shape(SeedLayouts::workspace(desk->currentPosition())));
    // The damaged file is still in the way at this point, and this save has to keep its bytes
    // before writing.
    desk->persistence().saveStudyDesk(desk->layout());
    const QStringList aside = damagedCopies(home.supportDir(), "studydesk.json");
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(home.supportDir() + "/" + aside.first()), "{\"schemaVersion\": 1, ");
    // One notice covers both the refused load and the save after it.
    EXPECT_EQ(StateNotices::shared().messages().size(), 1);
    EXPECT_TRUE(desk->persistence().loadStudyDesk(desk->currentPosition()).has_value());

    // One that cannot be read is not written over.
    QFile::remove(studyDeskFile());
    // A directory in the file's place cannot be read as a file, so there are no bytes to set
    // aside.
    QDir().mkpath(studyDeskFile());
    desk->persistence().saveStudyDesk(desk->layout());
    EXPECT_TRUE(QFileInfo(studyDeskFile()).isDir());
}

TEST_F(DeskTest, DesksBeyondTheBoundsAreRefusedAndReasonableOnesKept) {
    const struct {
        int panes;
        bool kept;
    } cases[] = {
        {DeskPersistence::maxDeskPanes, true}, {DeskPersistence::maxDeskPanes + 1, false}, {16384, false}};
    // The limit itself is allowed: maxDeskPanes panes load in full, while one more gives the seed
    // desk with its one pane.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panes);
        QDir(home.supportDir()).removeRecursively();
        writeFile(layoutFile(), Layout(1, manyPanes(c.panes)).encoded());
        auto desk = make();
        EXPECT_EQ(desk->layout().panes().size(), c.kept ? c.panes : 1);
    }
    // Many tabs in one pane count as well.
    QList<TabDescriptor> tabs;
    // The <= makes one tab more than the limit.
    for (int i = 0; i <= DeskPersistence::maxDeskTabs; ++i) tabs.append(tab(TabKind::notes));
    writeFile(layoutFile(), Layout(1, pane(tabs)).encoded());
    EXPECT_EQ(make()->layout().panes().first().tabs.size(), 1);
}

TEST_F(DeskTest, ContinuousChangesAreStillSavedAtTheLongestWait) {
    auto desk = make();
    // Longer than the 100 ms between changes, so each change restarts the wait before it can run
    // out.
    desk->persistence().setDebounceInterval(300);
    QElapsedTimer clock;
    clock.start();
    std::int64_t i = 0;
    // A change every 100 ms for longer than the longest wait: the debounce alone would never fire.
    while (clock.elapsed() < DeskPersistence::saveLongestWaitMs + 1500 && !QFile::exists(layoutFile())) {
        // The counter gives a new value every time, so no call repeats the state already set.
        desk->setTabState(desk->layout().panes().first().tabs.first().id, "scroll", QString::number(++i));
        // The condition is never true, which makes this a plain pause of 100 ms.
        testsupport::waitUntil([] { return false; }, 100);
    }
    // Nothing here calls flush(), so the file can only come from the timed save.
    EXPECT_TRUE(QFile::exists(layoutFile()));
}
