/*
 * Gives module tests a private home, a loopback server and a fresh catalog, plus helpers that
 * build databases, hashes and catalog JSON. SetUp points the resource folder and the catalog
 * address at temporary places, so a test puts files into `served` and then calls `fetch` or starts
 * a download. Both settings outlive a single object: the resource override is process-wide and is
 * cleared again in TearDown.
 */
#pragma once
#include "desk/ModuleManager.h"
#include "modules/ModuleCatalog.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

namespace modules {
// GoogleTest finds these printers by argument-dependent lookup, so they have to live in the
// namespace of the types they print. They make a failed comparison show kind and text.
inline void PrintTo(const ModuleCatalog::FetchState& s, std::ostream* os) {
    *os << "fetch(" << int(s.kind) << ", \"" << s.text.toStdString() << "\")";
}
inline void PrintTo(const ModuleCatalog::Phase& p, std::ostream* os) {
    *os << "phase(" << int(p.kind) << ", " << p.fraction << ", \"" << p.text.toStdString() << "\")";
}
}  // namespace modules

// A temporary home with an empty resource folder, a loopback server serving `served`, and a catalog.
struct ModuleFixture : ::testing::Test {
    // Declared first, so it is in place before the other members exist and is removed after them.
    testsupport::TempHome home;
    QTemporaryDir resources;
    QTemporaryDir served;
    testsupport::LoopbackHttpServer server;
    std::unique_ptr<modules::ModuleCatalog> catalog;
    desk::ModuleManager manager;

    void SetUp() override {
        ASSERT_TRUE(server.isListening());
        platform::Resources::setFolderOverride(resources.path());
        server.serveFolder(served.path());
        catalog = std::make_unique<modules::ModuleCatalog>(platform::Settings::standard());
        // Short, so that a stalled reply fails quickly; tests that hold a transfer open raise it.
        catalog->setTransferTimeout(1500);
        setCatalogURL(server.url("/modules.json"));
    }
    void TearDown() override {
        // Members are destroyed in reverse order, which would take `manager` before the catalog.
        // Downloads hand the catalog a pointer to it, so the catalog goes first here.
        catalog.reset();
        platform::Resources::setFolderOverride({});
    }

    static void setCatalogURL(const QUrl& url) {
        platform::Settings::standard().setValue(modules::ModuleCatalog::catalogURLKey, url.toString());
    }
    static testsupport::LoopbackHttpServer::Reply replyOf(int status, const QByteArray& body) {
        testsupport::LoopbackHttpServer::Reply reply;
        reply.status = status;
        reply.body = body;
        return reply;
    }
    // Gives 64 lower-case hex digits; a test of upper-case hashes has to convert the result.
    static QString sha(const QByteArray& bytes) {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
    // A missing or unreadable file gives the same empty result as an empty one.
    static QByteArray readAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The parent folder must already exist. The data reaches the disk when `file` goes out of
    // scope.
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A module database built from a fixture, placed in the served folder; returns its bytes.
    QByteArray serveDatabase(const QString& name, const QString& fixture) {
        const QString path = served.filePath(name);
        // Lets a test serve a new database under a name it has used before, without building on
        // the old tables.
        QFile::remove(path);
        testsupport::buildDatabase(path, fixture);
        return readAll(path);
    }
    // Size and hash are derived from `body`, so the entry is consistent with the file exactly when
    // the same bytes are served at `url`.
    static QJsonObject entryJSON(const QString& id, const QByteArray& body, const QUrl& url,
                                 const QString& version = "1.0") {
        return {{"id", id},
                {"version", version},
                {"bytes", qint64(body.size())},
                {"sha256", sha(body)},
                {"url", url.toString()}};
    }
    static QByteArray catalogJSON(const QJsonArray& modules, int schema = 1) {
        return QJsonDocument(QJsonObject{{"schemaVersion", schema}, {"modules", modules}}).toJson();
    }
    // Fetches and waits for the end of the refresh.
    void fetch() {
        // The spy has to exist before the refresh starts, or an end signalled early would be
        // missed.
        QSignalSpy finished(catalog.get(), &modules::ModuleCatalog::fetchFinished);
        catalog->refresh();
        ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() > 0; }, 15000));
    }
    QStringList entryIDs() const {
        QStringList ids = catalog->entries().keys();
        // Sorted so that expectations do not depend on the order of the container's keys.
        ids.sort();
        return ids;
    }
};
