/*
 * Runs the settings store, file writer, debouncer and smaller platform helpers against real
 * temporary folders and live timers. The file tests mostly check the result from outside the
 * object that wrote it, by reading raw bytes or opening a second instance, so a value held only in
 * memory does not pass for a saved one. Settings writes are queued, so raw reads come after a
 * flush. Folder overrides are shared by the whole process, so a test that sets one clears it as
 * its last step.
 */
#include "platform/AppNotifications.h"
#include "platform/AppPaths.h"
#include "platform/Debouncer.h"
#include "platform/LaunchFlags.h"
#include "platform/Resources.h"
#include "platform/SaveFile.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <unistd.h>

using namespace platform;

namespace {
// A file that cannot be opened reads as empty, so a missing file fails a comparison with expected
// text but passes a check that some text is absent.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

TEST(Settings, KeepsTypesAcrossReopenAndSignalsChanges) {
    QTemporaryDir dir;
    // The "nested" folder does not exist yet, so the first save has to create it.
    const QString file = dir.path() + "/nested/settings.json";
    {
        // The scope destroys the writer before the file is reopened; no flush is called, so the
        // queued changes must survive the end of the object.
        Settings s(file);
        QSignalSpy spy(&s, &Settings::changed);
        s.setValue("showRedLetter", false);
        s.setValue("position.book", 45);
        s.setValue("readingFont", "garamond");
        s.setValue("readingFont", "garamond");  // unchanged: no second signal
        ASSERT_EQ(spy.count(), 3);
        EXPECT_EQ(spy.at(0).at(0).toString(), "showRedLetter");
    }
    Settings reopened(file);
    EXPECT_EQ(reopened.value("showRedLetter").typeId(), QMetaType::Bool);
    // The fallback is the opposite of the stored value, so a lost key would answer true and fail
    // here.
    EXPECT_FALSE(reopened.boolValue("showRedLetter", true));
    EXPECT_EQ(reopened.intValue("position.book"), 45);
    EXPECT_EQ(reopened.stringValue("readingFont"), "garamond");
}

// Writes leave on the queue's thread; whoever opens or reads the file after a flush sees every change.
TEST(Settings, QueuedWritesReachTheFileInOrderAndAFailedOneIsRetried) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/settings.json";
    Settings writer(file);
    // Two hundred queued writes of one key: if an older one landed last, the reader below would
    // see a number under 200.
    for (int chapter = 1; chapter <= 200; ++chapter) writer.setValue("position.chapter", chapter);
    writer.setValue("readingFont", "garamond");
    // Another instance on the same file, opened while the first is alive, waits for its writes.
    Settings reader(file);
    EXPECT_EQ(reader.intValue("position.chapter"), 200);
    EXPECT_EQ(reader.stringValue("readingFont"), "garamond");
    writer.remove("readingFont");
    writer.flush();
    EXPECT_FALSE(readAll(file).contains("readingFont"));

    // A folder that cannot be written loses the write, not the value; the next write after the folder
    // comes back saves everything.
    if (::geteuid() == 0) return;  // root writes anyway
    // Without the write bit the folder can still be entered and its files read, but no new file
    // can be created or renamed in it.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    writer.setValue("bodySize", 18);
    writer.flush();
    EXPECT_EQ(writer.intValue("bodySize"), 18);
    EXPECT_FALSE(readAll(file).contains("bodySize"));
    // Write access has to return before the next change, and the temporary folder needs it for its
    // own removal too.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Only showNotes changes here, yet the check looks for bodySize: a save carries the whole set
    // of values, including one whose own write failed.
    writer.setValue("showNotes", true);
    writer.flush();
    EXPECT_TRUE(readAll(file).contains("\"bodySize\": 18"));
}

TEST(Settings, DefaultsAnswerAbsentKeysAndAreNotStored) {
    QTemporaryDir dir;
    Settings s(dir.path() + "/s.json");
    // A default answers a lookup but does not count as contained, and registering it creates no
    // file.
    s.registerDefaults({{"showNotes", false}, {"uiTextScale", "standard"}});
    EXPECT_EQ(s.stringValue("uiTextScale"), "standard");
    EXPECT_FALSE(s.contains("uiTextScale"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/s.json"));
    s.remove("missing");  // nothing to remove: no write
    EXPECT_FALSE(QFile::exists(dir.path() + "/s.json"));
}

TEST(Settings, DamagedFileAndHugeNumbersFallBack) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/s.json";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The text stops after a colon, so it does not parse as a JSON object and the caller's
    // fallback is returned.
    f.write("{\"position.book\": 1e300, \"x\": ");
    f.close();
    Settings broken(file);
    EXPECT_EQ(broken.intValue("position.book", 7), 7);
    // This time the JSON is valid, but 1e300 is far outside the range of an int, so intValue must
    // answer 7 instead of converting it.
    SaveFile::write(file, "{\"position.book\": 1e300}");
    Settings huge(file);
    EXPECT_EQ(huge.intValue("position.book", 7), 7);
}

TEST(SaveFile, ReplacesAtomicallyAndCreatesExclusively) {
    QTemporaryDir dir;
    // Neither "a" nor "b" exists, so the first write also creates the parent folders.
    const QString path = dir.path() + "/a/b/note.md";
    SaveFile::write(path, "one");
    SaveFile::write(path, "two");
    EXPECT_EQ(readAll(path), "two");

    // Both exclusive operations throw when the destination exists, and the content already there
    // must stay as it was.
    EXPECT_THROW(SaveFile::createExclusive(path, "three"), FileWriteError);
    EXPECT_EQ(readAll(path), "two");
    SaveFile::createExclusive(dir.path() + "/a/new.md", "fresh");
    EXPECT_EQ(readAll(dir.path() + "/a/new.md"), "fresh");

    EXPECT_THROW(SaveFile::moveNoReplace(dir.path() + "/a/new.md", path), FileWriteError);
    EXPECT_EQ(readAll(path), "two");
    // The missing folder "c" is created by the move, and the source name is gone afterwards.
    SaveFile::moveNoReplace(dir.path() + "/a/new.md", dir.path() + "/c/moved.md");
    EXPECT_EQ(readAll(dir.path() + "/c/moved.md"), "fresh");
    EXPECT_FALSE(QFile::exists(dir.path() + "/a/new.md"));
    // No temporary files are left behind.
    EXPECT_EQ(QDir(dir.path() + "/a/b").entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(SaveFile, ReplacingKeepsThePermissionsOfTheFile) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/private.md";
    SaveFile::write(path, "one");
    // Qt's permission flags are hex digits per class: owner 0x7000, user 0x0700, group 0x0070,
    // other 0x0007. The mask drops the owner digit, which repeats the user one here, so 0644 reads
    // as 0x0644.
    EXPECT_EQ(QFile::permissions(path) & 0x0777, QFile::ReadOther | QFile::ReadGroup | QFile::ReadUser |
                                                     QFile::WriteUser);  // 0644 for a new file
    // A mode unlike that of a new file: if replacing gave the file fresh permissions, the last
    // check would see 0x0644 instead of 0x0600.
    ASSERT_TRUE(QFile::setPermissions(
        path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser));  // 0600
    SaveFile::write(path, "two");
    EXPECT_EQ(readAll(path), "two");
    EXPECT_EQ(QFile::permissions(path) & 0x0777, QFile::ReadUser | QFile::WriteUser);
}

TEST(SaveFile, UnwritableFolderThrowsAndLeavesNothing) {
    // Folders cannot be created under /proc even by root, so unlike a permission test this needs
    // no exception for root.
    EXPECT_THROW(SaveFile::write("/proc/tovramere-nope/x.json", "x"), FileWriteError);
}

TEST(Debouncer, BurstRunsOnceAfterTheLastScheduleAndFlushRunsNow) {
    Debouncer d(40);
    int runs = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 ranAt = 0, lastSchedule = 0;
    // Five schedules about 10 ms apart span some 50 ms, longer than the 40 ms delay. A timer that
    // was not restarted by each call would already have fired when runs is checked for 0.
    for (int i = 0; i < 5; ++i) {
        d.schedule([&] {
            ++runs;
            ranAt = clock.elapsed();
        });
        lastSchedule = clock.elapsed();
        // The condition is never true, so this simply lets events run for 10 ms.
        testsupport::waitUntil([] { return false; }, 10);
    }
    EXPECT_EQ(runs, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return runs == 1; }, 2000));
    // The limit is 30 rather than 40 ms to leave room for timer tolerance and millisecond
    // rounding.
    EXPECT_GE(ranAt, lastSchedule + 30);
    ASSERT_TRUE(testsupport::runTimersDueWithin(100));
    EXPECT_EQ(runs, 1);

    // Adding 10 tells this callback from the earlier one: 1 + 10 = 11, while running the old one
    // again would give another sum.
    d.schedule([&] { runs += 10; });
    d.flush();
    EXPECT_EQ(runs, 11);
    EXPECT_FALSE(d.isPending());
    d.flush();  // nothing pending
    EXPECT_EQ(runs, 11);
}

TEST(AppPaths, TemporaryFolderIsPrivateAndRefusesAPlantedOne) {
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    platform::AppPaths::setTemporaryFolderOverride(base.path());
    // The effective user id is part of the name, so users sharing one base folder get different
    // folders.
    const QString expected = base.path() + "/TovramereStudy-" + QString::number(geteuid());

    // Made on first use with no access for others, and found again on the next.
    EXPECT_EQ(platform::AppPaths::temporaryFolder(), expected);
    EXPECT_EQ(QFile::permissions(expected) &
                  (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());
    EXPECT_EQ(platform::AppPaths::temporaryFolder(), expected);

    // A folder others can enter, or a link planted at the name, is not used.
    ASSERT_TRUE(QFile::setPermissions(expected, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                    QFile::ReadOther | QFile::ExeOther));
    // An empty path is the refusal; the folder was accepted a moment ago, and only its permissions
    // have changed.
    EXPECT_TRUE(platform::AppPaths::temporaryFolder().isEmpty());
    // The name must be free before the link can be created under it.
    ASSERT_TRUE(QDir(expected).removeRecursively());
    ASSERT_TRUE(QDir(base.path()).mkdir("elsewhere"));
    ASSERT_TRUE(QFile::link(base.path() + "/elsewhere", expected));
    EXPECT_TRUE(platform::AppPaths::temporaryFolder().isEmpty());
    platform::AppPaths::setTemporaryFolderOverride({});
}

TEST(LaunchFlags, PresenceAndValues) {
    // One flag is a prefix of another, so matching must use the whole argument. "-researchProbe"
    // stands last with nothing after it and therefore has no value, though it still counts as
    // present.
    LaunchFlags flags({"tovramere-study", "-uitest", "-researchProbeOut", "/tmp/out.md", "-researchProbe"});
    EXPECT_TRUE(flags.uiTest());
    EXPECT_TRUE(flags.researchProbe());
    EXPECT_FALSE(flags.marketingShots());
    EXPECT_EQ(flags.value("-researchProbeOut"), QString("/tmp/out.md"));
    EXPECT_FALSE(flags.value("-researchProbe").has_value());
}

TEST(Resources, EnvironmentOverrideAndLookup) {
    QTemporaryDir dir;
    Resources::setFolderOverride(dir.path());
    // An empty file is enough, since the lookup is only asked for a path; a name with no file
    // gives no value.
    QFile f(dir.path() + "/books.json");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(Resources::path("books", "json"), dir.path() + "/books.json");
    EXPECT_FALSE(Resources::path("kjv_core", "sqlite").has_value());
    Resources::setFolderOverride({});
}

TEST(AppNotifications, PostReachesObservers) {
    // The spy must be connected before the post. No event loop turns before the count is read, so
    // the signal has to be emitted during the call itself.
    QSignalSpy spy(&AppNotifications::shared(), &AppNotifications::posted);
    AppNotifications::shared().post("appendToNote", {{"relPath", "a.md"}, {"snippet", "x"}});
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "appendToNote");
    EXPECT_EQ(spy.at(0).at(1).toMap().value("relPath").toString(), "a.md");
}
