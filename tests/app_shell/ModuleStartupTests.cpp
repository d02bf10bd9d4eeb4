/*
 * Plants a stray download and a commentary database without its entries_fts table, then starts the
 * app and checks the disk, the database and a new window; the planting must come before start(),
 * which is what sets off the clean-up and the repair.
 */
#include "ShellFixture.h"
#include "corpus/SQLiteDB.h"
#include "desk/ModuleManager.h"
#include "modules/ModuleCatalog.h"

#include <QDir>
#include <QThreadPool>

// Start-up empties the folder where download bodies arrive, runs the commentary index fix-up in the
// background, and gives each window its module manager, refreshed before the data-modules sheet.
TEST_F(ShellFixture, StartUpPreparesTheModules) {
    const QString incoming = modules::ModuleCatalog::incomingFolder();
    QDir().mkpath(incoming);
    QFile leftOver(incoming + "/module-left-over.sqlite");
    ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
    leftOver.close();
    const QString modules = home.supportDir() + "/Modules";
    QDir().mkpath(modules);
    testsupport::buildDatabase(modules + "/commentary.sqlite", "commentary.sql");
    testsupport::runSQL(modules + "/commentary.sqlite", "DROP TABLE entries_fts");

    start();
    // Checked before the pool is waited for, so the folder must be empty by the time start()
    // returns; Hidden makes dot files count too.
    EXPECT_TRUE(QDir(incoming).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // The repair runs on this pool, so querying sooner could miss the rebuilt table.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(corpus::SQLiteDB::open(modules + "/commentary.sqlite")
                     ->query<int>("SELECT 1 FROM sqlite_master WHERE name = 'entries_fts'", {},
                                  [](const corpus::SQLiteDB::Statement&) { return 1; })
                     .isEmpty());

    app::ContentView* window = study->openWindow();
    auto* manager = window->findChild<desk::ModuleManager*>("moduleManager");
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(window->findChild<modules::ModuleCatalog*>("moduleCatalog"), nullptr);
    EXPECT_EQ(manager->externalIDs(), QSet<QString>{"commentary"});
    // Compared relatively, since opening the window may already have raised the count.
    const int revision = manager->revision();
    window->refreshModules();
    EXPECT_EQ(manager->revision(), revision + 1);
}
