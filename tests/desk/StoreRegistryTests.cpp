/*
 * Checks how the registry finds, opens and reports the program's databases, using fixture files in
 * a temporary resource folder and a temporary home. The built-in stores come from existing files,
 * with an installed module taken before the built-in copy. The user databases are created when
 * first asked for, or stay absent when the registry is constructed with true. A store that cannot
 * be opened is returned as null, and the others go on working.
 */
#include "desk/ModuleManager.h"
#include "desk/StoreRegistry.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

using desk::ModuleManager;
using desk::StoreRegistry;

namespace {
// A resource folder with fixture copies of the built-in databases, and a temporary home.
struct StoreRegistryTest : ::testing::Test {
    testsupport::TempHome home;
    QTemporaryDir resources;
    void SetUp() override {
        // The override is global to the process, so it must be set before a test builds its
        // registry, and TearDown clears it for the tests that follow.
        platform::Resources::setFolderOverride(resources.path());
        for (const char* name : {"commentary", "dictionaries", "strongs", "library", "geo", "apparatus"})
            testsupport::buildDatabase(resources.path() + "/" + name + ".sqlite", QString(name) + ".sql");
    }
    void TearDown() override { platform::Resources::setFolderOverride({}); }
};
}  // namespace

TEST_F(StoreRegistryTest, OpensEveryStoreAndTheUserDatabases) {
    StoreRegistry registry(false);
    EXPECT_TRUE(registry.dictionary() && registry.strongs() && registry.apparatus() &&
                registry.commentary() && registry.library() && registry.geo());
    // The vocabulary file is made at the first use of its store, which then counts.
    EXPECT_FALSE(QFile::exists(home.supportDir() + "/vocab.sqlite"));
    EXPECT_TRUE(registry.vocab() && registry.sessions());
    EXPECT_TRUE(QFile::exists(home.supportDir() + "/vocab.sqlite"));
    // Asking again gives the same store object, so callers share one.
    EXPECT_EQ(registry.vocab(), registry.vocab());
    registry.vocab()->recordEncounters({"G25"});
    EXPECT_EQ(registry.vocab()->encounterCount("G25"), 1);
    EXPECT_FALSE(registry.topicIndex().isEmpty());
}

TEST_F(StoreRegistryTest, TheSessionsDatabaseIsMadeAtItsFirstUse) {
    // A new user database costs synced writes; a launch that starts no session makes none.
    StoreRegistry registry(false);
    EXPECT_FALSE(QFile::exists(home.supportDir() + "/sessions.sqlite"));
    EXPECT_TRUE(registry.present().geo && registry.present().dictionary);
    ASSERT_NE(registry.sessions(), nullptr);
    EXPECT_TRUE(QFile::exists(home.supportDir() + "/sessions.sqlite"));
    EXPECT_EQ(registry.sessions(), registry.sessions());
}

TEST_F(StoreRegistryTest, UITestLeavesTheUserDatabasesAbsent) {
    StoreRegistry registry(true);
    EXPECT_TRUE(registry.commentary() != nullptr);
    EXPECT_EQ(registry.vocab(), nullptr);
    EXPECT_EQ(registry.sessions(), nullptr);
    EXPECT_FALSE(QFile::exists(home.supportDir() + "/vocab.sqlite"));
}

TEST_F(StoreRegistryTest, InstalledModuleWinsAndBrokenFilesAreAbsent) {
    const QString modules = home.supportDir() + "/Modules";
    QDir().mkpath(modules);
    testsupport::buildDatabase(modules + "/commentary.sqlite", "commentary.sql");
    EXPECT_EQ(ModuleManager::path("commentary"), modules + "/commentary.sqlite");
    // With no installed copy the path falls back to the resource folder, and a name found in
    // neither place gives no path.
    EXPECT_EQ(ModuleManager::path("strongs"), resources.path() + "/strongs.sqlite");
    EXPECT_FALSE(ModuleManager::path("research").has_value());

    // One file is removed and another overwritten before the registry is built, to cover both a
    // missing and an unreadable database.
    QFile::remove(resources.path() + "/apparatus.sqlite");
    QFile junk(resources.path() + "/library.sqlite");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    junk.write("not a database");
    junk.close();
    StoreRegistry registry(true);
    // Told without opening: a missing file is absent, a file that is there counts until it fails.
    EXPECT_FALSE(registry.present().apparatus);
    EXPECT_TRUE(registry.present().library);
    EXPECT_TRUE(registry.present().commentary);
    EXPECT_EQ(registry.apparatus(), nullptr);
    // This call tries to open the junk file and fails, which is what turns the library's presence
    // from true to false. The check for true therefore has to come before it.
    EXPECT_EQ(registry.library(), nullptr);
    EXPECT_FALSE(registry.present().library);
    // With these two stores gone the topic index is simply empty.
    EXPECT_TRUE(registry.topicIndex().isEmpty());
    EXPECT_TRUE(registry.commentary() != nullptr);
}
