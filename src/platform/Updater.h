#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace platform {

class Settings;

// The application's update check. There is no system updater on Linux, so this reads a small JSON
// feed — {"version": "1.2", "url": "https://…", "notes": "…"} — from the address in the setting
// "updateFeedURL" and says whether a newer version exists. Nothing is downloaded or run: the answer
// only names the version and, when the feed gives an https address, where to get it.
//
// States: stopped → (start) idle ⇄ checking. A check is possible only while started, idle and with a
// feed address of a supported scheme (https, http, file); canCheckForUpdatesChanged reports every
// change of that, including changes of the setting.
class Updater : public QObject {
    Q_OBJECT
public:
    static constexpr const char* feedKey = "updateFeedURL";

    enum class Outcome { upToDate, updateAvailable, failed };
    struct Result {
        Outcome outcome = Outcome::failed;
        QString version;      // the feed's version (updateAvailable, upToDate)
        QString downloadURL;  // https only, else empty
        QString notes;
        QString message;  // why it failed
        bool operator==(const Result&) const = default;
    };

    Updater(Settings& settings, QString currentVersion, QObject* parent = nullptr);
    ~Updater() override;

    void start();
    bool isStarted() const { return started_; }
    bool canCheckForUpdates() const;
    // Asks the feed; checkFinished follows (asynchronously). Does nothing when no check is possible.
    void checkForUpdates();

    // The feed address when the setting names a usable one.
    std::optional<QUrl> feedURL() const;
    // Reads a feed document against the running version.
    static Result parseFeed(const QByteArray& json, const QString& currentVersion);
    // Dotted numeric versions: negative, zero or positive like strcmp. Missing parts count as 0;
    // a part that is not a number compares as 0.
    static int compareVersions(const QString& a, const QString& b);

signals:
    void canCheckForUpdatesChanged(bool possible);
    void checkFinished(const platform::Updater::Result& result);

private:
    void announceIfChanged();
    void finish(QNetworkReply* reply);

    Settings& settings_;
    QString currentVersion_;
    bool started_ = false;
    bool lastAnnounced_ = false;
    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> reply_;
    bool tooLarge_ = false;  // the running check passed the size cap and was aborted
};

}  // namespace platform
