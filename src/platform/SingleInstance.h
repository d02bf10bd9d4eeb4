#pragma once
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include <sys/types.h>

class QLocalSocket;
class QSocketNotifier;
class QTimer;

namespace platform {

// One running instance per user: the first launch listens on a local socket; a later launch with a
// tovramere:// URL or an intent verb forwards its arguments there, prints the answer and exits.
// Wire format: the client writes its arguments as one UTF-8 JSON array followed by "\n"; the server
// answers one UTF-8 line (the text the intent shows the user; may be empty) and closes.
//
// The socket is outside input. It lives in a folder only this user can enter (the runtime folder,
// else a private folder of ours checked with lstat), is itself 0600, and a peer whose credentials
// are another user's is dropped unanswered (so is a server of another user, for the client).
// Each connection: a request of at most maxRequestBytes (longer: dropped and closed), scanned for
// its newline only in the bytes that arrived since the last look; closed after idleTimeout without
// data and after at most lifetimeMs in all. At most maxConnections are served at once; the rest are
// closed on arrival. The listening socket is ours (accept is done here, not by QLocalServer, which
// closes itself when accept fails): running out of file descriptors refuses the waiting connection
// (through one descriptor kept in reserve) and keeps the server.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxRequestBytes = 64 * 1024;
    static constexpr int maxConnections = 32;
    static constexpr int defaultIdleTimeoutMs = 5000;
    static constexpr int lifetimeMs = 30000;

    // `name` distinguishes instances (tests pass a unique one): an absolute socket path, or a name
    // in the temporary folder.
    explicit SingleInstance(QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Starts listening; false when another instance already listens (or the socket cannot be made).
    bool listen();
    bool isListening() const { return listenFD_ >= 0; }
    // Sends `arguments` to the running instance and waits for its answer line. Absent when no instance
    // answers within `timeoutMs`, or when the one listening is not this user's.
    static std::optional<QString> forward(const QString& name, const QStringList& arguments,
                                          int timeoutMs = 5000);

    // The handler that answers a forwarded request (set by the application).
    using Handler = std::function<QString(const QStringList& arguments)>;
    void setHandler(Handler handler) { handler_ = std::move(handler); }
    // A handler whose answer comes later, once the request's work is done: it calls `reply` once,
    // on this thread. A peer gone (or dropped for its idle timeout) by then gets nothing.
    using Reply = std::function<void(const QString& answer)>;
    using DeferredHandler = std::function<void(const QStringList& arguments, Reply reply)>;
    void setDeferredHandler(DeferredHandler handler) { deferredHandler_ = std::move(handler); }
    // Shortens the wait for a silent connection (tests).
    void setIdleTimeout(int ms) { idleTimeoutMs_ = ms; }
    int openConnections() const { return int(connections_.size()); }

    // The user's socket: in the private runtime folder when there is one, else in a private folder
    // of ours in the temporary folder (or, when that name is taken by someone else, in the cache).
    static QString defaultName();
    // Makes `folder` (mode 0700) or accepts it when it exists as a real folder of this user that
    // nobody else can enter. False otherwise (it is then not used).
    static bool ensurePrivateFolder(const QString& folder);
    // The socket's path for a name.
    static QString socketPath(const QString& name);
    const QString& name() const { return name_; }

signals:
    void received(const QStringList& arguments);

private:
    struct Connection;
    void acceptPending();
    void onReadable(QLocalSocket* socket);
    void drop(QLocalSocket* socket);
    void answer(QLocalSocket* socket, const QString& text);

    QString name_;
    int listenFD_ = -1;
    int spareFD_ = -1;  // held in reserve to refuse a peer when the process is out of descriptors
    dev_t socketDevice_ = 0;
    ino_t socketInode_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    QHash<QLocalSocket*, std::shared_ptr<Connection>> connections_;
    Handler handler_;
    DeferredHandler deferredHandler_;
    int idleTimeoutMs_ = defaultIdleTimeoutMs;
};

}  // namespace platform
