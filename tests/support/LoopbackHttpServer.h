#pragma once
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace testsupport {

// A real HTTP/1.1 server on a loopback address for the network code's tests. It serves the files of a
// folder and scripted replies by path, answers each request on its own connection and closes it
// ("Connection: close"), and counts the requests. It runs on the thread that made it, so the test
// must let events run (waitUntil) while a client talks to it. Endless and slow replies are bounded.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        bool contentLength = true;    // send Content-Length: the body's size (or announcedLength)
        qint64 announcedLength = -1;  // a Content-Length other than the body's size
        qint64 closeAfter = -1;       // close the connection after this many body bytes
        bool flipByte = false;        // corrupt the middle byte of the body on the wire
        bool endless = false;         // after the body, keep sending until the client leaves
        bool stall = false;           // send the headers, then nothing, never closing
        QString location;             // a redirect target (status 3xx)
        QByteArray contentType = "application/octet-stream";
        QByteArray contentEncoding;  // sent as Content-Encoding when not empty ("gzip": the body is gzip)
        int chunkSize = 64 * 1024;   // the body goes out in pieces of this size …
        int chunkDelayMs = 0;        // … this far apart
    };

    // What the last request sent: its request line's method and path, its header block and its body
    // (read in full as its Content-Length announces).
    struct Request {
        QByteArray method;
        QString path;
        QByteArray headers;
        QByteArray body;
    };

    // Listens on `address`, any free port. A second server may listen on 127.0.0.2.
    explicit LoopbackHttpServer(const QHostAddress& address = QHostAddress(QStringLiteral("127.0.0.1")),
                                QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    bool isListening() const;
    quint16 port() const;
    // "http://<address>:<port><path>".
    QUrl url(const QString& path) const;

    // Files under `folder` are served at "/<relative path>" with status 200.
    void serveFolder(const QString& folder) { folder_ = folder; }
    // A scripted reply for one path; wins over the folder.
    void setReply(const QString& path, const Reply& reply) { replies_[path] = reply; }
    void clearReplies() { replies_.clear(); }

    const Request& lastRequest() const { return last_; }
    int requestCount() const { return total_; }
    int requestCount(const QString& path) const { return counts_.value(path); }
    // Bytes of bodies written so far (all requests).
    qint64 bytesSent() const { return bytesSent_; }

private:
    struct Connection;
    void accept();
    void readRequest(Connection* connection);
    void respond(Connection* connection, const QString& path);
    void pump(Connection* connection, bool tick);
    void drop(Connection* connection);

    QTcpServer* server_;
    QString folder_;
    QHash<QString, Reply> replies_;
    QHash<QString, int> counts_;
    int total_ = 0;
    qint64 bytesSent_ = 0;
    Request last_;
};

}  // namespace testsupport
