// How long the real application takes to end once asked, as the desktop asks it: the built binary
// launched in a temporary home on a generated vault, then SIGTERM (logout), SIGHUP (a closed
// terminal) or Ctrl+Q typed into its window (with a display and xdotool), the time running from
// the request to the process's exit. Goal: 300 ms in every state. With a display the reader has
// typed a line into an open note just before the request, and the note must hold it afterwards.
//
// range(0): 0 SIGTERM, 1 SIGHUP, 2 Ctrl+Q. range(1): 0 idle (a small vault indexed, nothing to
// do), 1 during the first pass over 10,000 notes and a 20 MB note, 2 during the rewriting of the
// 500 notes that link to a note renamed from its tab (its rename button clicked, a new name
// typed), 3 during the PDF export of a note with 4,990 links (Shift+Ctrl+E in its tab). States 2
// and 3 need the display. Counters: max_ms, and during (the share of quits that came while the
// work was under way: notes left to rewrite, or no PDF yet).
#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const QString typedLine = "Words typed just before the quit.";

// One state's vault and the note the reader types into (vault-relative), made for one iteration.
struct Scene {
    QString vault;
    QString note;  // after the rename, "Renamed.md"
    QString pdf;   // the export's destination, when the export runs
};

// The large vaults, written once for the whole run.
QString sharedVault(int state) {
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

// "Target.md", which 500 study notes of about 12 KB link to.
void writeRenameVault(const QString& root) {
    QString filler;
    for (int i = 0; i < 200; ++i) filler += "A line of study on Romans 8:28, grace and peace to you all.\n";
    benchsupport::writeBenchFile(root + "/Target.md", "# Target\n\nThe note renamed.\n");
    for (int i = 0; i < 500; ++i)
        benchsupport::writeBenchFile(
            root + QString("/linking/Note %1.md").arg(i),
            QString("# Note %1\n\nSee [[Target]] first.\n\n%2\nAnd [[Target|again]].\n")
                .arg(i)
                .arg(filler)
                .toUtf8());
}

void writeExportVault(const QString& root) {
    benchsupport::writeBenchFile(root + "/Long.md", benchsupport::linkedStudy().toUtf8());
}

// A home of its own (settings, support folder, runtime folder for the single-instance socket)
// whose settings name `vault` (none: "vault" in the home, for a vault made per iteration).
struct Home {
    QTemporaryDir dir;
    explicit Home(QString vault) {
        if (vault.isEmpty()) vault = dir.path() + "/vault";
        QDir().mkpath(config());
        QDir().mkpath(support());
        QDir().mkpath(runtime());
        QDir().mkpath(dir.path() + "/Documents");
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        benchsupport::writeBenchFile(
            config() + "/settings.json",
            QString("{\"vault.bookmark\": \"%1\", \"showNotes\": true}").arg(vault).toUtf8());
    }
    QString config() const { return dir.path() + "/config/TovramereStudy"; }
    QString support() const { return dir.path() + "/data/TovramereStudy"; }
    QString runtime() const { return dir.path() + "/runtime"; }
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
        env.insert("XDG_DATA_HOME", dir.path() + "/data");
        env.insert("XDG_CACHE_HOME", dir.path() + "/cache");
        env.insert("XDG_RUNTIME_DIR", runtime());
        env.insert("XDG_DOCUMENTS_DIR", dir.path() + "/Documents");
        env.insert("TOVRAMERE_RESOURCES",
                   qEnvironmentVariable("TOVRAMERE_RESOURCES", TOVRAMERE_RESOURCE_DIR));
        if (qEnvironmentVariableIsEmpty("DISPLAY")) env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }
};

Scene makeScene(int state, const Home& home) {
    if (state <= 1) return {sharedVault(state), "topic-0/Note 0.md", {}};
    const QString root = home.dir.path() + "/vault";
    if (state == 2) {
        writeRenameVault(root);
        return {root, "Target.md", {}};
    }
    writeExportVault(root);
    return {root, "Long.md", home.dir.path() + "/Documents/Long.pdf"};
}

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

// The main window of `pid` under the display, by xdotool; empty when there is none.
QString windowOf(qint64 pid) {
    QProcess search;
    // The one shown: the process also owns unmapped helper windows.
    search.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid), "--name", "."});
    search.waitForFinished(5000);
    return QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).value(0);
}

void xdotool(const QStringList& arguments) { QProcess::execute("xdotool", arguments); }

bool noteHoldsTypedLine(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(typedLine);
}

void BM_AppQuit(benchmark::State& state) {
    const int how = int(state.range(0));
    const int during = int(state.range(1));
    const bool display =
        !qEnvironmentVariableIsEmpty("DISPLAY") && !QStandardPaths::findExecutable("xdotool").isEmpty();
    if ((how == 2 || during >= 2) && !display) {
        state.SkipWithError("Ctrl+Q, the rename and the export need a display and xdotool");
        return;
    }
    std::vector<double> ms;
    int under = 0;
    for (auto _ : state) {
        Home home(during <= 1 ? sharedVault(during) : QString());
        const Scene scene = makeScene(during, home);
        QProcess app;
        app.setProcessEnvironment(home.environment());
        app.setProcessChannelMode(QProcess::SeparateChannels);
        // APP_QUIT_STDERR names a file that gathers what the runs wrote to standard error.
        if (const QString log = qEnvironmentVariable("APP_QUIT_STDERR"); !log.isEmpty())
            app.setStandardErrorFile(log, QIODevice::Append);
        else
            app.setStandardErrorFile(QProcess::nullDevice());
        QStringList arguments{"-uitest"};
        if (display)
            arguments << "search-result"
                      << "note:" + scene.note;
        app.start(TOVRAMERE_APP_PATH, arguments);
        if (!waitForLine(app, "books ready", 30'000)) {
            state.SkipWithError("the application did not start");
            return;
        }
        if (!display) {
            // Idle: the small vault's pass has long ended. During: the large pass is under way.
            QThread::msleep(during == 0 ? 3000 : 1000);
        } else {
            QThread::msleep(during == 0 ? 2500 : 700);
            const QString window = windowOf(app.processId());
            if (window.isEmpty()) {
                state.SkipWithError("no window found");
                return;
            }
            xdotool({"windowactivate", "--sync", window});
            QThread::msleep(200);
            // The note's tab holds the keyboard: the line goes into its text.
            xdotool({"type", "--delay", "5", typedLine});
            if (during == 2) {
                // The tab's rename button (its place in a new window 1440 pixels wide), a new name.
                xdotool({"mousemove", "--window", window, "893", "117", "click", "1"});
                QProcess prompt;
                prompt.start("xdotool", {"search", "--sync", "--limit", "1", "--pid",
                                         QString::number(app.processId()), "--name", "Rename Note"});
                if (!prompt.waitForFinished(10'000) || prompt.exitCode() != 0) {
                    state.SkipWithError("no rename prompt");
                    return;
                }
                QThread::msleep(200);
                xdotool({"type", "--delay", "5", "Renamed"});
                xdotool({"key", "Return"});
                QThread::msleep(150);  // the rewriting under way
            } else if (during == 3) {
                xdotool({"key", "shift+ctrl+e"});
                QThread::msleep(800);  // the file dialog, its name chosen
                xdotool({"key", "Return"});
                QThread::msleep(1000);  // the export under way
            } else {
                QThread::msleep(300);
            }
        }
        const auto start = Clock::now();
        if (how == 0)
            ::kill(pid_t(app.processId()), SIGTERM);
        else if (how == 1)
            ::kill(pid_t(app.processId()), SIGHUP);
        else
            xdotool({"key", "ctrl+q"});  // to the window activated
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
        if (app.exitStatus() != QProcess::NormalExit) {
            state.SkipWithError(
                QString("the application crashed (signal %1)").arg(app.exitCode()).toUtf8().constData());
            return;
        }
        // On a busy machine the quit can come before the prompt's Return is handled: the note is then
        // still "Target.md", and the typed line must be there.
        QString typedNote = scene.vault + "/" + scene.note;
        if (during == 2 && QFileInfo::exists(scene.vault + "/Renamed.md"))
            typedNote = scene.vault + "/Renamed.md";
        if (display && !noteHoldsTypedLine(typedNote))
            state.SkipWithError("the typed line is not in the note");
        if (during == 2) {
            int rewritten = 0;
            for (int i = 0; i < 500; ++i) {
                QFile note(scene.vault + QString("/linking/Note %1.md").arg(i));
                if (note.open(QIODevice::ReadOnly) && note.readAll().contains("[[Renamed")) ++rewritten;
            }
            if (rewritten < 500) ++under;
        }
        if (during == 3 && !QFileInfo::exists(scene.pdf)) ++under;  // written whole or not at all
    }
    benchsupport::reportMillis(state, ms);
    state.counters["max_ms"] = benchsupport::percentile(ms, 1.0);
    if (during >= 2) state.counters["during"] = double(under) / double(std::max<size_t>(ms.size(), 1));
}
BENCHMARK(BM_AppQuit)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runCoreBenchmarks(argc, argv); }
