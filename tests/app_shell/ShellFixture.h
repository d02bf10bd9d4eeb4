/*
 * Prepares the files an application needs and owns the one under test. SetUp() starts nothing, so
 * a test can first write into the home or choose hooks; the application exists from its call to
 * start().
 */
#pragma once
#include "app/shell/TovramereStudyApp.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

// A temporary home and resource folder with a fixture scripture database (Romans added) and the
// fixture corpus stores, and the application started over them with a recorded start-up.
struct ShellFixture : ::testing::Test {
    testsupport::TempHome home;
    QTemporaryDir resources;
    QStringList startupLog;
    std::unique_ptr<app::TovramereStudyApp> study;

    void SetUp() override {
        platform::Resources::setFolderOverride(resources.path());
        const QString kjv = resources.path() + "/kjv_core.sqlite";
        testsupport::buildDatabase(kjv, "kjv_core.sql");
        // Verse ids are book * 1000000 + chapter * 1000 + verse: Romans 1:17 is 45001017.
        testsupport::runSQL(kjv,
                            "INSERT INTO books VALUES (45, 'Romans', 'romans', 16, 'Rom');"
                            "INSERT INTO verses VALUES (45001017, 45, 1, 17, 'For therein is the "
                            "righteousness of God revealed from faith to faith: as it is written, "
                            "The just shall live by faith.');");
        QFile::copy(testsupport::resourcesDir() + "/books.json", resources.path() + "/books.json");
        for (const char* name : {"commentary", "dictionaries", "strongs", "library", "geo", "apparatus"})
            testsupport::buildDatabase(resources.path() + "/" + name + ".sqlite", QString(name) + ".sql");
    }
    void TearDown() override {
        // The application goes first, while its resource folder is still in force.
        study.reset();
        platform::Resources::setFolderOverride({});
    }

    app::TovramereStudyApp& start(QStringList arguments = {}, app::TovramereStudyApp::Hooks hooks = {}) {
        arguments.prepend("tovramere-study");
        // A test that brings its own log hook gets the steps itself, and startupLog stays empty.
        if (!hooks.log) hooks.log = [this](const QString& step) { startupLog.append(step); };
        // The new application is built before an old one is released, so call study.reset() before
        // a second start().
        study = std::make_unique<app::TovramereStudyApp>(platform::LaunchFlags(arguments), std::move(hooks));
        return *study;
    }
};
