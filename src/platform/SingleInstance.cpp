#include "platform/SingleInstance.h"
#include "platform/Logging.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// The uid of the process at the other end of a connected local socket, or none.
std::optional<uid_t> peerUID(int fd) {
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return std::nullopt;
    return cred.uid;
}

bool fillAddress(const QString& path, sockaddr_un& address) {
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.size() >= qsizetype(sizeof address.sun_path)) return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    return true;
}

}  // namespace

struct SingleInstance::Connection {
    QByteArray buffer;
    qsizetype scanned = 0;   // bytes of `buffer` already looked at for the newline
    QTimer* idle = nullptr;  // a child of the socket: it goes with it, never inside its own signal
    QElapsedTimer age;
    bool answered = false;
    bool replied = false;  // its answer line is written: a deferred handler replies once
};

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

SingleInstance::~SingleInstance() {
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        it.key()->disconnect(this);
        it.key()->abort();
        delete it.key();
    }
    connections_.clear();
    if (listenFD_ < 0) return;
    notifier_.reset();
    ::close(listenFD_);
    if (spareFD_ >= 0) ::close(spareFD_);
    // Only our own socket goes: a later instance may have replaced a stale one meanwhile.
    struct stat st {};
    const QByteArray path = QFile::encodeName(socketPath(name_));
    if (::lstat(path.constData(), &st) == 0 && st.st_dev == socketDevice_ && st.st_ino == socketInode_)
        ::unlink(path.constData());
}

QString SingleInstance::socketPath(const QString& name) {
    return name.startsWith(u'/') ? name : QDir::tempPath() + u'/' + name;
}

bool SingleInstance::ensurePrivateFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    // lstat: a link planted under that name by someone else is not followed.
    if (::lstat(path.constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

QString SingleInstance::defaultName() {
    // The runtime folder is private to the user; Qt answers an empty path when it is missing or not
    // the user's own.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString socket = runtime + "/tovramere-study.socket";
    if (!runtime.isEmpty() && QFile::encodeName(socket).size() < 100) return socket;
    // Never a bare name in the shared temporary folder: another user could bind it first.
    const QString temporary = QDir::tempPath() + QStringLiteral("/tovramere-study-%1").arg(::getuid());
    if (ensurePrivateFolder(temporary)) return temporary + "/socket";
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QDir().mkpath(cache);
    const QString ours = cache + "/tovramere-study";
    if (ensurePrivateFolder(ours) && QFile::encodeName(ours + "/socket").size() < 100)
        return ours + "/socket";
    return temporary + "/socket";  // unusable: listen fails and every launch runs on its own
}

bool SingleInstance::listen() {
    if (listenFD_ >= 0) return true;
    const QString path = socketPath(name_);
    sockaddr_un address{};
    if (!fillAddress(path, address)) return false;
    const auto bindOnce = [&]() -> int {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return -1;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            const int saved = errno;
            ::close(fd);
            errno = saved;
            return -1;
        }
        return fd;
    };
    int fd = bindOnce();
    if (fd < 0 && errno == EADDRINUSE) {
        // A socket left by a crashed instance answers nobody: remove it and try once more.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(300)) return false;
        ::unlink(QFile::encodeName(path).constData());
        fd = bindOnce();
    }
    if (fd < 0) return false;
    // The folder is private already; the socket itself is the user's alone as well.
    ::chmod(address.sun_path, 0600);
    if (::listen(fd, 64) != 0) {
        ::close(fd);
        ::unlink(address.sun_path);
        return false;
    }
    struct stat st {};
    if (::lstat(address.sun_path, &st) == 0) {
        socketDevice_ = st.st_dev;
        socketInode_ = st.st_ino;
    }
    listenFD_ = fd;
    spareFD_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &SingleInstance::acceptPending);
    return true;
}

void SingleInstance::acceptPending() {
    for (;;) {
        const int fd = ::accept4(listenFD_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR) continue;
            if ((errno == EMFILE || errno == ENFILE) && spareFD_ >= 0) {
                // Out of descriptors: the one kept in reserve lets the waiting peer be taken off
                // the queue and refused, so it neither waits nor keeps the socket reporting.
                ::close(spareFD_);
                const int refused = ::accept4(listenFD_, nullptr, nullptr, SOCK_CLOEXEC);
                if (refused >= 0) ::close(refused);
                spareFD_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
                if (refused >= 0) continue;
            }
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Still nothing to accept with: look again shortly instead of spinning on a socket
                // that keeps reporting the peer. The server is never closed for this.
                notifier_->setEnabled(false);
                QTimer::singleShot(100, this, [this] {
                    if (notifier_) notifier_->setEnabled(true);
                });
            }
            return;  // EAGAIN: nothing more waiting
        }
        const auto uid = peerUID(fd);
        if (!uid || *uid != ::getuid() || connections_.size() >= maxConnections) {
            ::close(fd);  // another user's peer, or too many at once: refused, the server stays
            continue;
        }
        auto* socket = new QLocalSocket;
        if (!socket->setSocketDescriptor(fd)) {
            delete socket;
            ::close(fd);
            continue;
        }
        auto connection = std::make_shared<Connection>();
        connection->age.start();
        connection->idle = new QTimer(socket);
        connection->idle->setSingleShot(true);
        connect(connection->idle, &QTimer::timeout, this, [this, socket] { drop(socket); });
        connection->idle->start(idleTimeoutMs_);
        connections_.insert(socket, connection);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
        if (socket->bytesAvailable() > 0) onReadable(socket);
    }
}

void SingleInstance::drop(QLocalSocket* socket) {
    const auto it = connections_.find(socket);
    if (it == connections_.end()) return;
    const std::shared_ptr<Connection> connection = it.value();
    connections_.erase(it);
    connection->idle->stop();
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void SingleInstance::onReadable(QLocalSocket* socket) {
    const auto it = connections_.find(socket);
    if (it == connections_.end()) return;
    const std::shared_ptr<Connection> connection = it.value();
    if (connection->answered) {
        socket->readAll();  // nothing more is read from an answered peer
        return;
    }
    // Never more than one request's worth (and one byte to tell it is too long) in memory.
    const QByteArray chunk = socket->read(maxRequestBytes + 1 - connection->buffer.size());
    connection->buffer += chunk;
    const qsizetype newline = connection->buffer.indexOf('\n', connection->scanned);
    if (newline < 0) {
        connection->scanned = connection->buffer.size();
        if (connection->buffer.size() > maxRequestBytes || connection->age.elapsed() > lifetimeMs)
            drop(socket);
        else
            connection->idle->start(idleTimeoutMs_);
        return;
    }
    connection->answered = true;
    connection->idle->start(idleTimeoutMs_);  // the answer must be taken within the same wait
    const QByteArray line = connection->buffer.left(newline);
    connection->buffer.clear();
    const QJsonDocument doc = QJsonDocument::fromJson(line);
    QStringList arguments;
    if (doc.isArray())
        for (const auto& value : doc.array())
            if (value.isString()) arguments.append(value.toString());
    QString text;
    QPointer<QLocalSocket> guard(socket);
    try {
        emit received(arguments);
        if (deferredHandler_) {
            QPointer<SingleInstance> self(this);
            deferredHandler_(arguments, [self, guard](const QString& later) {
                if (self && guard) self->answer(guard, later);
            });
            return;
        }
        if (handler_) text = handler_(arguments);
    } catch (const std::exception& e) {
        qCWarning(platformLog) << "forwarded request dropped:" << e.what();
        text.clear();  // the request is dropped; the sender still gets its line
    }
    if (guard) answer(guard, text);
}

void SingleInstance::answer(QLocalSocket* socket, const QString& text) {
    const auto it = connections_.find(socket);
    if (it == connections_.end() || it.value()->replied) return;
    it.value()->replied = true;
    socket->write(text.simplified().toUtf8() + "\n");
    socket->flush();
    socket->disconnectFromServer();
}

std::optional<QString> SingleInstance::forward(const QString& name, const QStringList& arguments,
                                               int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath(name));
    if (!socket.waitForConnected(timeoutMs)) return std::nullopt;
    // Requests may carry private note paths: only an instance of this same user gets them.
    const auto uid = peerUID(int(socket.socketDescriptor()));
    if (!uid || *uid != ::getuid()) return std::nullopt;
    socket.write(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + "\n");
    if (!socket.waitForBytesWritten(timeoutMs)) return std::nullopt;
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() > maxRequestBytes) return std::nullopt;
        if (!socket.waitForReadyRead(timeoutMs)) return std::nullopt;
    }
    return QString::fromUtf8(socket.readLine(maxRequestBytes)).trimmed();
}

}  // namespace platform
