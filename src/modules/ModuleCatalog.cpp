/*
 * Fetches the module catalog, checks it and compares its digests with the copies on this computer.
 * A refresh collects the reply in fetchBody_, and finishFetch judges it and replaces entries_ only
 * when the whole document is usable. publishHashes then digests the built-in copies on a pool
 * thread and returns to the catalog's thread to fill bundledHashes_ and announce the end.
 * updateAvailable reads both tables, so its answer for a built-in copy can change between
 * entriesChanged and bundledHashesChanged.
 */
#include "modules/ModuleCatalog.h"

#include "platform/AppPaths.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

namespace modules {
namespace {

constexpr qint64 hashReadSize = 4 * 1024 * 1024;

bool isLoopback(const QUrl& url) {
    const QString host = url.host().toLower();
    // QHostAddress only parses numeric text here and looks nothing up, so an ordinary host name
    // becomes a null address, which is not loopback.
    return host == "localhost" || QHostAddress(host).isLoopback();
}

// Whether the system says this computer has no network at all.
bool systemIsOffline() {
    // Without a usable backend the instance stays null, and the computer then counts as not
    // offline.
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation* info = QNetworkInformation::instance();
    return info && info->reachability() == QNetworkInformation::Reachability::Disconnected;
}

}  // namespace

ModuleCatalog::Error ModuleCatalog::Error::url(URLError code) {
    switch (code) {
        case URLError::cancelled:
            return {code, "The operation was cancelled."};
        case URLError::timedOut:
            return {code, "The request timed out."};
        case URLError::cannotFindHost:
            return {code, "A server with the specified hostname could not be found."};
        case URLError::cannotConnectToHost:
            return {code, "Could not connect to the server."};
        case URLError::notConnectedToInternet:
            return {code, "The Internet connection appears to be offline."};
        case URLError::badServerResponse:
            return {code, "The module server sent a reply that cannot be used."};
        case URLError::cannotParseResponse:
            return {code, "The module catalog could not be read."};
        case URLError::cannotWriteToFile:
            return {code, "The downloaded file could not be written."};
    }
    return {code, {}};
}

ModuleCatalog::ModuleCatalog(platform::Settings& settings, QObject* parent)
    : QObject(parent), settings_(settings), worker_(new QThreadPool(this)) {
    // Hashing, verifying and installing run one at a time.
    worker_->setMaxThreadCount(1);
}

// ---- catalog address and fetch ----

// Names under ".invalid" never resolve (RFC 6761): answered at once, without asking a resolver.
bool ModuleCatalog::isReservedInvalidHost(const QUrl& url) {
    const QString host = url.host().toLower();
    // The leading dot limits the match to whole labels: "a.invalid" matches, "notinvalid" does
    // not.
    return host == "invalid" || host.endsWith(".invalid");
}

std::optional<QUrl> ModuleCatalog::catalogURL() const {
    const QString text = settings_.stringValue(catalogURLKey).trimmed();
    if (!text.isEmpty()) {
        // Strict mode rejects malformed text instead of repairing it. A bare "catalog.json" does
        // parse, but it has no scheme and is dropped as relative.
        const QUrl url(text, QUrl::StrictMode);
        if (url.isValid() && !url.isRelative()) return url;
    }
    return std::nullopt;  // no built-in catalog server
}

QNetworkReply* ModuleCatalog::get(const QUrl& url) {
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs_);
    // The cache is neither read nor written, so each request asks the server for its current
    // answer.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects are followed, to other hosts too, but never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Made at the first transfer: a window opens a catalog it may never ask anything of.
    if (!network_) network_ = new QNetworkAccessManager(this);
    return network_->get(request);
}

// An unchanged state emits nothing. Two refreshes failing with the same text are still both
// announced, because each passes through loading in between.
void ModuleCatalog::setFetchState(FetchState state) {
    if (fetchState_ == state) return;
    fetchState_ = std::move(state);
    emit fetchStateChanged();
}

// The loading state is also the lock on fetchBody_, fetchReply_ and the two flags, which serve one
// reply at a time. The early failures below emit fetchFinished before this call returns, so a
// listener has to be connected beforehand.
void ModuleCatalog::refresh() {
    if (fetchState_.kind == FetchState::Kind::loading) return;
    setFetchState({FetchState::Kind::loading, {}});
    const auto url = catalogURL();
    if (!url) {
        setFetchState(FetchState::failed("No module catalog is configured."));
        emit fetchFinished();
        return;
    }
    if (isReservedInvalidHost(*url)) {
        setFetchState(FetchState::failed(errorText(Error::url(URLError::cannotFindHost))));
        emit fetchFinished();
        return;
    }
    fetchBody_.clear();
    fetchCancelled_ = false;
    fetchTooLarge_ = false;
    QNetworkReply* reply = get(*url);
    fetchReply_ = reply;
    // The flag is set before the abort because an aborted reply carries the same error code as a
    // timeout; finishFetch can tell them apart only by the flag.
    const auto tooLarge = [this, reply] {
        fetchTooLarge_ = true;
        reply->abort();
    };
    // A declared length over the limit ends the fetch before its body is collected. A reply
    // without the header reads as 0 and passes, leaving the byte count below to stop it.
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, tooLarge] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxCatalogBytes) tooLarge();
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, tooLarge] {
        if (fetchTooLarge_) return;
        // Reads at most one byte past the limit: with 8388608 allowed, the buffer stops at
        // 8388609, enough to prove the excess without holding more.
        fetchBody_ += reply->read(maxCatalogBytes + 1 - fetchBody_.size());
        if (fetchBody_.size() > maxCatalogBytes) tooLarge();
    });
    // abort() can emit finished from inside itself. The queued connection lets the aborting call
    // return before finishFetch changes state and emits signals.
    connect(
        reply, &QNetworkReply::finished, this, [this, reply] { finishFetch(reply); }, Qt::QueuedConnection);
}

// Only marks and aborts the reply. The failed state and fetchFinished come later from finishFetch,
// once the event loop runs.
void ModuleCatalog::cancelRefresh() {
    if (!fetchReply_) return;
    fetchCancelled_ = true;
    fetchReply_->abort();
}

ModuleCatalog::Error ModuleCatalog::networkError(QNetworkReply* reply, bool cancelled) const {
    // Has to come before the switch, where an aborted reply would otherwise be worded as a
    // timeout.
    if (cancelled) return Error::url(URLError::cancelled);
    switch (reply->error()) {
        case QNetworkReply::OperationCanceledError:  // Qt's transfer timeout ends a reply like this
        case QNetworkReply::TimeoutError:
            return Error::url(URLError::timedOut);
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
            // Checked before the host errors, since a lookup also fails when there is no network
            // and "offline" is then the more useful answer. Loopback addresses are exempt because
            // they work without a network.
            if (!isLoopback(reply->url()) && systemIsOffline())
                return Error::url(URLError::notConnectedToInternet);
            if (reply->error() == QNetworkReply::HostNotFoundError)
                return Error::url(URLError::cannotFindHost);
            if (reply->error() == QNetworkReply::ConnectionRefusedError)
                return Error::url(URLError::cannotConnectToHost);
            // The temporary, session and unknown network errors go on to the log and the general
            // sentence below.
            break;
        default:
            break;
    }
    // Qt's own wording ("Unknown protocol specified") means nothing to a reader: the log keeps it.
    qWarning("module download: %s (%s)", qUtf8Printable(reply->errorString()),
             qUtf8Printable(reply->url().toDisplayString()));
    switch (reply->error()) {
        case QNetworkReply::ProtocolUnknownError:
        case QNetworkReply::ProtocolInvalidOperationError:
        case QNetworkReply::ProtocolFailure:
            return Error::other(
                QStringLiteral("The module server's address or reply is not one the app can use."));
        case QNetworkReply::SslHandshakeFailedError:
            return Error::other(
                QStringLiteral("A secure connection to the module server could not be made."));
        case QNetworkReply::RemoteHostClosedError:
            return Error::other(QStringLiteral("The module server closed the connection."));
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyTimeoutError:
        case QNetworkReply::ProxyAuthenticationRequiredError:
            return Error::other(QStringLiteral("The network proxy did not pass the request on."));
        default:
            return Error::other(QStringLiteral("The module server could not be reached."));
    }
}

// The checks run from the most specific cause to the most general: size, cancellation or no
// status, HTTP status, damaged packing, then a connection that broke after a good status. Each
// failure leaves through fail, before entries_ is touched.
void ModuleCatalog::finishFetch(QNetworkReply* reply) {
    reply->deleteLater();
    if (fetchReply_ == reply) fetchReply_ = nullptr;
    // Picks up bytes that arrived after the last readyRead, under the same one-byte-over cap. An
    // aborted reply may already be closed, hence the isOpen test.
    if (!fetchTooLarge_ && !fetchCancelled_ && reply->isOpen())
        fetchBody_ += reply->read(maxCatalogBytes + 1 - fetchBody_.size());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto fail = [this](const QString& text) {
        setFetchState(FetchState::failed(text));
        emit fetchFinished();
    };
    // Comes first because the abort for size also leaves an error on the reply, which would be
    // reported as a timeout.
    if (fetchTooLarge_ || fetchBody_.size() > maxCatalogBytes)
        return fail("The module catalog is larger than 8 MiB.");
    // Qt reports an HTTP error status as an error too: with a status the reply is judged by it.
    if (reply->error() != QNetworkReply::NoError && (fetchCancelled_ || !status.isValid()))
        return fail(errorText(networkError(reply, fetchCancelled_)));
    if (!status.isValid() || status.toInt() < 200 || status.toInt() > 299)
        return fail(errorText(Error::url(URLError::badServerResponse)));
    // Qt unpacks a packed reply ("Content-Encoding") itself and ends it with a content error when it
    // cannot: its size guard stops one that unpacks to far more than it carried (a bomb), and a
    // damaged packing ends the same way, with the same words. Either way the server was reached.
    if (reply->error() == QNetworkReply::UnknownContentError && reply->hasRawHeader("Content-Encoding")) {
        qWarning("module catalog: %s", qUtf8Printable(reply->errorString()));
        return fail(QStringLiteral(
            "The module catalog is larger than 8 MiB once unpacked, or its packing is damaged."));
    }
    if (reply->error() != QNetworkReply::NoError) return fail(errorText(networkError(reply, false)));

    QString decodeError;
    const auto manifest = Manifest::decode(fetchBody_, &decodeError);
    fetchBody_.clear();
    if (!manifest) return fail("The module catalog is not in the expected form (" + decodeError + ").");
    QHash<QString, Entry> entries;
    // Inserting a repeated id overwrites the earlier entry, so duplicates show up as a size
    // difference: three modules with two sharing an id leave two entries, and the catalog is
    // refused below.
    for (const Entry& entry : manifest->modules) entries.insert(entry.id, entry);
    // An unknown schema, or one module named twice, is a catalog this version cannot use.
    if ((manifest->schemaVersion != 1 && manifest->schemaVersion != 2) ||
        entries.size() != manifest->modules.size())
        return fail(errorText(Error::url(URLError::cannotParseResponse)));

    // From here on the fetch has succeeded; the old entries are replaced as a whole, so modules
    // gone from the catalog disappear too.
    entries_ = std::move(entries);
    emit entriesChanged();
    setFetchState({FetchState::Kind::loaded, {}});
    // The server answers again: a transfer that failed only because it could not be reached is no
    // longer a fact worth showing.
    const QString unreachable = errorText(Error::url(URLError::cannotConnectToHost));
    // errorText gives cannotFindHost the same sentence as cannotConnectToHost, so these two texts
    // cover all three codes.
    const QString offline = errorText(Error::url(URLError::notConnectedToInternet));
    // keys() returns a separate list, so setPhase may change phases_ during the loop.
    for (const QString& key : phases_.keys()) {
        const Phase p = phases_.value(key);
        if (p.kind == Phase::Kind::failed && (p.text == unreachable || p.text == offline))
            setPhase(key, Phase{});
    }
    // fetchFinished is not emitted here: publishHashes does so once the digests are in place.
    publishHashes();
}

// ---- digests of the built-in copies ----

void ModuleCatalog::publishHashes() {
    // Settings are read and written on the main thread; only the hashing runs elsewhere.
    QList<HashJob> jobs;
    // Digests already in the settings go to known and the rest become jobs. A module with no
    // built-in copy, or one whose size cannot be read, gets neither and so has no digest.
    QHash<QString, QString> known;
    for (const desk::ModuleManager::Module& module : desk::ModuleManager::modules()) {
        const auto path = platform::Resources::path(module.id, "sqlite");
        if (!path) continue;
        const auto size = desk::ModuleManager::fileSize(*path);
        if (!size) continue;
        // The size is part of the key, so a built-in copy of another size is hashed anew: module
        // "m" with 4096 bytes is kept under "bundledSHA.m.4096". The finished handler must build
        // the same key.
        const QString key = QString("bundledSHA.%1.%2").arg(module.id).arg(*size);
        const QString cached = settings_.stringValue(key);
        if (!cached.isEmpty())
            known.insert(module.id, cached);
        else
            jobs.append({module.id, *path, *size});
    }
    // Used even when there are no jobs, so after a good fetch fetchFinished always arrives through
    // the event loop. The handler is connected before setFuture so that a quick result is not
    // missed.
    auto* watcher = new QFutureWatcher<QHash<QString, QString>>(this);
    connect(watcher, &QFutureWatcher<QHash<QString, QString>>::finished, this, [this, watcher, jobs, known] {
        watcher->deleteLater();
        QHash<QString, QString> hashes = known;
        const QHash<QString, QString> computed = watcher->result();
        for (const HashJob& job : jobs) {
            // A copy that could not be hashed is not stored in the settings, so the next
            // successful refresh tries it again.
            if (!computed.contains(job.id)) continue;
            settings_.setValue(QString("bundledSHA.%1.%2").arg(job.id).arg(job.size), computed[job.id]);
            hashes.insert(job.id, computed[job.id]);
        }
        bundledHashes_ = hashes;
        emit bundledHashesChanged();
        emit fetchFinished();
    });
    // Runs on the global pool rather than worker_, so it does not queue behind jobs there. Jobs
    // are captured by value, and the thread touches neither the settings nor the catalog's
    // members.
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [jobs] {
        QThread::currentThread()->setPriority(QThread::LowPriority);
        auto result = computeBundledHashes(jobs);
        // Pool threads are reused, so the low priority must not stay behind for the next task.
        QThread::currentThread()->setPriority(QThread::NormalPriority);
        return result;
    }));
}

QHash<QString, QString> ModuleCatalog::computeBundledHashes(const QList<HashJob>& jobs) {
    QHash<QString, QString> out;
    for (const HashJob& job : jobs) {
        // The try sits inside the loop so that one unreadable file does not cost the others their
        // digests.
        try {
            out.insert(job.id, fileDigest(job.path));
        } catch (const desk::ModuleManager::FileError&) {
            // No digest for an unreadable copy.
        }
    }
    return out;
}

QString ModuleCatalog::fileDigest(const QString& path, const std::function<bool()>& cancelled) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw desk::ModuleManager::FileError(
            ("Cannot read " + path + ": " + file.errorString()).toStdString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray buffer(hashReadSize, Qt::Uninitialized);
    for (;;) {
        // Polled before each read, so a cancel takes effect after at most one more buffer. It
        // leaves as a FileError like a read failure, and callers tell the two apart only by the
        // text.
        if (cancelled && cancelled()) throw desk::ModuleManager::FileError("cancelled");
        const qint64 n = file.read(buffer.data(), hashReadSize);
        if (n < 0)
            throw desk::ModuleManager::FileError(
                ("Cannot read " + path + ": " + file.errorString()).toStdString());
        if (n == 0) break;
        // Only the n bytes just read are hashed; after a short read the rest of the buffer is
        // stale or uninitialized.
        hash.addData(QByteArrayView(buffer.constData(), n));
    }
    return hexDigest(hash.result());
}

QString ModuleCatalog::hexDigest(const QByteArray& digest) { return QString::fromLatin1(digest.toHex()); }

// ---- update detection and texts ----

bool ModuleCatalog::updateAvailable(const QString& id, const desk::ModuleManager&) const {
    const auto entry = entries_.constFind(id);
    if (entry == entries_.constEnd()) return false;
    // The sidecar keeps the catalog's text as it was: compared exactly, letter case included.
    if (const auto meta = desk::ModuleManager::installedMeta(id)) return meta->sha256 != entry->sha256;
    // Neither an installed nor a built-in copy exists, so the catalog's file is reported as
    // available.
    if (!platform::Resources::path(id, "sqlite")) return true;
    const auto digest = bundledHashes_.constFind(id);
    // The digest is not computed yet or the copy was unreadable; no update is claimed without
    // proof of a difference.
    if (digest == bundledHashes_.constEnd()) return false;
    // fileDigest yields lower-case hex, so the catalog's text is lowered to match: "AB12" there
    // equals "ab12" here.
    return *digest != entry->sha256.toLower();
}

QString ModuleCatalog::errorText(const Error& error) {
    if (error.code) {
        switch (*error.code) {
            case URLError::cannotConnectToHost:
            case URLError::cannotFindHost:
                return "The module server could not be reached.";
            case URLError::notConnectedToInternet:
                return "You appear to be offline.";
            case URLError::cancelled:
                return "Cancelled.";
            // The remaining codes, and errors without a code, show their own description.
            default:
                break;
        }
    }
    return error.description;
}

std::optional<QString> ModuleCatalog::catalogAddressProblem(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Tested before the scheme, because empty text would fail that test too and get the less
    // helpful sentence.
    if (text.trimmed().isEmpty()) return QStringLiteral("Enter the address of a module catalog.");
    if (!url.isValid() || url.isRelative() || (scheme != "http" && scheme != "https"))
        return QStringLiteral("A catalog address begins with http:// or https://.");
    if (url.host().isEmpty()) return QStringLiteral("The catalog address names no server.");
    return std::nullopt;
}

QString ModuleCatalog::byteCount(qint64 bytes) {
    // SI units count in thousands: 16100000 bytes show as 16.1 MB, with the decimal sign of the
    // user's locale.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString ModuleCatalog::progressText(const Phase& phase) {
    if (phase.kind != Phase::Kind::downloading || phase.received <= 0) return {};
    QString text = byteCount(phase.received);
    if (phase.total > 0) text += " of " + byteCount(phase.total);
    if (phase.secondsLeft >= 0) {
        // Rounded up before the unit is chosen: 59.2 becomes 60 and reads "1 min", 61 reads "2
        // min", and 0 is raised to "1 s".
        const qint64 s = qint64(std::ceil(phase.secondsLeft));
        if (s < 60)
            text += QString(" · about %1 s left").arg(std::max<qint64>(s, 1));
        else
            text += QString(" · about %1 min left").arg((s + 59) / 60);
    }
    return text;
}

// ---- the folder where bodies arrive ----

QString ModuleCatalog::incomingFolder() { return platform::AppPaths::applicationSupport() + "/Incoming"; }

// Removes what is inside but keeps the folder itself. It must run before any transfer starts,
// since it would also delete a body still being written.
void ModuleCatalog::emptyIncomingFolder() {
    QDir folder(incomingFolder());
    if (!folder.exists()) return;
    for (const QFileInfo& info :
         folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // A link to a folder is removed as a link; descending into it would delete files outside
        // Incoming.
        if (info.isDir() && !info.isSymLink())
            QDir(info.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(info.absoluteFilePath());
    }
}

}  // namespace modules
