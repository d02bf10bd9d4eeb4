#pragma once
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {
class SingleInstance;
}

namespace desk {

// A request from outside the window, as the command line carries it: a tovramere:// link (what the
// desktop's scheme handler passes), one of the two intent verbs, or a search-result activity.
//
//   tovramere-study tovramere://verse/45001017
//   tovramere-study open-passage Rom 1:17        (the rest of the line is the passage)
//   tovramere-study start-study-session
//   tovramere-study search-result note:Study Notes/Romans.md
//
// Arguments beginning with "-" before the request are launch flags ("-uitest") and are skipped,
// with the value that follows a developer probe flag ("-researchProbe shepherd").
// A second launch forwards `arguments()` to the running instance, which parses them again.
struct CommandLineRequest {
    enum class Kind { none, invalid, openURL, openPassage, startStudySession, searchResult };

    Kind kind = Kind::none;
    // The URL, the passage, or the activity identifier; for `invalid`, what was wrong.
    QString text;

    // `arguments` without the program name.
    static CommandLineRequest parse(const QStringList& arguments);
    // The canonical arguments of the request (empty for none and invalid).
    QStringList arguments() const;
    bool isRequest() const { return kind != Kind::none && kind != Kind::invalid; }

    static QString usage();

    bool operator==(const CommandLineRequest&) const = default;
};

// The launch's share of the one-instance rule, run before anything else is built. Returns the exit
// status when this process should stop now: the request was malformed (usage on standard error, 2),
// or another instance already runs and took the request (its answer on standard output, 0; 1 when it
// did not answer). Returns nothing when this process listens and becomes the instance.
std::optional<int> forwardToRunningInstance(platform::SingleInstance& instance,
                                            const CommandLineRequest& request);

}  // namespace desk
