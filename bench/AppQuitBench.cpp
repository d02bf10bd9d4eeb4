// How long the real application takes to end once asked, as the desktop asks it: the built binary
// launched in a temporary home on a generated vault, then SIGTERM (logout), SIGHUP (a closed
// terminal) or Ctrl+Q typed into its window (with a display and xdotool), the time running from
// the request to the process's exit. Goal: 300 ms in every state.
//
// range(0): 0 SIGTERM, 1 SIGHUP, 2 Ctrl+Q. range(1): 0 idle (a small vault indexed, nothing to
// do), 1 during the first pass over 10,000 notes and a 20 MB note.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <csignal>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The vaults, kept for the whole run.
QString vaultOf(int state) {
    static QTemporaryDir dir;
    const QString root = dir.path() + (state == 0 ? "/small" : "/large");
    if (!QFileInfo::exists(root)) {
        if (state == 0)
            benchsupport::writeStudyVault(root, 200, false);
        else
            benchsupport::writeStudyVault(root, 10'000, true);
    }
    return root;
}

// A home of its own (settings, support folder, runtime folder for the single-instance socket)
// whose settings name `vault`.
struct Home {
    QTemporaryDir dir;
    explicit Home(const QString& vault) {
        QDir().mkpath(config());
        QDir().mkpath(dir.path() + "/data");
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        benchsupport::writeBenchFile(
            config() + "/settings.json",
            QString("{\"vault.bookmark\": \"%1\", \"showNotes\": true}").arg(vault).toUtf8());
    }
    QString config() const { return dir.path() + "/config/TovramereStudy"; }
    QString runtime() const { return dir.path() + "/runtime"; }
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
        env.insert("XDG_DATA_HOME", dir.path() + "/data");
        env.insert("XDG_CACHE_HOME", dir.path() + "/cache");
        env.insert("XDG_RUNTIME_DIR", runtime());
        env.insert("TOVRAMERE_RESOURCES",
                   qEnvironmentVariable("TOVRAMERE_RESOURCES", TOVRAMERE_RESOURCE_DIR));
        if (qEnvironmentVariableIsEmpty("DISPLAY")) env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }
};

bool waitForLine(QProcess& process, const QByteArray& line, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    QByteArray seen;
    while (clock.elapsed() < limitMs) {
        process.waitForReadyRead(50);
        seen += process.readAllStandardOutput();
        if (seen.contains(line)) return true;
        if (process.state() == QProcess::NotRunning) return false;
    }
    return false;
}

// The window of `pid` under the display, by xdotool; empty when there is none.
QString windowOf(qint64 pid) {
    QProcess search;
    search.start("xdotool", {"search", "--pid", QString::number(pid), "--name", "Tovramere"});
    search.waitForFinished(5000);
    return QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).value(0);
}

void BM_AppQuit(benchmark::State& state) {
    const int how = int(state.range(0));
    const int during = int(state.range(1));
    if (how == 2 &&
        (qEnvironmentVariableIsEmpty("DISPLAY") || QStandardPaths::findExecutable("xdotool").isEmpty())) {
        state.SkipWithError("Ctrl+Q needs a display and xdotool");
        return;
    }
    const QString vault = vaultOf(during);
    std::vector<double> ms;
    for (auto _ : state) {
        Home home(vault);
        QProcess app;
        app.setProcessEnvironment(home.environment());
        app.setProcessChannelMode(QProcess::SeparateChannels);
        app.setStandardErrorFile(QProcess::nullDevice());
        app.start(TOVRAMERE_APP_PATH, {"-uitest"});
        if (!waitForLine(app, "books ready", 30'000)) {
            state.SkipWithError("the application did not start");
            return;
        }
        // Idle: the small vault's pass has long ended. During: the large pass is under way.
        QThread::msleep(during == 0 ? 3000 : 1000);
        QString window;
        if (how == 2) {
            window = windowOf(app.processId());
            if (window.isEmpty()) {
                state.SkipWithError("no window found");
                return;
            }
            QProcess::execute("xdotool", {"windowactivate", "--sync", window});
            QThread::msleep(300);
        }
        const auto start = Clock::now();
        if (how == 0)
            ::kill(pid_t(app.processId()), SIGTERM);
        else if (how == 1)
            ::kill(pid_t(app.processId()), SIGHUP);
        else
            QProcess::startDetached("xdotool", {"key", "ctrl+q"});  // to the window activated
        const bool ended = app.waitForFinished(30'000);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000);
        if (!ended) {
            app.kill();
            app.waitForFinished();
            state.SkipWithError("the application did not end");
            return;
        }
        if (app.exitStatus() != QProcess::NormalExit) state.SkipWithError("the application crashed");
    }
    benchsupport::reportMillis(state, ms);
    state.counters["max_ms"] = benchsupport::percentile(ms, 1.0);
}
BENCHMARK(BM_AppQuit)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runCoreBenchmarks(argc, argv); }
