#pragma once
// The people tab's bench: a temporary home, the fixture scripture, apparatus and geography
// databases (with a few more people than the shared fixture), the desk over them and, for the
// tests that need one, a vault in a temporary folder.
#include "VaultKit/VaultModel.h"
#include "desk/LayoutController.h"
#include "desk/PeopleModel.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace peopletest {

// One person named in 250 verses of Genesis 1, two people sharing a name, and Exodus without dates.
inline const char* kExtraApparatus = R"SQL(
INSERT INTO people VALUES
 (6, 'Many', NULL, 'male', NULL, NULL, NULL, NULL),
 (7, 'John', 'the Baptist', 'male', NULL, NULL, NULL, NULL),
 (8, 'John', 'the Apostle', 'male', '6', NULL, 'Bethsaida', NULL);
INSERT INTO people_verses VALUES (7, 43001006), (7, 43003023);
INSERT INTO people_verses WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 250)
 SELECT 6, 1001000 + v FROM n;
)SQL";

inline const char* kExtraScripture = R"SQL(
INSERT INTO books VALUES (2, 'Exodus', 'exodus', 40, 'Exod');
)SQL";

struct PeopleTest : ::testing::Test {
    testsupport::TempHome home;
    QTemporaryDir resources;
    QTemporaryDir vaultDir;
    std::unique_ptr<desk::ReaderModel> reader;
    std::unique_ptr<desk::StoreRegistry> stores;
    std::unique_ptr<VaultKit::VaultModel> vault;
    std::unique_ptr<desk::LayoutController> controller;

    void SetUp() override { build(true); }
    void TearDown() override {
        controller.reset();
        vault.reset();  // waits for a running pass
        stores.reset();
        platform::Resources::setFolderOverride({});
    }

    // The desk over the fixtures; without `geo` the geography store stays absent.
    void build(bool geo) {
        platform::Resources::setFolderOverride(resources.path());
        platform::Settings::resetStandard(home.settingsFile());
        const QString kjv = resources.path() + "/kjv_core.sqlite";
        for (const char* name : {"kjv_core", "apparatus", "geo"})
            QFile::remove(resources.path() + "/" + name + ".sqlite");
        testsupport::buildDatabase(kjv, "kjv_core.sql");
        testsupport::runSQL(kjv, kExtraScripture);
        const QString apparatus = resources.path() + "/apparatus.sqlite";
        testsupport::buildDatabase(apparatus, "apparatus.sql");
        testsupport::runSQL(apparatus, kExtraApparatus);
        if (geo) testsupport::buildDatabase(resources.path() + "/geo.sqlite", "geo.sql");
        // The vault's index passes read references with the shipped book table.
        if (!QFile::exists(resources.path() + "/books.json"))
            QFile::copy(testsupport::resourcesDir() + "/books.json", resources.path() + "/books.json");
        reader =
            std::make_unique<desk::ReaderModel>(kjv, resources.path() + "/no-chapters", settings(), false);
        stores = std::make_unique<desk::StoreRegistry>(false);
        vault = std::make_unique<VaultKit::VaultModel>(settings());
        controller = std::make_unique<desk::LayoutController>(*reader, vault.get(), *stores, false);
    }
    void openVault() {
        vault->openVault(vaultDir.path());
        ASSERT_TRUE(testsupport::waitUntil([&] { return !vault->isScanning(); }, 20000));
    }
    platform::Settings& settings() { return platform::Settings::standard(); }
    corpus::Person person(std::int64_t id) { return *stores->apparatus()->person(id); }
    corpus::Place place(std::int64_t id) { return *stores->apparatus()->place(id); }
};

}  // namespace peopletest
