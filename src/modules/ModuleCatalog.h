#pragma once
#include "desk/ModuleManager.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <string>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QThreadPool;

namespace platform {
class Settings;
}

namespace modules {

// The URL-loading error codes the catalog and the downloads speak of, mapped from Qt's reply errors.
enum class URLError : int {
    cancelled = -999,
    timedOut = -1001,
    cannotFindHost = -1003,
    cannotConnectToHost = -1004,
    notConnectedToInternet = -1009,
    badServerResponse = -1011,
    cannotParseResponse = -1017,
    cannotWriteToFile = -3003,
};

// The client of the module catalog: fetches and decodes the catalog document, keeps the digests of the
// modules' built-in copies, tells whether the catalog offers a different file than the copy in use,
// and downloads, verifies and installs modules and item packs. One per window, on the main thread;
// it owns its network access and a worker thread for hashing, verifying and installing.
//
// Fetch: idle → loading → loaded | failed(text); a refresh while loading does nothing. A failed fetch
// keeps the previous entries.
//
// Transfers, one per key ("<module>" or "<module>/<item>"):
//   none|idle|failed|installed --download--> downloading(0) --progress--> downloading(f)
//   downloading --ends with a body--> verifying --hand-off done--> installed
//   downloading|verifying --fails--> failed(text)
//   any --cancel--> idle, then failed("Cancelled.") when the cancelled transfer ends.
// Every transfer has a token: the end of a cancelled one never touches a newer one under its key.
// The body is written as it arrives to "<application support>/Incoming/module-<UUID>.sqlite"; every
// failure removes it, and installing is one rename into the modules folder.
class ModuleCatalog : public QObject {
    Q_OBJECT
public:
    static constexpr const char* catalogURLKey = "moduleCatalogURL";
    static constexpr qint64 maxCatalogBytes = 8 * 1024 * 1024;
    static constexpr int defaultTransferTimeoutMs = 60000;

    struct Item {
        QString id;
        QString name;
        std::optional<QString> detail;
        QString version;
        qint64 bytes = 0;
        QString sha256;
        QUrl url;
        bool operator==(const Item&) const = default;
    };

    struct Entry {
        QString id;
        QString version;
        qint64 bytes = 0;
        QString sha256;
        QUrl url;
        std::optional<QList<Item>> items;
        std::optional<bool> itemsOnly;
        // What the packed module holds, written by the packer from the module itself; shown while no
        // copy of the module is here to read.
        std::optional<QString> detail;
        bool operator==(const Entry&) const = default;
    };

    struct Manifest {
        qint64 schemaVersion = 0;
        QList<Entry> modules;
        bool operator==(const Manifest&) const = default;

        // Strict decoding: required keys with their JSON types, 64-bit integers, absolute URLs;
        // unknown keys ignored, null optionals absent. On failure `error` says why.
        static std::optional<Manifest> decode(const QByteArray& json, QString* error = nullptr);
        QByteArray encoded() const;
    };

    struct FetchState {
        enum class Kind { idle, loading, loaded, failed };
        Kind kind = Kind::idle;
        QString text;  // failed only
        bool operator==(const FetchState&) const = default;
        static FetchState failed(QString text) { return {Kind::failed, std::move(text)}; }
    };

    struct Phase {
        enum class Kind { idle, downloading, verifying, installed, failed };
        Kind kind = Kind::idle;
        double fraction = 0;  // downloading only
        QString text;         // failed only
        // downloading only: bytes so far, the expected total (0 when unknown) and, once the rate is
        // known, the seconds left (negative while unknown)
        qint64 received = 0;
        qint64 total = 0;
        double secondsLeft = -1;
        bool operator==(const Phase&) const = default;
        static Phase downloading(double f) { return {Kind::downloading, f, {}}; }
        static Phase downloading(double f, qint64 received, qint64 total, double secondsLeft) {
            return {Kind::downloading, f, {}, received, total, secondsLeft};
        }
        static Phase verifying() { return {Kind::verifying, 0, {}}; }
        static Phase installed() { return {Kind::installed, 0, {}}; }
        static Phase failed(QString text) { return {Kind::failed, 0, std::move(text)}; }
    };
    // "3.2 MB of 16.1 MB · about 12 s left"; empty before any byte arrived.
    static QString progressText(const Phase& phase);
    // A size as every text of the modules shows one: "16.1 MB".
    static QString byteCount(qint64 bytes);

    // A network or catalog error: a URL-loading code with its description, or another error's own text.
    struct Error {
        std::optional<URLError> code;
        QString description;
        bool operator==(const Error&) const = default;
        static Error url(URLError code);
        static Error other(QString description) { return {std::nullopt, std::move(description)}; }
    };

    class CatalogError : public std::exception {
    public:
        enum class Kind { hashMismatch };
        explicit CatalogError(Kind kind = Kind::hashMismatch) : kind_(kind) {}
        Kind kind() const { return kind_; }
        const char* what() const noexcept override {
            return "The downloaded file failed integrity verification (SHA-256 mismatch). Try again.";
        }

    private:
        Kind kind_;
    };

    explicit ModuleCatalog(platform::Settings& settings, QObject* parent = nullptr);
    ~ModuleCatalog() override;

    const QHash<QString, Entry>& entries() const { return entries_; }
    const FetchState& fetchState() const { return fetchState_; }
    const QHash<QString, QString>& bundledHashes() const { return bundledHashes_; }
    const QHash<QString, Phase>& phases() const { return phases_; }
    Phase phase(const QString& key) const { return phases_.value(key); }
    bool hasTask(const QString& key) const { return tasks_.contains(key); }
    qsizetype taskCount() const { return tasks_.size(); }

    // "moduleCatalogURL" when it parses as an absolute URL; there is no built-in catalog server.
    std::optional<QUrl> catalogURL() const;
    // An address a reader may set: absolute http or https with a host. Else why not, in a sentence.
    static std::optional<QString> catalogAddressProblem(const QString& text);
    // Fetches the catalog; fetchFinished follows once entries and digests are published.
    void refresh();
    // Stops a running fetch: it fails with "Cancelled.".
    void cancelRefresh();
    bool updateAvailable(const QString& id, const desk::ModuleManager& manager) const;

    void download(const Entry& entry, desk::ModuleManager* manager);
    void downloadItem(const Item& item, const Entry& entry, desk::ModuleManager* manager);
    void cancel(const QString& key);
    static QString itemKey(const QString& moduleID, const QString& itemID) { return moduleID + "/" + itemID; }

    // The wait without data before a fetch or transfer fails (tests shorten it).
    void setTransferTimeout(int ms) { timeoutMs_ = ms; }

    static QString errorText(const Error& error);
    static QString hexDigest(const QByteArray& digest);
    // Digests of the built-in copies, read from the settings cache or hashed (any thread).
    struct HashJob {
        QString id;
        QString path;
        qint64 size = 0;
    };
    static QHash<QString, QString> computeBundledHashes(const QList<HashJob>& jobs);
    // SHA-256 of a file in 4 MiB reads, lower-case hex; throws desk::ModuleManager::FileError.
    static QString fileDigest(const QString& path, const std::function<bool()>& cancelled = {});
    // Throw the first error met: a file error, CatalogError, then the module's validation error.
    static void verifyDownload(const QString& file, const Entry& entry,
                               const desk::ModuleManager::Module& module);
    static void verifyItemDownload(const QString& file, const Item& item,
                                   const desk::ModuleManager::Module& module);

    // "<application support>/Incoming", where bodies arrive; emptied once when the application starts.
    static QString incomingFolder();
    static void emptyIncomingFolder();

signals:
    void entriesChanged();
    void fetchStateChanged();
    void bundledHashesChanged();
    void phaseChanged(const QString& key);
    // A refresh has ended: the entries and, after a successful fetch, the digests are published.
    void fetchFinished();

private:
    struct Transfer;
    void setFetchState(FetchState state);
    void finishFetch(QNetworkReply* reply);
    void publishHashes();
    void setPhase(const QString& key, Phase phase);
    void start(const QString& key, const QUrl& url, qint64 bytes, const Entry& entry,
               const std::optional<Item>& item, desk::ModuleManager* manager);
    void receive(const std::shared_ptr<Transfer>& transfer);
    void finishTransfer(const std::shared_ptr<Transfer>& transfer);
    void failTransfer(const std::shared_ptr<Transfer>& transfer, const QString& text);
    void handOver(const std::shared_ptr<Transfer>& transfer);
    bool isCurrent(const std::shared_ptr<Transfer>& transfer) const;
    QNetworkReply* get(const QUrl& url);
    Error networkError(QNetworkReply* reply, bool cancelled) const;
    static bool isReservedInvalidHost(const QUrl& url);

    platform::Settings& settings_;
    QNetworkAccessManager* network_ = nullptr;
    QThreadPool* worker_;
    int timeoutMs_ = defaultTransferTimeoutMs;

    QHash<QString, Entry> entries_;
    FetchState fetchState_;
    QHash<QString, QString> bundledHashes_;
    QHash<QString, Phase> phases_;
    QHash<QString, std::shared_ptr<Transfer>> tasks_;
    QHash<QString, quint64> latest_;  // the newest transfer's token under each key
    quint64 nextToken_ = 1;

    QPointer<QNetworkReply> fetchReply_;
    QByteArray fetchBody_;
    bool fetchCancelled_ = false;
    bool fetchTooLarge_ = false;
};

}  // namespace modules
