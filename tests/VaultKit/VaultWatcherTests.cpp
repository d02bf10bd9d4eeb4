/*
 * Runs a VaultWatcher on a real temporary vault and counts its callbacks in `reports`, which the
 * fixture starts at 0 for each test. The usual path is to build the watcher, wait until its walk
 * is done, change files, wait for the expected count, then settle for longer than the two timings
 * together so that a surplus report would show. The tests of release skip the wait for readiness,
 * because they ask what happens to a callback when its watcher goes away.
 */
#include "VaultKit/VaultWatcher.h"
#include "VaultTestSupport.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

using namespace VaultKit;

namespace {

// Lets the event loop run until the timers due within `ms` have run.
void settle(int ms) { EXPECT_TRUE(testsupport::runTimersDueWithin(ms)); }

// Until the walk has watched every folder below the vault.
bool ready(const VaultWatcher& watcher) {
    return testsupport::waitUntil([&] { return watcher.isReady(); }, 10000);
}

void append(const QString& path, const QByteArray& bytes) {
    // Append mode changes the file in place, without a new folder entry. The bytes reach the disk
    // when `file` is closed at the end of the scope. A failed open ends only this helper, not the
    // test that called it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(bytes);
}

class VaultWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        vault = dir.path() + "/vault";
        // Leaves three folders to watch: the vault, a and a/b. The folder counts in the tests
        // below build on these.
        vaulttest::writeFile(vault + "/a/b/Deep.md", "deep");
        vaulttest::writeFile(vault + "/Top.md", "top");
    }
    QTemporaryDir dir;
    QString vault;
    int reports = 0;
};

}  // namespace

TEST_F(VaultWatcherTest, InPlaceChangeDeepDownGivesOneReportAfterTheDebounce) {
    VaultWatcher watcher(vault, [this] { ++reports; });  // the real latency and debounce
    ASSERT_TRUE(watcher.isWatching());
    ASSERT_TRUE(ready(watcher));
    // Started before the change, so the time measured can only be longer than the wait from the
    // change to the report, and the lower bound below holds on a slow machine too.
    QElapsedTimer clock;
    clock.start();
    append(vault + "/a/b/Deep.md", " changed");
    ASSERT_TRUE(testsupport::waitUntil([&] { return reports == 1; }, 15000));
    EXPECT_GE(clock.elapsed(), 1000);  // one debounce interval at least after the change
    settle(2000);
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(watcher.isPending());
}

TEST_F(VaultWatcherTest, BurstGivesOneReportAndLaterChangesAnother) {
    VaultWatcher watcher(vault, [this] { ++reports; }, {100, 1000});
    ASSERT_TRUE(ready(watcher));
    for (int i = 0; i < 20; ++i) vaulttest::writeFile(vault + QString("/a/burst-%1.md").arg(i), "x");
    QFile::remove(vault + "/Top.md");
    ASSERT_TRUE(testsupport::waitUntil([&] { return reports >= 1; }, 10000));
    // 1500 ms is more than the 100 and 1000 of this watcher together, so a second report caused by
    // the 21 changes would have come by now.
    settle(1500);
    EXPECT_EQ(reports, 1);

    append(vault + "/a/burst-3.md", "y");
    ASSERT_TRUE(testsupport::waitUntil([&] { return reports >= 2; }, 10000));
    settle(1500);
    EXPECT_EQ(reports, 2);
}

TEST_F(VaultWatcherTest, FoldersCreatedLaterAreWatched) {
    VaultWatcher watcher(vault, [this] { ++reports; }, {20, 100});
    ASSERT_TRUE(ready(watcher));
    const auto before = watcher.watchedFolderCount();
    QDir().mkpath(vault + "/a/new/deeper");
    ASSERT_TRUE(testsupport::waitUntil([&] { return reports >= 1; }, 10000));
    settle(400);
    EXPECT_EQ(watcher.watchedFolderCount(), before + 2);
    // Making two nested folders may give more than one report, so the new file is judged against
    // the count reached here and not against 1.
    const int seen = reports;
    vaulttest::writeFile(vault + "/a/new/deeper/Later.md", "later");
    EXPECT_TRUE(testsupport::waitUntil([&] { return reports > seen; }, 10000));
}

TEST_F(VaultWatcherTest, ReadyOnceTheWalkHasWatchedEveryVisibleFolder) {
    vaulttest::writeFile(vault + "/.hidden/inside/Skipped.md", "hidden");
    vaulttest::writeFile(vault + "/a/c/Other.md", "other");
    VaultWatcher watcher(vault, [this] { ++reports; }, {20, 100});
    int readies = 0;
    watcher.setOnReady([&] { ++readies; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return readies == 1; }, 10000));
    EXPECT_TRUE(watcher.isReady());
    EXPECT_EQ(watcher.watchedFolderCount(), 4);  // the vault, a, a/b, a/c: never .hidden
    settle(200);
    EXPECT_EQ(readies, 1);
    EXPECT_EQ(reports, 0);

    // A watcher that cannot watch is ready at once: nothing waits for a walk that never runs.
    VaultWatcher silent(dir.path() + "/no-such-vault", [this] { ++reports; }, {10, 10});
    bool silentReady = false;
    silent.setOnReady([&] { silentReady = true; });
    // No event loop runs between setting the callback and this check, so it must have been called
    // inside setOnReady itself.
    EXPECT_TRUE(silentReady);
}

TEST_F(VaultWatcherTest, ReleasedWatcherNeverCallsBack) {
    for (bool waitForSchedule : {false, true}) {
        auto watcher = std::make_unique<VaultWatcher>(
            vault, [this] { ++reports; }, VaultWatcher::Timing{30, 300});
        vaulttest::writeFile(vault + "/Top.md", "changed");
        if (waitForSchedule) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return watcher->isPending(); }, 10000));
        }
        watcher.reset();  // during the latency, then with a report scheduled
        vaulttest::writeFile(vault + "/Top.md", "again");
        // Longer than 30 and 300 together, so a report that outlived its watcher would have run.
        // `reports` is not reset between the two rounds, so it must stay 0 through both.
        settle(800);
        EXPECT_EQ(reports, 0);
    }
}

TEST_F(VaultWatcherTest, CallbackMayReleaseTheWatcher) {
    std::unique_ptr<VaultWatcher> watcher;
    watcher = std::make_unique<VaultWatcher>(
        vault,
        [&] {
            ++reports;
            // Comes last in the callback, because releasing the watcher can destroy the very
            // lambda that is running, and its captures with it.
            watcher.reset();
        },
        VaultWatcher::Timing{20, 50});
    vaulttest::writeFile(vault + "/Top.md", "changed");
    ASSERT_TRUE(testsupport::waitUntil([&] { return reports == 1; }, 10000));
    settle(200);
    EXPECT_FALSE(watcher);
}

TEST_F(VaultWatcherTest, MissingFolderGivesASilentWatcher) {
    VaultWatcher watcher(dir.path() + "/no-such-vault", [this] { ++reports; }, {10, 10});
    EXPECT_FALSE(watcher.isWatching());
    settle(100);
    EXPECT_EQ(reports, 0);
}
