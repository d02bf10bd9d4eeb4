#include "platform/SingleInstance.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#include <unistd.h>

namespace platform {

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
}

SingleInstance::~SingleInstance() { server_.close(); }

QString SingleInstance::defaultName() {
    // In the temporary folder any local user could take the name first (a socket of theirs would
    // then receive this user's requests); the runtime folder is private to the user. Qt answers an
    // empty path when that folder is missing or not the user's own.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString socket = runtime + "/tovramere-study.socket";
    if (!runtime.isEmpty() && QFile::encodeName(socket).size() < 100) return socket;
    return QString("tovramere-study-%1").arg(::getuid());
}

bool SingleInstance::listen() {
    // No socket options: with them Qt renames a fresh socket over an existing one, so a second
    // instance would steal the name instead of failing.
    if (server_.listen(name_)) return true;
    // A socket left by a crashed instance answers nobody: remove it and try once more.
    QLocalSocket probe;
    probe.connectToServer(name_);
    if (probe.waitForConnected(300)) return false;
    QLocalServer::removeServer(name_);
    return server_.listen(name_);
}

void SingleInstance::onConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        QPointer<QLocalSocket> guard(socket);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, guard] {
            if (!guard || !guard->canReadLine()) return;
            const QByteArray line = guard->readLine(1 << 20);
            const QJsonDocument doc = QJsonDocument::fromJson(line);
            QStringList arguments;
            if (doc.isArray())
                for (const auto& value : doc.array())
                    if (value.isString()) arguments.append(value.toString());
            QString answer;
            try {
                emit received(arguments);
                if (handler_) answer = handler_(arguments);
            } catch (const std::exception&) {
                answer.clear();  // the request is dropped; the sender still gets its line
            }
            if (!guard) return;
            guard->write(answer.simplified().toUtf8() + "\n");
            guard->flush();
            guard->disconnectFromServer();
        });
    }
}

std::optional<QString> SingleInstance::forward(const QString& name, const QStringList& arguments,
                                               int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs)) return std::nullopt;
    socket.write(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + "\n");
    if (!socket.waitForBytesWritten(timeoutMs)) return std::nullopt;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs)) return std::nullopt;
    }
    return QString::fromUtf8(socket.readLine()).trimmed();
}

}  // namespace platform
