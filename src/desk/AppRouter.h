#pragma once
#include "corpus/VerseRef.h"
#include "desk/CommandLineRequest.h"
#include "desk/LayoutController.h"
#include "desk/SessionModel.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <optional>

namespace platform {
class SingleInstance;
}

namespace desk {

// An activity handed back by the desktop's search (on Linux it arrives through the command line).
struct UserActivity {
    QString activityType;
    QVariantMap userInfo;
    bool operator==(const UserActivity&) const = default;
};

// The one entrance for requests from outside the window: links of the "tovramere" scheme, notes chosen in the
// desktop's search, and the Open Passage and Start Study Session intents. Holds the desk controller and the
// session model weakly: a request that arrives before the window exists or after it is gone is dropped, or
// answered with a polite refusal.
class AppRouter {
public:
    // The application's instance (tests may make their own).
    static AppRouter& shared();
    AppRouter();

    QPointer<LayoutController> controller;
    QPointer<SessionModel> sessions;
    // Opens a note of the vault by its relative path in the active pane. Set by the application alongside
    // `controller`; called only while the controller exists.
    std::function<void(const QString& relPath)> openNote;
    // Where a passage read from text starts: its first verse, and whether the text named a verse or
    // only a chapter.
    struct PassageStart {
        std::int64_t verseID = 0;
        bool namesVerse = false;
    };
    // The start of `text` read whole as one scripture reference (a chapter starts at its verse 1);
    // none when it is not one. The reference grammar of the notes engine over the shared book table.
    std::function<std::optional<PassageStart>(const QString& text)> passageStart;

    // The activity type of a search-result continuation, and the user-info key of its identifier.
    static const QString searchableItemActionType;
    static const QString searchableItemIdentifierKey;

    // tovramere://verse/<verse id> and tovramere://note?p=<relative path>; anything else is ignored.
    void handleURL(const QString& url);
    void handleActivity(const UserActivity& activity);
    // Moves the reader to the passage; what it opened ("Romans 8:28", "Psalms 23"), or none when the
    // passage could not be read or named no chapter to move to.
    std::optional<QString> openPassage(const QString& text);

    // The answer text a command-line request gets (the intents' dialogs; links answer nothing).
    QString perform(const CommandLineRequest& request);
    // The same, answered once the move it made is done: when the reader has stood still for
    // `settleMs` (the views took the move up and reported the verse at their top), or after
    // `settleLimitMs`, `reply` gets the answer, which names where the reader then is. A request that
    // moved nothing is answered at once.
    using Reply = std::function<void(const QString& answer)>;
    void perform(const CommandLineRequest& request, Reply reply);
    int settleMs = 400;
    int settleLimitMs = 3000;
    // Answers the requests that later launches forward to `instance`; `afterEach` runs after each.
    void serve(platform::SingleInstance& instance, std::function<void()> afterEach = {});

    // A vault-relative note path that stays inside the vault: not empty, not absolute, no "..".
    static bool isSafeNotePath(const QString& path);
    // Longer note paths than this (in UTF-8 bytes) are no path a vault holds.
    static constexpr qsizetype maxNotePathBytes = 4096;
    // Whether a note link from outside may become a tab: a safe path of sane length without NUL,
    // naming an existing Markdown note that resolves inside the open vault (VaultPath), while the
    // desk has room for another tab (or already shows that note).
    bool acceptsNoteLink(const QString& path) const;

private:
    // Where the last request moved the reader: the verse, and whether it is named as a chapter.
    struct Landing {
        std::int64_t verseID = 0;
        bool chapterAtVerseOne = false;
    };
    // Where the reader is, as the views leave it: the chapter, and the verse reported at the top.
    struct ReaderPlace {
        corpus::ChapterRef chapter;
        std::optional<std::int64_t> top;
        bool operator==(const ReaderPlace&) const = default;
    };
    static ReaderPlace readerPlace(const LayoutController& desk);
    // "Psalms 23", "Romans 8:28": the landing when the reader stands in its chapter, else the verse
    // at the top of the chapter the reader is in (or that chapter), named by `labels`.
    static QString whereReaderIs(const DeskNavigator& labels, const ReaderPlace& place, Landing landing);
    void replyWhenSettled(Landing landing, QString answer, Reply reply) const;
    void handleVerseLink(QStringView rest);
    void handleNoteLink(QStringView rest);
    void openNoteFromOutside(const QString& path);

    QString linkAnswer_;  // what the last link handled did, for perform()'s answer
    std::optional<Landing> landing_;
};

// "Open Passage": the passage as the user gave it, e.g. "Habakkuk 2" or "Rom 1:17".
struct OpenPassageIntent {
    static constexpr const char* title = "Open Passage";
    static constexpr const char* passageTitle = "Passage";
    static constexpr const char* passageDescription = "e.g. \"Habakkuk 2\" or \"Rom 1:17\"";
    QString passage;
    // The dialog shown (on Linux: printed) when the intent ran.
    QString perform(AppRouter& router = AppRouter::shared()) const;
};

// "Start Study Session": starts a session and switches to the Focus Reader desk; the desk it replaces
// is the session's snapshot. When no session starts the desk is left as it is.
struct StartStudySessionIntent {
    static constexpr const char* title = "Start Study Session";
    QString perform(AppRouter& router = AppRouter::shared()) const;
};

// The shortcuts the application offers, in order; on Linux each maps to a command-line verb.
struct AppShortcut {
    QString intentTitle;
    QString phrase;  // followed by the application's name
    QString shortTitle;
    QString systemImage;
    QString verb;
    bool operator==(const AppShortcut&) const = default;
};
struct TovramereStudyShortcuts {
    static QList<AppShortcut> appShortcuts();
};

}  // namespace desk
