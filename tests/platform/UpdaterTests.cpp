/*
 * Tests the update check at three levels: reading a feed's JSON against a running version,
 * comparing dotted versions, and whole checks through an Updater object. The first two call static
 * functions and need no event loop. The others share a fixture whose temporary folder holds the
 * settings and, where needed, a feed file; they put the feed's address in the settings and call
 * start() before checkForUpdates(), whose result arrives later through checkFinished. In the last
 * test a local server on the same thread plays the feed, so waiting for the result has to keep the
 * server's handlers running too.
 */
#include "platform/Settings.h"
#include "platform/Updater.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

using platform::Updater;

TEST(UpdaterFeed, ReadsTheFeedAgainstTheRunningVersion) {
    struct Case {
        const char* json;
        Updater::Outcome outcome;
        const char* downloadURL;
    };
    // Each row is read as if 0.1 were running. 0.1.0 is up to date because a missing part counts
    // as zero, and 0.0.9 is older yet keeps its https address. A version that isn't dotted numbers
    // in a string, such as the bare number 2, fails the feed instead of passing as up to date.
    const Case cases[] = {
        {R"({"version":"0.2","url":"https://example.org/get","notes":"New"})",
         Updater::Outcome::updateAvailable, "https://example.org/get"},
        {R"({"version":"0.1.0"})", Updater::Outcome::upToDate, ""},
        {R"({"version":"0.0.9","url":"https://example.org/old"})", Updater::Outcome::upToDate,
         "https://example.org/old"},
        // Only an https address is offered for download.
        {R"({"version":"1.0","url":"http://example.org/get"})", Updater::Outcome::updateAvailable, ""},
        {R"({"version":"1.0","url":"file:///tmp/x"})", Updater::Outcome::updateAvailable, ""},
        {R"j({"version":"1.0","url":"javascript:alert(1)"})j", Updater::Outcome::updateAvailable, ""},
        {R"({"version":"one"})", Updater::Outcome::failed, ""},
        {R"({"version":2})", Updater::Outcome::failed, ""},
        {R"([1,2])", Updater::Outcome::failed, ""},
        {"not json", Updater::Outcome::failed, ""},
        {"", Updater::Outcome::failed, ""},
    };
    for (const Case& c : cases) {
        const auto result = Updater::parseFeed(c.json, "0.1");
        EXPECT_EQ(result.outcome, c.outcome) << c.json;
        EXPECT_EQ(result.downloadURL, QString(c.downloadURL)) << c.json;
        if (c.outcome == Updater::Outcome::failed) {
            EXPECT_FALSE(result.message.isEmpty()) << c.json;
        }
    }
    EXPECT_EQ(Updater::parseFeed(R"({"version":"0.2","notes":"Faster"})", "0.1").notes, "Faster");
}

// Parts are compared as numbers, left to right: 0.10 beats 0.9 because 10 > 9, though as text it
// would sort first.
TEST(UpdaterFeed, ComparesDottedVersionsNumerically) {
    EXPECT_GT(Updater::compareVersions("0.10", "0.9"), 0);
    EXPECT_EQ(Updater::compareVersions("1.0", "1"), 0);
    EXPECT_LT(Updater::compareVersions("1.2.3", "1.2.10"), 0);
    EXPECT_EQ(Updater::compareVersions("2", "2.0.0"), 0);
}

namespace {
struct UpdaterTest : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<platform::Settings> settings;
    void SetUp() override { settings = std::make_unique<platform::Settings>(dir.path() + "/settings.json"); }
    QString writeFeed(const QByteArray& body) {
        const QString path = dir.path() + "/feed.json";
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
        return QUrl::fromLocalFile(path).toString();
    }
};
}  // namespace

TEST_F(UpdaterTest, CheckIsPossibleOnlyOnceStartedAndWithAUsableFeed) {
    Updater updater(*settings, "0.1");
    QSignalSpy spy(&updater, &Updater::canCheckForUpdatesChanged);
    settings->setValue(Updater::feedKey, "https://updates.example.org/feed.json");
    EXPECT_FALSE(updater.canCheckForUpdates());  // not started
    updater.start();
    EXPECT_TRUE(updater.canCheckForUpdates());
    for (const char* unusable : {"", "   ", "ftp://example.org/feed", "https://", "not a url at all"}) {
        settings->setValue(Updater::feedKey, unusable);
        EXPECT_FALSE(updater.canCheckForUpdates()) << unusable;
    }
    settings->remove(Updater::feedKey);
    EXPECT_FALSE(updater.canCheckForUpdates());
    // The two certain flips are true from start() and false from the first unusable address. The
    // later ones leave the value false, and whether they signal again is left open.
    ASSERT_GE(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toBool(), true);
    EXPECT_EQ(spy.at(1).at(0).toBool(), false);
    updater.checkForUpdates();  // nothing to check: no reply, no signal
    EXPECT_FALSE(updater.canCheckForUpdates());
}

TEST_F(UpdaterTest, ChecksTheFeedAndIsBusyMeanwhile) {
    Updater updater(*settings, "0.1");
    updater.start();
    settings->setValue(Updater::feedKey, writeFeed(R"({"version":"0.3","url":"https://example.org/get"})"));
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.checkForUpdates();
    EXPECT_FALSE(updater.canCheckForUpdates());  // one check at a time
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 1; }, 10000));
    const auto result = finished.at(0).at(0).value<Updater::Result>();
    EXPECT_EQ(result.outcome, Updater::Outcome::updateAvailable);
    EXPECT_EQ(result.version, "0.3");
    EXPECT_TRUE(updater.canCheckForUpdates());

    // The same Updater takes a new address without a restart, and a feed that can't be read still
    // ends in checkFinished.
    settings->setValue(Updater::feedKey, QUrl::fromLocalFile(dir.path() + "/missing.json").toString());
    updater.checkForUpdates();
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 2; }, 10000));
    EXPECT_EQ(finished.at(1).at(0).value<Updater::Result>().outcome, Updater::Outcome::failed);
}

// An update feed that never ends: the check stops reading at the cap and fails, instead of
// reading the whole reply first.
TEST_F(UpdaterTest, AnEndlessFeedIsStoppedAtTheCap) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    qint64 sent = 0;
    bool closed = false;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        const QByteArray chunk(16 * 1024, ' ');
        // From an empty buffer this queues four 16 KiB chunks and stops at 64 KiB. The spaces fall
        // inside the version string left open below, so the JSON never completes.
        const auto more = [peer, chunk, &sent] {
            // Keep a little in flight: the reply's own pace decides how much is sent.
            while (peer->state() == QAbstractSocket::ConnectedState && peer->bytesToWrite() < 64 * 1024) {
                peer->write(chunk);
                sent += chunk.size();
            }
        };
        // Answers once the blank line ending the request headers arrives. No Content-Length is
        // sent, so the client can't tell the size beforehand and has to count what it reads.
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer, more] {
            if (!peer->readAll().contains("\r\n\r\n")) return;
            peer->write(
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: "
                "close\r\n\r\n{\"version\":\"");
            // The first call to more() fills the buffer; after that each bytesWritten tops it up.
            QObject::connect(peer, &QTcpSocket::bytesWritten, peer, more);
            more();
        });
        // The server never hangs up itself, so closed becoming true shows that the client dropped
        // the connection.
        QObject::connect(peer, &QTcpSocket::disconnected, peer, [&closed, peer] {
            closed = true;
            peer->deleteLater();
        });
    });
    Updater updater(*settings, "0.1");
    updater.start();
    settings->setValue(Updater::feedKey, QString("http://127.0.0.1:%1/feed.json").arg(server.serverPort()));
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.checkForUpdates();
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 1; }, 15000));
    const auto result = finished.at(0).at(0).value<Updater::Result>();
    EXPECT_EQ(result.outcome, Updater::Outcome::failed);
    // The message tells the cap apart from other failures, such as incomplete JSON.
    EXPECT_EQ(result.message, "The update feed is too large.");
    EXPECT_TRUE(testsupport::waitUntil([&] { return closed; }, 5000));
    // What the server got out before the reply was aborted: the cap and what the socket buffers hold.
    EXPECT_LT(sent, 16 * 1024 * 1024);
    EXPECT_TRUE(updater.canCheckForUpdates());
}
