// Downloads of modules and item packs: the transfer, its checks and the hand-off to the module manager.
#include "modules/ModuleCatalog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

namespace modules {
namespace {

const char* tooLargeText = "The download is larger than the catalog says.";

// Qt ends a reply whose server answered with an error status as an error, though the body came:
// such a body is verified like any other (and fails the digest check).
bool isHttpStatusError(QNetworkReply* reply) {
    // Without a status no server answered, so the error is one of the connection. With one, the
    // error code still decides: a connection dropped halfway through a body has a status too, but
    // its code lies outside the ranges below.
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) return false;
    const int code = reply->error();
    // Qt maps 404 into the first range and 503 into the last. A 400 becomes
    // ProtocolInvalidOperationError, which lies in neither and is therefore named on its own.
    return (code >= QNetworkReply::ContentAccessDenied && code <= QNetworkReply::UnknownContentError) ||
           code == QNetworkReply::ProtocolInvalidOperationError ||
           (code >= QNetworkReply::InternalServerError && code <= QNetworkReply::UnknownServerError);
}

// Returns normally only when the digest matches; contents are validated after that, so a file with
// the wrong digest is never examined as a module. The catalog may write its digest in capitals,
// hence toLower().
void verifyFile(const QString& file, const QString& sha256, const QString& markerTable,
                const std::function<bool()>& cancelled) {
    if (ModuleCatalog::fileDigest(file, cancelled) != sha256.toLower()) throw ModuleCatalog::CatalogError();
    desk::ModuleManager::validate(file, markerTable);
}

// A transfer that ended early says how far it came, so that a reader can tell a dropped connection
// from a server that never answered.
QString interruptedText(qint64 received, qint64 expected, QNetworkReply::NetworkError code,
                        const QString& why) {
    // With nothing received there is no progress to tell, and the plain reason stands alone.
    // Otherwise 3 MB of 12 MB and a closed connection give "The download stopped after 3 MB of 12
    // MB (the server closed the connection). Try again."
    if (received <= 0) return why;
    const QString cause = code == QNetworkReply::RemoteHostClosedError
                              ? QStringLiteral("the server closed the connection")
                              : why;
    QString text = "The download stopped after " + ModuleCatalog::byteCount(received);
    if (expected > 0) text += " of " + ModuleCatalog::byteCount(expected);
    // The reason may be a full sentence; its final stop is cut so that it does not end up inside
    // the brackets.
    text += " (" + (cause.endsWith('.') ? cause.chopped(1) : cause) + "). Try again.";
    return text;
}

// Filled on the worker thread and read by the watcher's handler on the catalog's thread.
struct HandOverResult {
    bool committed = false;  // installed or merged
    QString error;           // empty when stopped or committed
};

}  // namespace

// One download from start to hand-over. The reply's connections and the watcher's handler share it
// with tasks_, so it outlives its removal by cancel(). The flags record why the catalog itself
// aborted the reply, because the reply's own error would only say that it was aborted.
struct ModuleCatalog::Transfer {
    quint64 token = 0;
    QString key;
    Entry entry;
    std::optional<Item> item;
    desk::ModuleManager::Module module;
    QPointer<desk::ModuleManager> manager;
    // The catalog's size, and the most bytes that are accepted. Unlike `expected`, it is not
    // replaced by what the server reports.
    qint64 limit = 0;
    QPointer<QNetworkReply> reply;
    std::unique_ptr<QFile> file;
    qint64 received = 0;
    qint64 expected = 0;  // the reply's length when it gave one, else the catalog's size
    QElapsedTimer clock;
    bool cancelled = false;
    bool tooLarge = false;
    bool writeFailed = false;
    bool lengthKnown = false;
    // The one part of the transfer that two threads use at once: the catalog's thread sets it and
    // the worker polls it. It has its own shared pointer so that the worker need not hold the
    // transfer.
    std::shared_ptr<std::atomic_bool> stop = std::make_shared<std::atomic_bool>(false);

    // Does nothing when the file could not be opened, since start() has then reset the pointer.
    void removeFile() {
        if (!file) return;
        file->close();
        QFile::remove(file->fileName());
    }
};

ModuleCatalog::~ModuleCatalog() {
    // A catalog that goes leaves no received file behind.
    for (const auto& transfer : std::as_const(tasks_)) {
        transfer->cancelled = true;
        transfer->stop->store(true);
        // The finished signal is connected as queued, so abort() cannot lead into finishTransfer()
        // and change tasks_ during this loop.
        if (transfer->reply) transfer->reply->abort();
    }
    // The stop flags are already set, so running work can end early. The files are removed only
    // after this wait, as the worker may still be using them.
    worker_->waitForDone();
    for (const auto& transfer : std::as_const(tasks_)) transfer->removeFile();
    if (fetchReply_) {
        fetchCancelled_ = true;
        fetchReply_->abort();
    }
}

void ModuleCatalog::setPhase(const QString& key, Phase phase) {
    // The contains() test lets a key's first phase through even when it equals a default Phase.
    // After that, setting an equal phase again sends no signal.
    if (phases_.contains(key) && phases_.value(key) == phase) return;
    phases_.insert(key, std::move(phase));
    emit phaseChanged(key);
}

// latest_ remembers the last transfer started for a key, and cancel() leaves it in place. If
// transfer 4 is cancelled and 5 starts under the same key, the late end of 4 finds 5 here and may
// not touch the phase.
bool ModuleCatalog::isCurrent(const std::shared_ptr<Transfer>& transfer) const {
    return latest_.value(transfer->key) == transfer->token;
}

void ModuleCatalog::download(const Entry& entry, desk::ModuleManager* manager) {
    start(entry.id, entry.url, entry.bytes, entry, std::nullopt, manager);
}

// The entry goes along because start() looks up the module by its id; that is the module the
// item's file is merged into.
void ModuleCatalog::downloadItem(const Item& item, const Entry& entry, desk::ModuleManager* manager) {
    start(itemKey(entry.id, item.id), item.url, item.bytes, entry, item, manager);
}

void ModuleCatalog::start(const QString& key, const QUrl& url, qint64 bytes, const Entry& entry,
                          const std::optional<Item>& item, desk::ModuleManager* manager) {
    // A key stays in tasks_ until its hand-over ends, so a second request while downloading or
    // verifying is ignored. cancel() takes the key out at once, so a new transfer can start while
    // the old one is still winding down.
    if (tasks_.contains(key)) return;
    const auto module = desk::ModuleManager::module(entry.id);
    if (!module) return;

    auto transfer = std::make_shared<Transfer>();
    transfer->token = nextToken_++;
    transfer->key = key;
    transfer->entry = entry;
    transfer->item = item;
    transfer->module = *module;
    transfer->manager = manager;
    transfer->limit = bytes;
    transfer->expected = bytes;
    transfer->clock.start();
    latest_.insert(key, transfer->token);
    tasks_.insert(key, transfer);
    setPhase(key, Phase::downloading(0));

    // Failures found inside start() are reported on a later turn of the event loop, so the caller
    // returns first and listeners see downloading before failed. With `this` as the context, the
    // timer is dropped if the catalog goes.
    const auto failSoon = [this, transfer](const QString& text) {
        QTimer::singleShot(0, this, [this, transfer, text] { failTransfer(transfer, text); });
    };
    // The body goes straight to a private file beside the modules folder, so installing is a rename.
    const QString folder = incomingFolder();
    QDir().mkpath(folder);
    // mkpath() leaves the permissions of an existing folder alone, so they are set on every start.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A new name for each transfer, opened with NewOnly: an existing file makes the open fail
    // instead of being overwritten.
    transfer->file = std::make_unique<QFile>(folder + "/module-" +
                                             QUuid::createUuid().toString(QUuid::WithoutBraces) + ".sqlite");
    if (!transfer->file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // Dropping the pointer keeps failTransfer() from removing a file that this transfer did
        // not create.
        transfer->file.reset();
        return failSoon(errorText(Error::url(URLError::cannotWriteToFile)));
    }
    // No request is sent for such a host. The file opened above is removed by failTransfer().
    if (isReservedInvalidHost(url)) return failSoon(errorText(Error::url(URLError::cannotFindHost)));

    QNetworkReply* reply = get(url);
    transfer->reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [transfer, reply] {
        if (transfer->tooLarge) return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // The length of a 3xx answer describes the redirect's own body, not the module, so it
        // counts neither as the total nor against the limit.
        const bool redirect = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() / 100 == 3;
        transfer->lengthKnown = !redirect && length.isValid();
        if (transfer->lengthKnown) transfer->expected = length.toLongLong();
        // An oversized body is refused before it is transferred: with 5000000 in the catalog, a
        // header of 6000000 aborts here. A reply without a length is caught by the count in
        // receive().
        if (!redirect && length.isValid() && length.toLongLong() > transfer->limit) {
            transfer->tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, transfer] { receive(transfer); });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, transfer](qint64 received, qint64 total) {
        // Late reports after a cancel are dropped. Qt reports the received size as the total when a
        // body without a length ends: not a fraction, so an unknown total keeps the fraction.
        if (!isCurrent(transfer) || tasks_.value(transfer->key) != transfer) return;
        const Phase now = phase(transfer->key);
        if (now.kind != Phase::Kind::downloading) return;
        const bool known = total > 0 && transfer->lengthKnown;
        const double fraction = known ? std::clamp(double(received) / double(total), 0.0, 1.0) : now.fraction;
        // The rate is only trusted after a second; before that the time left is not guessed.
        const qint64 elapsed = transfer->clock.elapsed();
        // -1 stands for no estimate. Otherwise the average rate so far is carried forward: 3 MB of
        // 12 MB after 2000 ms leaves 9 * 2000 / 3 / 1000 = 6 seconds. The clock has run since
        // start(), so time spent connecting counts as well.
        double left = -1;
        if (known && received > 0 && elapsed >= 1000)
            left = double(total - received) * double(elapsed) / double(received) / 1000.0;
        setPhase(transfer->key, Phase::downloading(fraction, received, known ? total : 0, left));
    });
    // Queued, so that a cancel shows idle before the cancelled transfer's end is handled.
    connect(
        reply, &QNetworkReply::finished, this, [this, transfer] { finishTransfer(transfer); },
        Qt::QueuedConnection);
}

void ModuleCatalog::receive(const std::shared_ptr<Transfer>& transfer) {
    // Called for each readyRead and once more from finishTransfer(). After a cancel or a failure
    // nothing more is written, even if the reply still holds data.
    QNetworkReply* reply = transfer->reply;
    if (!reply || !reply->isOpen() || transfer->cancelled || transfer->tooLarge || transfer->writeFailed ||
        !transfer->file)
        return;
    const QByteArray data = reply->readAll();
    if (data.isEmpty()) return;
    transfer->received += data.size();
    // Tested before the write, so the file never grows past the limit. Exactly the limit is
    // accepted; a body that is too short is not noticed here and fails the digest check instead.
    if (transfer->received > transfer->limit) {
        transfer->tooLarge = true;
        reply->abort();
        return;
    }
    // A short count or -1 means the write failed. QFile buffers, so a full disk may also show only
    // at the flush in finishTransfer().
    if (transfer->file->write(data) != data.size()) {
        transfer->writeFailed = true;
        reply->abort();
    }
}

void ModuleCatalog::cancel(const QString& key) {
    // Taken out first, so that progress reports still under way no longer find the transfer. The
    // file is not removed here: failTransfer() does that when the queued end arrives, or the
    // worker does if the hand-over has begun.
    if (const auto transfer = tasks_.take(key)) {
        transfer->cancelled = true;
        transfer->stop->store(true);
        if (transfer->reply) transfer->reply->abort();
    }
    // Also runs when there is no transfer, which clears a failed phase left under the key.
    setPhase(key, Phase{});
}

void ModuleCatalog::failTransfer(const std::shared_ptr<Transfer>& transfer, const QString& text) {
    transfer->removeFile();
    // Compares the transfer, not just the key: after a cancel and a new start, the key belongs to
    // another transfer that must stay. The phase is guarded separately by the token, because a
    // cancelled transfer has left tasks_ but may still be the latest.
    if (tasks_.value(transfer->key) == transfer) tasks_.remove(transfer->key);
    if (isCurrent(transfer)) setPhase(transfer->key, Phase::failed(text));
}

void ModuleCatalog::finishTransfer(const std::shared_ptr<Transfer>& transfer) {
    QNetworkReply* reply = transfer->reply;
    if (!reply) return;
    reply->deleteLater();
    // Collects what arrived since the last readyRead. It has to precede the tests below, because
    // it can itself set tooLarge or writeFailed.
    receive(transfer);
    QString failure;
    // The catalog's own reasons come before the reply's error, as an aborted reply reports just
    // the abort. An HTTP error status leaves `failure` empty and goes on to verification.
    if (transfer->cancelled)
        failure = errorText(Error::url(URLError::cancelled));
    else if (transfer->tooLarge)
        failure = tooLargeText;
    else if (transfer->writeFailed)
        failure = errorText(Error::url(URLError::cannotWriteToFile));
    else if (reply->error() != QNetworkReply::NoError && !isHttpStatusError(reply))
        failure = interruptedText(transfer->received, transfer->expected, reply->error(),
                                  errorText(networkError(reply, false)));
    if (failure.isEmpty() && !transfer->file->flush())
        failure = errorText(Error::url(URLError::cannotWriteToFile));
    if (!failure.isEmpty()) return failTransfer(transfer, failure);
    // Closed before the hand-over, because the worker opens the file by its name.
    transfer->file->close();
    setPhase(transfer->key, Phase::verifying());
    handOver(transfer);
}

// Hashing, validation and the install or merge run on the worker thread, one at a time; the window
// stays responsive meanwhile, and a cancel stops the work before anything is changed.
void ModuleCatalog::handOver(const std::shared_ptr<Transfer>& transfer) {
    // The worker gets copies, so it never reads the transfer while the catalog's thread may be
    // changing it.
    const QString file = transfer->file->fileName();
    const Entry entry = transfer->entry;
    const std::optional<Item> item = transfer->item;
    const desk::ModuleManager::Module module = transfer->module;
    const std::shared_ptr<std::atomic_bool> stop = transfer->stop;
    auto* watcher = new QFutureWatcher<HandOverResult>(this);
    connect(watcher, &QFutureWatcher<HandOverResult>::finished, this, [this, watcher, transfer] {
        watcher->deleteLater();
        const HandOverResult result = watcher->result();
        if (tasks_.value(transfer->key) == transfer) tasks_.remove(transfer->key);
        // The refresh does not depend on isCurrent(): what is installed has changed even if the
        // transfer was cancelled or replaced, and only the phase belongs to the latest one.
        if (result.committed) {
            // A cancel that came too late to stop the rename or commit: the module is installed.
            if (transfer->manager) transfer->manager->refresh();
            if (isCurrent(transfer)) setPhase(transfer->key, Phase::installed());
        } else if (isCurrent(transfer)) {
            setPhase(transfer->key, Phase::failed(result.error.isEmpty() || transfer->cancelled
                                                      ? errorText(Error::url(URLError::cancelled))
                                                      : result.error));
        }
    });
    // The handler is connected before the future is set, so that even work that ends at once is
    // reported. It runs on the catalog's thread, where tasks_ and the phases are used.
    watcher->setFuture(QtConcurrent::run(worker_, [file, entry, item, module, stop] {
        // The pool may use this thread again, so the priority is put back at the end.
        QThread::currentThread()->setPriority(QThread::LowPriority);
        const auto cancelled = [stop] { return stop->load(); };
        HandOverResult result;
        try {
            verifyFile(file, item ? item->sha256 : entry.sha256, module.markerTable, cancelled);
            // A stop during verification ends here with neither a commit nor an error, which the
            // handler shows as cancelled. The same check is passed on to the install and merge for
            // a stop that comes later.
            if (!cancelled()) {
                result.committed =
                    item ? desk::ModuleManager::mergeItemPackFile(file, module, item->id, cancelled)
                         : desk::ModuleManager::installFile(file, module, entry.version, entry.sha256,
                                                            cancelled);
            }
        } catch (const desk::ModuleManager::ImportError& e) {
            // Handlers are tried in order, so the general one has to stay last. Each sets an error
            // only when no stop was asked for; otherwise a failure brought on by the stop would be
            // shown in place of the cancelled text.
            if (!cancelled()) result.error = QString::fromUtf8(e.what());  // our own sentence
        } catch (const ModuleCatalog::CatalogError& e) {
            if (!cancelled()) result.error = QString::fromUtf8(e.what());
        } catch (const desk::ModuleManager::FileError& e) {
            // The file system's and SQLite's wording goes to the log; the reader gets a sentence.
            qWarning("module install: %s", e.what());
            if (!cancelled())
                result.error = QStringLiteral(
                    "The module could not be saved in the app's data folder (is the disk full?). Nothing "
                    "was changed.");
        } catch (const std::exception& e) {
            qWarning("module install: %s", e.what());
            if (!cancelled())
                result.error = QStringLiteral(
                    "The module's file could not be installed: its contents are not what the app expects. "
                    "Nothing was changed.");
        }
        // A committed file is left to the install or merge that took it over; any other outcome
        // removes it here.
        if (!result.committed) QFile::remove(file);
        QThread::currentThread()->setPriority(QThread::NormalPriority);
        return result;
    }));
}

// Runs the same checks on the caller's thread, with an empty function for `cancelled`; a failure
// reaches the caller as an exception.
void ModuleCatalog::verifyDownload(const QString& file, const Entry& entry,
                                   const desk::ModuleManager::Module& module) {
    verifyFile(file, entry.sha256, module.markerTable, {});
}

void ModuleCatalog::verifyItemDownload(const QString& file, const Item& item,
                                       const desk::ModuleManager::Module& module) {
    verifyFile(file, item.sha256, module.markerTable, {});
}

}  // namespace modules
