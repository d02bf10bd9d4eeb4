/*
 * Translates between command-line arguments and a request, and settles whether this process
 * becomes the instance or hands its request over. A launch is parsed first;
 * `forwardToRunningInstance` then either starts listening or sends `arguments()` to the running
 * instance, which parses them again. `parse` and `arguments` therefore have to agree: a change to
 * a verb or its form belongs in both.
 */
#include "desk/CommandLineRequest.h"

#include "platform/SingleInstance.h"

#include <cstdio>

namespace desk {
namespace {

const QString kOpenPassage = QStringLiteral("open-passage");
const QString kStartStudySession = QStringLiteral("start-study-session");
const QString kSearchResult = QStringLiteral("search-result");

// Developer flags that take the next argument as their value: it is no request.
bool takesValue(const QString& flag) {
    static const QStringList valued{"-researchProbe", "-researchProbeOut", "-summarizeProbe",
                                    "-researchShot",  "-researchShotOpen", "-researchShotFind"};
    return valued.contains(flag);
}

}  // namespace

CommandLineRequest CommandLineRequest::parse(const QStringList& arguments) {
    // For "-uitest -researchProbe shepherd open-passage Rom 1:17" the index goes 0, 1, 3 and stops
    // at the verb, leaving "Rom" and "1:17" as the rest.
    qsizetype i = 0;
    while (i < arguments.size() && arguments[i].startsWith(u'-')) i += takesValue(arguments[i]) ? 2 : 1;
    // The index can pass the end, not just reach it: a lone "-researchProbe" steps to 2 in a list
    // of one. Flags alone, or no arguments, give a request of kind `none`, which is not an error.
    if (i >= arguments.size()) return {};
    const QString& first = arguments[i];
    const QStringList rest = arguments.mid(i + 1);

    // The scheme is matched loosely here so that a mistyped link still reaches the router, which
    // decides (and silently ignores what it cannot use).
    if (first.startsWith(QStringLiteral("tovramere:"), Qt::CaseInsensitive)) {
        if (!rest.isEmpty()) return {Kind::invalid, QStringLiteral("a link takes no further arguments")};
        return {Kind::openURL, first};
    }
    if (first == kOpenPassage) {
        // Joining with single spaces makes a quoted passage and one spread over several arguments
        // the same text.
        const QString passage = rest.join(u' ');
        if (passage.trimmed().isEmpty())
            return {Kind::invalid, QStringLiteral("open-passage needs a passage")};
        return {Kind::openPassage, passage};
    }
    if (first == kStartStudySession) {
        if (!rest.isEmpty()) return {Kind::invalid, QStringLiteral("start-study-session takes no arguments")};
        return {Kind::startStudySession, {}};
    }
    if (first == kSearchResult) {
        // An identifier containing spaces has to arrive as one argument; unlike a passage, it is
        // not joined together again.
        if (rest.size() != 1) return {Kind::invalid, QStringLiteral("search-result takes one identifier")};
        return {Kind::searchResult, rest.first()};
    }
    return {Kind::invalid, QStringLiteral("unknown request: ") + first};
}

// The passage goes out as a single argument, which `parse` joins back to the same text.
QStringList CommandLineRequest::arguments() const {
    switch (kind) {
        case Kind::openURL:
            return {text};
        case Kind::openPassage:
            return {kOpenPassage, text};
        case Kind::startStudySession:
            return {kStartStudySession};
        case Kind::searchResult:
            return {kSearchResult, text};
        case Kind::none:
        case Kind::invalid:
            return {};
    }
    return {};
}

QString CommandLineRequest::usage() {
    // By the formula in the text, Romans 1:17 is 45 × 1000000 + 1 × 1000 + 17 = 45001017.
    return QStringLiteral(
        "usage: tovramere-study [-uitest] [request]\n"
        "       tovramere-study --help | --version\n"
        "requests (sent to the running instance when there is one):\n"
        "  tovramere://verse/<verse id>     open a verse (book × 1000000 + chapter × 1000 + verse)\n"
        "  tovramere://note?p=<path>        open a note of the vault by its relative path\n"
        "  open-passage <passage>           Open Passage, e.g. \"Habakkuk 2\" or \"Rom 1:17\"\n"
        "  start-study-session              Start Study Session\n"
        "  search-result note:<path>        open a note found by the desktop's search\n");
}

std::optional<int> forwardToRunningInstance(platform::SingleInstance& instance,
                                            const CommandLineRequest& request) {
    // Comes before `listen()`, so a malformed launch neither becomes the instance nor disturbs a
    // running one.
    if (request.kind == CommandLineRequest::Kind::invalid) {
        std::fprintf(stderr, "tovramere-study: %s\n%s", qPrintable(request.text),
                     qPrintable(CommandLineRequest::usage()));
        return 2;
    }
    if (instance.listen()) return std::nullopt;
    // A bare second launch forwards nothing: the running instance is simply asked to carry on.
    const auto answer = platform::SingleInstance::forward(instance.name(), request.arguments());
    // No answer and an empty answer differ: the first is a failure with status 1, the second a
    // success that prints nothing, as for links.
    if (!answer) {
        std::fprintf(stderr, "Tovramere Study is already running but did not answer.\n");
        return 1;
    }
    if (!answer->isEmpty()) std::printf("%s\n", answer->toUtf8().constData());
    std::fflush(stdout);
    return 0;
}

}  // namespace desk
