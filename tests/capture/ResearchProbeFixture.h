#pragma once
// The probe's test bench: a desk over the fixture databases in a temporary home, a private temporary
// folder, and a stand-in process whose clock and timers the test drives.
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "platform/AppPaths.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"
#include "tools/capture/ResearchProbe.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <deque>
#include <future>
#include <memory>

namespace probetest {

// The process as the probe sees it: what it printed, how it ended, and timers that run only when the
// test says, each moving the clock on by its delay.
struct FakeProcess {
    QStringList out;
    QStringList err;
    std::optional<int> exitStatus;
    QDateTime clock = QDateTime(QDate(2026, 12, 16), QTime(19, 30));
    struct Timer {
        int ms;
        QPointer<QObject> context;
        std::function<void()> work;
    };
    std::deque<Timer> timers;
    QList<int> delays;

    app::ResearchProbe::Environment environment(QStringList arguments) {
        app::ResearchProbe::Environment env;
        arguments.prepend("tovramere-study");
        env.arguments = arguments;
        env.exit = [this](int status) { exitStatus = status; };
        env.now = [this] { return clock; };
        env.after = [this](int ms, QObject* context, std::function<void()> work) {
            delays.append(ms);
            timers.push_back({ms, context, std::move(work)});
        };
        env.standardOutput = [this](const QString& line) { out.append(line); };
        env.standardError = [this](const QString& line) { err.append(line); };
        return env;
    }

    // Runs due timers in order until none is left (or `limit` ran); `each` runs before every timer.
    void runTimers(int limit = 1000, const std::function<void()>& each = {}) {
        for (int n = 0; n < limit && !timers.empty(); ++n) {
            Timer timer = std::move(timers.front());
            timers.pop_front();
            clock = clock.addMSecs(timer.ms);
            if (each) each();
            if (timer.context) timer.work();
        }
    }
};

struct ProbeTest : ::testing::Test {
    testsupport::TempHome home;
    QTemporaryDir resources;
    QTemporaryDir temporary;
    std::unique_ptr<platform::Settings> settings;
    std::unique_ptr<desk::ReaderModel> reader;
    std::unique_ptr<desk::StoreRegistry> stores;
    std::unique_ptr<desk::LayoutController> controller;
    std::unique_ptr<app::ResearchProbe> probe;
    FakeProcess process;
    // The semantic warm-up of `makeDesk` waits for this before it fails.
    std::promise<void> gate;
    std::shared_future<void> gateOpened = gate.get_future().share();
    bool gateReleased = false;
    void releaseGate() {
        if (!std::exchange(gateReleased, true)) gate.set_value();
    }

    void SetUp() override { platform::AppPaths::setTemporaryFolderOverride(temporary.path()); }
    void TearDown() override {
        probe.reset();
        controller.reset();
        stores.reset();
        releaseGate();
        platform::Resources::setFolderOverride({});
        platform::AppPaths::setTemporaryFolderOverride({});
    }

    QString path(const QString& name) const { return resources.path() + "/" + name + ".sqlite"; }
    QString temporaryFile(const QString& name) const {
        return platform::AppPaths::temporaryFolder() + "/" + name;
    }

    // The fixture stores; `withCommentary` false leaves the desk without a commentary. `semanticFailure`
    // set installs a research index whose warm-up waits for `gate` and then fails with that text.
    void makeDesk(bool withCommentary = true, std::optional<QString> semanticFailure = std::nullopt) {
        platform::Resources::setFolderOverride(resources.path());
        QStringList names{"dictionaries", "strongs", "library", "geo", "apparatus"};
        if (withCommentary) names.append("commentary");
        for (const QString& name : names) testsupport::buildDatabase(path(name), name + ".sql");
        testsupport::runSQL(path("apparatus"), testsupport::readFixture("research_apparatus.sql"));
        testsupport::runSQL(path("dictionaries"), testsupport::readFixture("research_dictionaries.sql"));
        testsupport::buildDatabase(path("kjv_core"), "kjv_core.sql");
        testsupport::runSQL(path("kjv_core"), testsupport::readFixture("research_kjv.sql"));
        settings = std::make_unique<platform::Settings>(home.settingsFile());
        reader = std::make_unique<desk::ReaderModel>(path("kjv_core"), resources.path() + "/no-chapters",
                                                     *settings, false);
        if (semanticFailure) {
            QDir().mkpath(platform::AppPaths::modulesFolder());
            testsupport::runSQL(platform::AppPaths::modulesFolder() + "/research.sqlite",
                                "CREATE TABLE meta (k, v);");
            stores = std::make_unique<desk::StoreRegistry>(
                false,
                [opened = gateOpened, message = *semanticFailure](
                    const QString&, const QString&) -> std::shared_ptr<const semantic::SemanticEngine> {
                    opened.wait();
                    throw std::runtime_error(message.toStdString());
                });
        } else {
            stores = std::make_unique<desk::StoreRegistry>(false);
        }
        controller = std::make_unique<desk::LayoutController>(*reader, nullptr, *stores, false);
    }

    app::ResearchProbe& makeProbe(const QStringList& arguments) {
        probe = std::make_unique<app::ResearchProbe>(controller.get(), process.environment(arguments));
        return *probe;
    }

    static QByteArray readFile(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

}  // namespace probetest
