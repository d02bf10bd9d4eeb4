#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace benchmark {
class State;
}

namespace benchsupport {
// Builds a database from a fixture SQL script (relative to tests/fixtures) into a temporary file
// that lives until the process ends; returns its path.
QString fixtureDatabase(const QString& sqlFile);
// Installs the canon of tests/fixtures/canon.sql as the shared canon, as the application does with
// the one it reads at start-up; once per process.
void installCanon();

// The nearest-rank percentile (p from 0 to 1) of the samples; 0 for none.
double percentile(std::vector<double> samples, double p);
// Sets the counters "median_ms" and "p95_ms" from per-iteration times in milliseconds.
void reportMillis(benchmark::State& state, const std::vector<double>& ms);

// The main of a benchmark program whose views need a QApplication: makes one, runs `setUp` (fonts,
// resource folders), then the benchmarks the command line selects.
int runWidgetBenchmarks(int argc, char** argv, const std::function<void()>& setUp = {});
// The main of a benchmark program that shows the real window: offscreen unless a display is set,
// the application named as the real one.
int runWindowBenchmarks(int argc, char** argv);
// The same with a core application, for benchmarks that need an event loop but no widgets.
int runCoreBenchmarks(int argc, char** argv);

// Writes `bytes` to `path`, making its folders; aborts when it cannot (a bench without its files
// would measure nothing).
void writeBenchFile(const QString& path, const QByteArray& bytes);
// `count` short notes that cite a verse and link one another, in `folders` folders under `root`, and
// a 20 MB note "big.md": a vault whose pass takes long enough to be caught in the middle.
void writeLinkedVault(const QString& root, int count, int folders);
// `count` study notes "topic-<i mod 200>/Note <i>.md" under `root` (a front-matter title, a
// heading, references and a link, two tags), and with `bigNote` a 20 MB note "big.md" beside them.
void writeStudyVault(const QString& root, int count, bool bigNote);
// A study note of 4,990 linked lines with a reference each (225 KB): just under what the PDF
// export takes, so the longest export there is.
const QString& linkedStudy();
}  // namespace benchsupport
