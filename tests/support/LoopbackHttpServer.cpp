/*
 * Answers HTTP requests from scripted replies or a folder, driven entirely by socket and timer
 * signals. A new socket gets a Connection record, readRequest gathers bytes until the request is
 * complete, and respond picks the reply and writes its headers. From then on pump sends the body
 * piece by piece, called again as written bytes leave the socket or as the timer ticks, and closes
 * the connection at the end. The disconnect signal leads to drop, which frees the record.
 */
#include "support/LoopbackHttpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace testsupport {
namespace {
// An endless reply stops on its own after this much, whatever the client does.
constexpr qint64 endlessLimit = 512LL * 1024 * 1024;

QByteArray reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}
}  // namespace

// State of one client connection, passed by pointer to the signal handlers and deleted in drop.
// The socket is a guarded pointer, which becomes null if the socket is destroyed first.
struct LoopbackHttpServer::Connection {
    QPointer<QTcpSocket> socket;
    QByteArray request;
    bool answered = false;
    Reply reply;
    qint64 sent = 0;  // body bytes written
    QTimer* timer = nullptr;
};

LoopbackHttpServer::LoopbackHttpServer(const QHostAddress& address, QObject* parent)
    : QObject(parent), server_(new QTcpServer(this)) {
    // Port 0 lets the system choose a free port; port() and url() read the chosen one back from
    // the server.
    server_->listen(address, 0);
    connect(server_, &QTcpServer::newConnection, this, &LoopbackHttpServer::accept);
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

bool LoopbackHttpServer::isListening() const { return server_->isListening(); }
quint16 LoopbackHttpServer::port() const { return server_->serverPort(); }

QUrl LoopbackHttpServer::url(const QString& path) const {
    return QUrl(QString("http://%1:%2%3").arg(server_->serverAddress().toString()).arg(port()).arg(path));
}

void LoopbackHttpServer::accept() {
    // One newConnection signal may stand for several waiting clients, so the queue is emptied each
    // time.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        auto* connection = new Connection;
        connection->socket = socket;
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] { readRequest(connection); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, connection] { pump(connection, false); });
        connect(socket, &QTcpSocket::disconnected, this, [this, connection] { drop(connection); });
    }
}

// The connection's signals are cut before it goes, so no late tick or write reaches it.
void LoopbackHttpServer::drop(Connection* connection) {
    // Drop runs inside the socket's own disconnected signal, so the socket and timer are released
    // with deleteLater instead of being deleted under their caller.
    if (connection->timer) {
        connection->timer->stop();
        connection->timer->disconnect(this);
        connection->timer->deleteLater();
    }
    if (connection->socket) {
        connection->socket->disconnect(this);
        connection->socket->deleteLater();
    }
    delete connection;
}

void LoopbackHttpServer::readRequest(Connection* connection) {
    // A connection gets one answer; whatever the client sends afterwards is read and thrown away.
    if (connection->answered) {
        connection->socket->readAll();
        return;
    }
    connection->request += connection->socket->readAll();
    // A request can arrive in several reads. Until the blank line that ends the headers is there,
    // the bytes just stay in the buffer.
    const qsizetype end = connection->request.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QByteArray headers = connection->request.left(end);
    // Without a Content-Length header this stays 0, and the request is complete at the blank line.
    // The 15 skipped below is the length of "content-length:".
    qsizetype length = 0;
    for (const QByteArray& header : headers.split('\n'))
        if (header.toLower().startsWith("content-length:")) length = header.mid(15).trimmed().toLongLong();
    if (connection->request.size() < end + 4 + length) return;  // the body is still coming
    connection->answered = true;
    const QList<QByteArray> line = connection->request.left(connection->request.indexOf("\r\n")).split(' ');
    const QString path = line.size() >= 2 ? QString::fromUtf8(line[1]) : QStringLiteral("/");
    last_ = {line.value(0), path, headers, connection->request.mid(end + 4, length)};
    ++total_;
    ++counts_[path];
    respond(connection, path);
}

void LoopbackHttpServer::respond(Connection* connection, const QString& path) {
    Reply reply;
    // The path is compared exactly as requested, query included, so a reply set for "/a" does not
    // answer "/a?x=1".
    if (replies_.contains(path)) {
        reply = replies_.value(path);
    } else {
        // The leading slash is removed first, since filePath would take "/a.txt" as absolute and
        // ignore the folder.
        const QString file = QDir(folder_).filePath(path.mid(1));
        QFile f(file);
        if (!folder_.isEmpty() && !path.contains("..") && QFileInfo(file).isFile() &&
            f.open(QIODevice::ReadOnly)) {
            reply.body = f.readAll();
        } else {
            reply.status = 404;
            reply.body = "<html><body>Not found</body></html>";
            reply.contentType = "text/html";
        }
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reason(reply.status) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\nConnection: close\r\n";
    if (!reply.contentEncoding.isEmpty()) head += "Content-Encoding: " + reply.contentEncoding + "\r\n";
    if (!reply.location.isEmpty()) head += "Location: " + reply.location.toUtf8() + "\r\n";
    // With no length announced, as for endless replies, the closing of the connection is what
    // marks the end of the body.
    if (reply.contentLength && !reply.endless && !reply.stall)
        head += "Content-Length: " +
                QByteArray::number(reply.announcedLength >= 0 ? reply.announcedLength : reply.body.size()) +
                "\r\n";
    head += "\r\n";
    // Only this local copy is altered, so the scripted reply stays intact for later requests. The
    // size does not change; in a body of 5 bytes index 2 is flipped.
    if (reply.flipByte && !reply.body.isEmpty()) reply.body[reply.body.size() / 2] ^= 0x5a;
    // The reply is stored before the headers are written, because pump reads it once the socket
    // reports those bytes as written. That report is also what starts the body of a reply without
    // a delay.
    connection->reply = reply;
    connection->socket->write(head);
    if (reply.stall) return;
    if (reply.chunkDelayMs > 0) {
        connection->timer = new QTimer(this);
        connection->timer->setInterval(reply.chunkDelayMs);
        connect(connection->timer, &QTimer::timeout, this, [this, connection] { pump(connection, true); });
        connection->timer->start();
    }
}

// Writes the next piece when the socket has drained (or the timer ticks, for slow replies).
void LoopbackHttpServer::pump(Connection* connection, bool tick) {
    QTcpSocket* socket = connection->socket;
    if (!socket || !connection->answered || connection->reply.stall) return;
    const Reply& reply = connection->reply;
    if (connection->timer && !tick) return;  // a slow reply writes on its ticks only
    // Holding back while more than one chunk is waiting keeps a slow client from making the
    // socket's buffer grow with the whole body.
    if (socket->bytesToWrite() > reply.chunkSize) return;
    // With closeAfter 10 and a body of 100 bytes the limit is 10, while the headers still announce
    // 100, so the client sees a truncated transfer.
    const qint64 limit = reply.closeAfter >= 0 ? std::min<qint64>(reply.closeAfter, reply.body.size())
                                               : qint64(reply.body.size());
    if (connection->sent < limit) {
        // The last piece is whatever remains: 150,000 bytes in chunks of 65,536 go out as 65,536,
        // 65,536 and 18,928.
        const qint64 n = std::min<qint64>(reply.chunkSize, limit - connection->sent);
        socket->write(reply.body.mid(connection->sent, n));
        connection->sent += n;
        bytesSent_ += n;
        return;
    }
    if (reply.endless && connection->sent < endlessLimit) {
        const QByteArray filler(reply.chunkSize, 'x');
        socket->write(filler);
        connection->sent += filler.size();
        bytesSent_ += filler.size();
        return;
    }
    if (connection->timer) connection->timer->stop();
    // Bytes still waiting are written before the socket closes, so the final piece is not lost.
    socket->disconnectFromHost();
}

}  // namespace testsupport
