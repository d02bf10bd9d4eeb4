/*
 * Shared plumbing for the benchmark programs: SQLite fixtures built from SQL scripts, percentiles
 * of measured times, generated note vaults, and the bodies of their main functions. Each of those
 * bodies constructs its Qt application object first and then passes the command line to one common
 * routine, so the benchmarks run while that object is alive. The generated texts depend on loop
 * indexes alone, so the same arguments give the same files. A fixture that cannot be built throws.
 */
#include "BenchSupport.h"

#include "corpus/Canon.h"
#include "corpus/SQLiteDB.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace benchsupport {

QString fixtureDatabase(const QString& sqlFile) {
    static QTemporaryDir dir;
    QFile sql(QString(TOVRAMERE_FIXTURES_DIR) + "/" + sqlFile);
    if (!sql.open(QIODevice::ReadOnly)) throw std::runtime_error("missing fixture");
    const QString path = dir.path() + "/" + QString(sqlFile).replace('/', '_') + ".sqlite";
    // A second call with the same script gets the same path, so the old file goes first; otherwise
    // the script would run on top of the tables already there.
    QFile::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const int rc = sqlite3_exec(db, sql.readAll().constData(), nullptr, nullptr, nullptr);
    // Closed before the result is checked, so the handle is released on the throwing path too.
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("fixture SQL failed");
    return path;
}

void installCanon() {
    // The static's initializer does the work once; if it throws, the static stays unset and the
    // next call tries again.
    static const bool installed = [] {
        corpus::Canon::install(corpus::Canon::read(*corpus::SQLiteDB::open(fixtureDatabase("canon.sql"))));
        return true;
    }();
    (void)installed;
}

double percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    // Adding 0.5 before the cast rounds to the nearest index: 20 samples at p 0.95 give 18.55, so
    // index 18, the 19th smallest. Four samples at 0.5 give index 2, with no averaging of the
    // middle pair.
    const auto index = static_cast<size_t>(p * double(samples.size() - 1) + 0.5);
    return samples[std::min(index, samples.size() - 1)];
}

void reportMillis(benchmark::State& state, const std::vector<double>& ms) {
    state.counters["median_ms"] = percentile(ms, 0.50);
    state.counters["p95_ms"] = percentile(ms, 0.95);
}

namespace {

int runBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the flags it knows, so whatever is left is a mistyped
    // option and ends the run with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace

int runWidgetBenchmarks(int argc, char** argv, const std::function<void()>& setUp) {
    QApplication app(argc, argv);
    if (setUp) setUp();
    return runBenchmarks(argc, argv);
}

int runWindowBenchmarks(int argc, char** argv) {
    // Settled before the QApplication is constructed, since Qt picks its platform plugin there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tovramere Study");
    return runBenchmarks(argc, argv);
}

int runCoreBenchmarks(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}

void writeBenchFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    file.write(bytes);
}

const QString& linkedStudy() {
    static const QString text = [] {
        QString t = "# A long study\n\n";
        for (int i = 0; i < 4990; ++i)
            t += QString("- [[Note %1]] on John %2:%3, a word about it.\n")
                     .arg(i)
                     .arg(i % 21 + 1)
                     .arg(i % 25 + 1);
        return t;
    }();
    return text;
}

void writeLinkedVault(const QString& root, int count, int folders) {
    for (int i = 0; i < count; ++i)
        writeBenchFile(root + QString("/notes-%1/Note %2.md").arg(i % folders).arg(i),
                       QString("# Note %1\nSee Rom 8:28 and [[Note %2]]. #study\n")
                           .arg(i)
                           .arg((i * 7) % count)
                           .toUtf8());
    // 20 << 20 is 20,971,520 bytes; the last line added may run slightly past it.
    QByteArray big = "# Big\n";
    while (big.size() < 20 << 20) big += "In the beginning God created the heaven and the earth. Gen 1:1\n";
    writeBenchFile(root + "/big.md", big);
}

void writeStudyVault(const QString& root, int count, bool bigNote) {
    // Note 205 of 10,000, for example, lands in topic-5, reads "Isa 6:26", links to Note 1435 and
    // carries the tag topic5.
    const char* books[] = {"Gen", "John", "Rom", "Ps", "1 Cor", "Isa", "Matt", "Heb"};
    for (int i = 0; i < count; ++i)
        writeBenchFile(
            root + QString("/topic-%1/Note %2.md").arg(i % 200).arg(i),
            QString("---\ntitle: Study %1\n---\n# Study %1\n\nReading %2 %3:%4 beside Rom 8:28 and "
                    "[[Note %5]]. #study #topic%6\n\nThe grace of God that bringeth salvation hath "
                    "appeared to all men.\n")
                .arg(i)
                .arg(books[i % 8])
                .arg(i % 20 + 1)
                .arg(i % 30 + 1)
                .arg((i * 7) % count)
                .arg(i % 40)
                .toUtf8());
    if (bigNote) {
        QByteArray big = "# Big\n";
        while (big.size() < 20 << 20)
            big += "In the beginning God created the heaven and the earth. Gen 1:1\n";
        writeBenchFile(root + "/big.md", big);
    }
}

}  // namespace benchsupport
