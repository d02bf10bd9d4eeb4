/*
 * Turns the launch flags into one scheduled run and holds the helpers the modes share. The flags
 * are read from the environment's arguments, a mode is chosen, and its body is queued on the
 * environment's timer. Clock, timers, output streams and process exit are reached through that
 * environment, so they can be replaced. The controller is held by a guarded pointer, and the
 * helpers that use it return a fallback once it is gone.
 */
#include "tools/probes/ResearchProbe.h"

#include "corpus/KJVStore.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/ResearchCite.h"
#include "desk/StoreRegistry.h"
#include "desk/VaultNotesSearch.h"
#include "platform/AppPaths.h"
#include "platform/LaunchFlags.h"
#include "platform/SaveFile.h"
#include "tools/probes/ProbeText.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

namespace desk {
namespace {

void writeLine(std::FILE* stream, const QString& line) {
    // Text and newline go out in one write with an explicit size, so a null character inside the
    // line does not cut it short.
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    // Output to a pipe or file is usually block-buffered; without the flush a script would see the
    // lines late.
    std::fflush(stream);
}

}  // namespace

ResearchProbe::Environment ResearchProbe::Environment::process() {
    Environment env;
    env.arguments = QCoreApplication::arguments();
    env.exit = [](int status) { QCoreApplication::exit(status); };
    env.now = [] { return QDateTime::currentDateTime(); };
    env.after = [](int ms, QObject* context, std::function<void()> work) {
        // Qt's default coarse timer may be off by about 5 percent, some 150 ms on a 3000 ms delay;
        // the precise type avoids that.
        QTimer::singleShot(ms, Qt::PreciseTimer, context, std::move(work));
    };
    env.standardOutput = [](const QString& line) { writeLine(stdout, line); };
    env.standardError = [](const QString& line) { writeLine(stderr, line); };
    return env;
}

std::optional<QString> ResearchProbe::flagValue(const QStringList& arguments, const QString& flag) {
    return platform::LaunchFlags(arguments).value(flag);
}

bool ResearchProbe::hasFlag(const QStringList& arguments, const QString& flag) {
    return platform::LaunchFlags(arguments).has(flag);
}

std::optional<QString> ResearchProbe::researchProbeArgument(const QStringList& arguments) {
    return flagValue(arguments, QStringLiteral("-researchProbe"));
}

std::optional<QString> ResearchProbe::summarizeProbeArgument(const QStringList& arguments) {
    return flagValue(arguments, QStringLiteral("-summarizeProbe"));
}

std::optional<QString> ResearchProbe::probeOutArgument(const QStringList& arguments) {
    return flagValue(arguments, QStringLiteral("-researchProbeOut"));
}

std::optional<QString> ResearchProbe::researchShotArgument(const QStringList& arguments) {
    return flagValue(arguments, QStringLiteral("-researchShot"));
}

ResearchProbe::Mode ResearchProbe::chosenMode(const QStringList& arguments) {
    const auto query = researchProbeArgument(arguments);
    const auto summary = summarizeProbeArgument(arguments);
    if (!query && !summary) return Mode::none;
    // The order settles combinations: query and image win even when a summary path is also given,
    // while query and summary without an image give the summarize run. An image alone never gets
    // this far.
    if (query && researchShotArgument(arguments)) return Mode::researchShot;
    if (summary) return Mode::summarize;
    return Mode::research;
}

ResearchProbe::ResearchProbe(LayoutController* controller, Environment environment)
    : QObject(controller), controller_(controller), env_(std::move(environment)) {}

ResearchProbe::~ResearchProbe() = default;

bool ResearchProbe::start() {
    const QStringList& args = env_.arguments;
    switch (chosenMode(args)) {
        case Mode::none:
            return false;
        case Mode::researchShot: {
            // Both optionals hold a value here, because this mode is chosen only when both flags
            // gave one. The lambda takes copies, as it runs after this method has returned.
            const QString query = *researchProbeArgument(args);
            const QString image = *researchShotArgument(args);
            env_.after(startDelayMs, this, [this, query, image] { openResearchShot(query, image); });
            return true;
        }
        case Mode::summarize: {
            const QString path = *summarizeProbeArgument(args);
            env_.after(startDelayMs, this, [this, path] { runSummarizeProbe(path); });
            return true;
        }
        case Mode::research:
            env_.after(startDelayMs, this, [this] { runResearchProbe(); });
            return true;
    }
    return false;
}

void ResearchProbe::log(const QString& line) const {
    // Standard error comes first, so the line is still reported when there is no temporary folder
    // or the log file cannot be opened.
    env_.standardError(line);
    const QString folder = platform::AppPaths::temporaryFolder();
    if (folder.isEmpty()) return;
    // Appended, never truncated: the log gathers the lines of every run.
    QFile file(folder + u'/' + logFileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) file.write(line.toUtf8() + '\n');
}

void ResearchProbe::writeReport(const QString& text, const QString& path) {
    const QByteArray bytes = text.toUtf8();
    try {
        platform::SaveFile::write(path, bytes);
    } catch (const platform::FileWriteError&) {
        // The copy below is still worth having.
    }
    // The copy keeps only the last path component: "a/report.txt" and "b/report.txt" share the
    // same copy path.
    const QString copy = ProbeText::temporaryCopyPath(path);
    if (copy.isEmpty()) return;
    try {
        platform::SaveFile::write(copy, bytes);
    } catch (const platform::FileWriteError&) {
    }
}

QString ResearchProbe::bookName(std::int64_t book) const {
    if (!controller_) return QStringLiteral("?");
    return controller_->reader().store().canon().name(book);
}

QString ResearchProbe::commentatorName(const QString& source) const {
    if (!controller_) return source;
    // Only the commentary store is filled in, taken afresh on each call. Without a controller the
    // raw source key serves as the name.
    ResearchCite cite;
    cite.commentary = controller_->stores().commentary();
    return cite.commentatorName(source);
}

ResearchResults ResearchProbe::research(const QString& query) const {
    if (!controller_) return {};
    // A desk without a vault still runs the search; the notes callback then passes a null index.
    const VaultKit::VaultModel* vault = controller_->vault();
    return controller_->stores().research(query, controller_->reader().store(), [vault](const QString& q) {
        return searchVaultNotes(q, vault ? vault->index() : nullptr);
    });
}

}  // namespace desk
