#pragma once
#include "desk/ResearchResults.h"
#include "desk/Summarize.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace corpus {
class CommentaryStore;
}
namespace semantic {
class SemanticSearch;
}
namespace desk {

class LayoutController;

// The developer launch modes that measure the research search from a script: the research probe
// (one question, a text report of every section, then exit), the summarize probe (twenty fixed
// questions through the summariser into a Markdown report) and the research screenshot run (the
// research tab on a question, something beside it, one picture of the window). Chosen by the
// launch flags, started 3 s after start-up, all on the main thread; each ends the process with
// status 0 whatever it met. Nothing is shown to the user: outcomes go to standard output, standard
// error and "probe-log.txt" in the private temporary folder. The picture of the window is the one
// step that needs widgets: the application's probe supplies it by overriding windowPicture().
//
// Flags: a valued flag takes the argument after its first occurrence (none when it is the last
// argument); a presence flag counts anywhere. Index 0 of the arguments is the program.
class ResearchProbe : public QObject {
    Q_OBJECT
public:
    enum class Mode { none, research, summarize, researchShot };

    // What the probe needs of the process; tests replace the clock, the timers, the streams and the
    // ending.
    struct Environment {
        QStringList arguments;
        std::function<void(int status)> exit;
        std::function<QDateTime()> now;
        // Runs `work` on the main thread `ms` from now, unless `context` is gone by then.
        std::function<void(int ms, QObject* context, std::function<void()> work)> after;
        // One line each (the newline is added), flushed at once.
        std::function<void(const QString& line)> standardOutput;
        std::function<void(const QString& line)> standardError;

        static Environment process();
    };

    static constexpr int startDelayMs = 3000;
    static constexpr int pollMs = 1000;
    static constexpr int indexWaitSeconds = 180;
    static constexpr int shotScriptDelayMs = 2500;
    static constexpr int shotCaptureDelayMs = 3000;
    static constexpr int citeLinesShown = 4;
    static constexpr int citeLineWidth = 110;
    static inline const QString logFileName = QStringLiteral("probe-log.txt");

    // --- Flags ---
    static std::optional<QString> flagValue(const QStringList& arguments, const QString& flag);
    static bool hasFlag(const QStringList& arguments, const QString& flag);
    static std::optional<QString> researchProbeArgument(const QStringList& arguments);
    static std::optional<QString> summarizeProbeArgument(const QStringList& arguments);
    static std::optional<QString> probeOutArgument(const QStringList& arguments);
    static std::optional<QString> researchShotArgument(const QStringList& arguments);
    // The screenshot run when both the image and the query are given, else the summarize probe,
    // else the research probe; none without a research or summarize value.
    static Mode chosenMode(const QStringList& arguments);

    ResearchProbe(LayoutController* controller, Environment environment);
    ~ResearchProbe() override;
    // Runs the chosen mode `startDelayMs` from now; false (and nothing scheduled) without a mode.
    bool start();

    // --- Shared ---
    // To standard error, then appended to the probe log in the temporary folder.
    void log(const QString& line) const;
    // The text to `path` (relative to the working folder), then to the file of the same name in the
    // temporary folder; each write's failure is ignored and the second is tried regardless.
    static void writeReport(const QString& text, const QString& path);
    QString bookName(std::int64_t book) const;
    QString commentatorName(const QString& source) const;

    // --- Research probe ---
    void runResearchProbe();
    // The commentary lacks its full-text index, or the semantic search is still warming up.
    static bool indexesPending(const corpus::CommentaryStore* commentary,
                               const semantic::SemanticSearch* semantic);
    void waitForIndexes(const QString& query);
    void writeResearchReport(const QString& query);
    // The report's lines for `results`, found in `ms`; each is handed to `emitLine` as it is made.
    // `citeProbe` adds the cite block of the first commentary hit.
    QStringList researchReport(const QString& query, const ResearchResults& results, qint64 ms,
                               bool citeProbe, const std::function<void(const QString&)>& emitLine) const;
    // The query as a quoted string literal: quotes, backslashes and control characters escaped.
    static QString quoted(const QString& text);

    // --- Summarize probe ---
    static const QStringList& summarizeQuestions();
    void runSummarizeProbe(const QString& reportPath);
    static QString summarizeHeader(const QString& model, const QDateTime& when);
    // One question's section: heading, rows, and the draft or its failure.
    static QString summarizeSection(int number, const QString& question, const QList<Summarize::Row>& rows,
                                    const Summarize::Result& result);

    // --- Research screenshot run ---
    void openResearchShot(const QString& query, const QString& imagePath);
    void researchShotScript(const QString& query, const QString& imagePath);
    void captureAndExit(const QString& imagePath);
    // The first visible window's content (the central widget of a main window) as PNG to `path`
    // and to the temporary folder, each outcome logged.
    void captureWindow(const QString& path) const;

    // The first visible window's content as the capture finds it: how many windows there were, how
    // many of them visible, and the PNG bytes when a view could be drawn and encoded.
    struct WindowPicture {
        enum class Outcome { noView, noPng, png };
        qsizetype windows = 0;
        qsizetype visible = 0;
        Outcome outcome = Outcome::noView;
        QByteArray png;
    };

protected:
    // Without widgets there is no window to draw.
    virtual WindowPicture windowPicture() const;

private:
    struct SummarizeRun;

    ResearchResults research(const QString& query) const;
    void pollIndexes(const QString& query, QDateTime deadline);
    void waitForSemantic(QDateTime deadline, std::function<void()> then);
    void askQuestion(std::shared_ptr<SummarizeRun> run, int index);
    void finishSummarize(std::shared_ptr<SummarizeRun> run);

    QPointer<LayoutController> controller_;
    Environment env_;
    QNetworkAccessManager* network_ = nullptr;
};

}  // namespace desk
