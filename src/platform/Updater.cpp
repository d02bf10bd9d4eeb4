/*
 * Fetches a version feed over the network, compares it with the running version and reports the
 * result by signal. checkForUpdates starts one request and keeps it in reply_, which doubles as
 * the busy mark; the reply's finished signal leads to finish, which clears that mark and builds
 * the result, using parseFeed for a good body. Starting, a changed setting and both ends of a
 * check go through announceIfChanged, so listeners hear of real changes only.
 */
#include "platform/Updater.h"

#include "platform/Settings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <algorithm>

namespace platform {
namespace {
constexpr int transferTimeoutMs = 15000;
constexpr qint64 maxFeedBytes = 64 * 1024;
}  // namespace

Updater::Updater(Settings& settings, QString currentVersion, QObject* parent)
    : QObject(parent), settings_(settings), currentVersion_(std::move(currentVersion)) {
    // The settings are held by reference and read at each check, so they must outlive this object.
    connect(&settings_, &Settings::changed, this, [this](const QString& key) {
        if (key == feedKey) announceIfChanged();
    });
}

Updater::~Updater() {
    if (reply_) reply_->abort();
}

void Updater::start() {
    started_ = true;
    announceIfChanged();
}

std::optional<QUrl> Updater::feedURL() const {
    const QString text = settings_.stringValue(feedKey).trimmed();
    if (text.isEmpty()) return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || !(scheme == "https" || scheme == "http" || scheme == "file")) return std::nullopt;
    if (scheme != "file" && url.host().isEmpty()) return std::nullopt;
    return url;
}

bool Updater::canCheckForUpdates() const { return started_ && !reply_ && feedURL().has_value(); }

void Updater::announceIfChanged() {
    const bool now = canCheckForUpdates();
    // Replacing one usable address with another leaves the answer true and emits nothing.
    if (now == lastAnnounced_) return;
    lastAnnounced_ = now;
    emit canCheckForUpdatesChanged(now);
}

void Updater::checkForUpdates() {
    // Also guarantees that feedURL() holds a value when it is dereferenced below.
    if (!canCheckForUpdates()) return;
    if (!network_) network_ = new QNetworkAccessManager(this);
    QNetworkRequest request(*feedURL());
    request.setTransferTimeout(transferTimeoutMs);
    // Follows redirects from http to https, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    reply_ = network_->get(request);
    // The handlers capture this plain pointer because finish clears reply_.
    QNetworkReply* reply = reply_;
    tooLarge_ = false;
    // The cap holds while reading, not after: an endless reply is stopped as soon as it passes it,
    // and never more than the cap waits in memory meanwhile.
    reply->setReadBufferSize(maxFeedBytes + 1);
    // Checks the bytes received, the announced total and the bytes waiting unread, so a feed that
    // declares an excessive length stops early. An unknown total is -1 and passes.
    const auto checkSize = [this, reply](qint64 received, qint64 total) {
        if (received <= maxFeedBytes && total <= maxFeedBytes && reply->bytesAvailable() <= maxFeedBytes)
            return;
        if (tooLarge_) return;
        // Set before the abort, because aborting emits finished and finish reads the flag to
        // choose its message.
        tooLarge_ = true;
        reply->abort();
    };
    connect(reply, &QNetworkReply::downloadProgress, this, checkSize);
    connect(reply, &QNetworkReply::readyRead, this,
            [reply, checkSize] { checkSize(reply->bytesAvailable(), -1); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
    announceIfChanged();
}

void Updater::finish(QNetworkReply* reply) {
    // Deletion is deferred because this runs inside a signal of the reply itself.
    reply->deleteLater();
    // Cleared before the signals below, so a slot on checkFinished can start the next check at
    // once.
    reply_ = nullptr;
    Result result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The order picks the most exact message: an abort for size also leaves a network error on the
    // reply, and so does a status such as 404. A file address has no HTTP status, hence the
    // validity test.
    if (tooLarge_) {
        result.message = "The update feed is too large.";
    } else if (status.isValid() && status.toInt() != 200) {
        result.message = QString("The update feed answered with status %1.").arg(status.toInt());
    } else if (reply->error() != QNetworkReply::NoError) {
        result.message = "The update feed could not be reached: " + reply->errorString();
    } else {
        // Reading one byte past the cap tells a body of exactly 65536 bytes, which is accepted,
        // from a longer one.
        const QByteArray body = reply->read(maxFeedBytes + 1);
        if (body.size() > maxFeedBytes)
            result.message = "The update feed is too large.";
        else
            result = parseFeed(body, currentVersion_);
    }
    announceIfChanged();
    emit checkFinished(result);
}

Updater::Result Updater::parseFeed(const QByteArray& json, const QString& currentVersion) {
    // Starts as failed, so an early return needs to set only the message.
    Result result;
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(json, &error);
    const QJsonObject object = doc.object();
    const QString version = object.value("version").toString().trimmed();
    // Accepts "2" and "1.2.10"; rejects "v1.2", "1..2" and an empty version.
    static const QRegularExpression dotted(R"(^\d+(\.\d+)*$)");
    if (error.error != QJsonParseError::NoError || !doc.isObject() || !dotted.match(version).hasMatch()) {
        result.message = "The update feed is not readable.";
        return result;
    }
    result.version = version;
    result.notes = object.value("notes").toString();
    const QUrl download(object.value("url").toString(), QUrl::StrictMode);
    // An unusable download address does not fail the check; it only leaves the field empty.
    if (download.isValid() && download.scheme() == "https" && !download.host().isEmpty())
        result.downloadURL = download.toString();
    result.outcome =
        compareVersions(version, currentVersion) > 0 ? Outcome::updateAvailable : Outcome::upToDate;
    return result;
}

int Updater::compareVersions(const QString& a, const QString& b) {
    const QStringList left = a.split('.');
    const QStringList right = b.split('.');
    // Parts compare as numbers, so "1.10" is newer than "1.9", and "1.2" equals "1.2.0". A part
    // too large for 64 bits also counts as 0.
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qulonglong x = i < left.size() ? left[i].toULongLong() : 0;
        const qulonglong y = i < right.size() ? right[i].toULongLong() : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace platform
