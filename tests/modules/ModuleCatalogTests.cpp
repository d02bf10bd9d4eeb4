/*
 * Runs the module catalog against local HTTP servers and checks its state, its error texts and the
 * entries it holds after a fetch. A test usually sets a reply for a path, fetches, and then reads
 * `fetchState()` and the entries. Some tests fetch several times on one catalog on purpose,
 * because entries outlive a failed fetch and digests of built-in files are cached in the settings;
 * the order of those steps matters. The update test adds sidecar files and built-in copies on
 * disk, which are weighed against the catalog's digests.
 */
#include "ModuleFixture.h"

#include <QTcpServer>

using modules::ModuleCatalog;
using Kind = ModuleCatalog::FetchState::Kind;

namespace {

// `%1` stands here twice, and a single `arg(id)` fills both places, so the id and the file name in
// the URL always agree.
const char* entry =
    R"({"id":"%1","version":"1","bytes":10,"sha256":"ab","url":"https://x.example/%1.sqlite"})";

QByteArray catalogOf(const QStringList& ids, int schema = 1) {
    QStringList modules;
    for (const QString& id : ids) modules << QString(entry).arg(id);
    // The schema number is filled in first and the joined entries last, so a percent sign inside
    // an entry could not be taken for a place marker.
    return QString(R"({"schemaVersion":%1,"modules":[%2]})").arg(schema).arg(modules.join(',')).toUtf8();
}

}  // namespace

using ModuleCatalogTest = ModuleFixture;

TEST_F(ModuleCatalogTest, FetchLoadsGoodCatalogsAndKeepsEntriesOnEveryFailure) {
    const QString base = catalogOf({"commentary", "geo"});
    const QString badResponse =
        ModuleCatalog::errorText(ModuleCatalog::Error::url(modules::URLError::badServerResponse));
    const QString cannotParse =
        ModuleCatalog::errorText(ModuleCatalog::Error::url(modules::URLError::cannotParseResponse));
    QByteArray oversized = catalogOf({"library"});
    // The padding goes in before the closing brace, so the body remains well-formed JSON. Its 8
    // MiB of filler plus the text around it put it just over the limit, which leaves size as the
    // only reason to refuse it.
    oversized.insert(oversized.size() - 1,
                     QByteArray(",\"pad\":\"") + QByteArray(8 * 1024 * 1024, 'x') + "\"");
    struct Case {
        const char* name;
        QByteArray body;
        int status;
        // A "*" stands for the general text about an unexpected form, of which only the beginning
        // is compared; other values must match in full.
        QString failure;  // empty: loads
        QStringList ids;  // the entries afterwards
    };
    // The order of the rows matters. "empty" loads and clears the entries, "again" brings
    // commentary and geo back, and the failures after it must leave exactly those two.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the size has to be read as an
    // integer. 9223372036854775808 is 2^63, one more than a signed 64-bit number can take.
    const Case cases[] = {
        {"v1", base.toUtf8(), 200, {}, {"commentary", "geo"}},
        {"v2 with items",
         R"({"schemaVersion":2,"extra":1,"modules":[{"id":"library","version":"2","bytes":9007199254740993,
             "sha256":"AB","url":"http://127.0.0.1/l","future":[1],"itemsOnly":true,"items":[
             {"id":"tdavid","name":"Treasury","detail":null,"version":"1","bytes":5,"sha256":"cd",
              "url":"http://127.0.0.1/p"}]}]})",
         200,
         {},
         {"library"}},
        {"empty", R"({"schemaVersion":2,"modules":[]})", 200, {}, {}},
        {"again", base.toUtf8(), 200, {}, {"commentary", "geo"}},
        {"schema 0", catalogOf({"library"}, 0), 200, cannotParse, {"commentary", "geo"}},
        {"schema 3", catalogOf({"library"}, 3), 200, cannotParse, {"commentary", "geo"}},
        {"no sha256",
         R"({"schemaVersion":1,"modules":[{"id":"x","version":"1","bytes":1,"url":"https://a/b"}]})",
         200,
         "*",
         {"commentary", "geo"}},
        {"bytes as text",
         R"({"schemaVersion":1,"modules":[{"id":"x","version":"1","bytes":"1","sha256":"a","url":"https://a/b"}]})",
         200,
         "*",
         {"commentary", "geo"}},
        {"bytes beyond 64 bits",
         R"({"schemaVersion":1,"modules":[{"id":"x","version":"1","bytes":9223372036854775808,"sha256":"a","url":"https://a/b"}]})",
         200,
         "*",
         {"commentary", "geo"}},
        {"relative url",
         R"({"schemaVersion":1,"modules":[{"id":"x","version":"1","bytes":1,"sha256":"a","url":"b/c"}]})",
         200,
         "*",
         {"commentary", "geo"}},
        {"url that is no URL",
         R"({"schemaVersion":1,"modules":[{"id":"x","version":"1","bytes":1,"sha256":"a","url":"http://h/a#b#c"}]})",
         200,
         "*",
         {"commentary", "geo"}},
        {"duplicate id", catalogOf({"library", "library"}), 200, cannotParse, {"commentary", "geo"}},
        {"404 with a valid body", catalogOf({"library"}), 404, badResponse, {"commentary", "geo"}},
        {"oversized", oversized, 200, "The module catalog is larger than 8 MiB.", {"commentary", "geo"}},
        {"not json", "<html>", 200, "*", {"commentary", "geo"}},
    };
    for (const Case& c : cases) {
        // A new reply for each case, so that a status such as 404 does not carry over into the
        // next one.
        testsupport::LoopbackHttpServer::Reply reply;
        reply.status = c.status;
        reply.body = c.body;
        server.setReply("/modules.json", reply);
        fetch();
        if (c.failure.isEmpty()) {
            EXPECT_EQ(catalog->fetchState().kind, Kind::loaded)
                << c.name << ": " << qPrintable(catalog->fetchState().text);
        } else {
            EXPECT_EQ(catalog->fetchState().kind, Kind::failed) << c.name;
            if (c.failure == "*") {
                EXPECT_TRUE(
                    catalog->fetchState().text.startsWith("The module catalog is not in the expected form"))
                    << c.name << ": " << qPrintable(catalog->fetchState().text);
            } else {
                EXPECT_EQ(catalog->fetchState().text, c.failure) << c.name;
            }
        }
        // Checked after failures too: a refused catalog must not replace or empty what was loaded
        // before.
        EXPECT_EQ(entryIDs(), c.ids) << c.name;
        if (QString(c.name) == "v2 with items") {
            const ModuleCatalog::Entry& library = catalog->entries().value("library");
            // Had the number passed through a double, it would read 9007199254740992 here.
            EXPECT_EQ(library.bytes, 9007199254740993LL);
            EXPECT_EQ(library.itemsOnly, true);
            // The items are optional, so their presence must be certain before the lines below
            // dereference them.
            ASSERT_TRUE(library.items.has_value());
            ASSERT_EQ(library.items->size(), 1);
            // A JSON null reads as an absent detail, not as an empty text.
            EXPECT_EQ(library.items->at(0).detail, std::nullopt);
            EXPECT_EQ(library.items->at(0).url, QUrl("http://127.0.0.1/p"));
        }
        if (QString(c.name) == "v1") {
            // A field missing from the entry stays absent and is not turned into false.
            EXPECT_EQ(catalog->entries().value("geo").itemsOnly, std::nullopt);
        }
    }
    // One request per case: no fetch was answered without asking the server, and none was repeated
    // after a failure.
    EXPECT_EQ(server.requestCount("/modules.json"), int(std::size(cases)));
}

// A catalog that cannot be used says why in the reader's words, never in the JSON reader's own, and
// a small reply that unpacks to more than the catalog may hold is too large, not unreachable.
TEST_F(ModuleCatalogTest, UnusableCatalogsAreToldInTheReadersWords) {
    // 64 MiB of blanks packed by the server ("Content-Encoding: deflate"): about 64 KiB on the wire.
    const QByteArray bomb = qCompress(QByteArray(64 * 1024 * 1024, ' '), 9).mid(4);
    // `qCompress` puts a four-byte length before the zlib stream; it is cut off above because the
    // "deflate" encoding carries the stream alone. The packed size must stay well below 8 MiB, or
    // the plain size limit could refuse the reply before unpacking plays a part.
    ASSERT_LT(bomb.size(), 1024 * 1024);
    const struct {
        const char* name;
        QByteArray body;
        QByteArray encoding;
        // The full text, down to the position. In the first case 37 bytes come before the first
        // bad one, so counted from zero it is byte 37.
        QString failure;
    } cases[] = {
        {"not UTF-8",
         QByteArray("{\"schemaVersion\":1,\"modules\":[{\"id\":\"\xff\xfe\"}]}"),
         {},
         "The module catalog is not in the expected form (catalog: it holds text that is not UTF-8 (near "
         "byte 37))."},
        {"nested too deeply",
         QByteArray(10000, '[') + QByteArray(10000, ']'),
         {},
         "The module catalog is not in the expected form (catalog: it is nested too deeply to read)."},
        {"cut short",
         R"({"schemaVersion":1,"modules":[)",
         {},
         "The module catalog is not in the expected form (catalog: it ends before it is complete)."},
        {"packed bomb", bomb, "deflate",
         "The module catalog is larger than 8 MiB once unpacked, or its packing is damaged."},
        {"packing that is not", "no deflate stream here", "deflate",
         "The module catalog is larger than 8 MiB once unpacked, or its packing is damaged."},
    };
    for (const auto& c : cases) {
        testsupport::LoopbackHttpServer::Reply reply;
        reply.body = c.body;
        reply.contentEncoding = c.encoding;
        reply.contentType = "application/json";
        server.setReply("/modules.json", reply);
        fetch();
        // Compares kind and text together, so wording taken from the JSON reader would fail the
        // case.
        EXPECT_EQ(catalog->fetchState(), ModuleCatalog::FetchState::failed(c.failure)) << c.name;
    }
}

TEST_F(ModuleCatalogTest, TransportFailuresHaveTheirOwnTexts) {
    // Listening once makes the system choose a free port, and closing the server leaves that port
    // with no listener, so a connection to it is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 refusedPort = closed.serverPort();
    closed.close();
    testsupport::LoopbackHttpServer::Reply stall;
    stall.stall = true;
    server.setReply("/stall.json", stall);

    setCatalogURL(QUrl(QString("http://127.0.0.1:%1/modules.json").arg(refusedPort)));
    fetch();
    EXPECT_EQ(catalog->fetchState(),
              ModuleCatalog::FetchState::failed("The module server could not be reached."));
    // The top-level name "invalid" is reserved and never resolves, so this is the host-not-found
    // case. It must read the same as the refused connection above.
    setCatalogURL(QUrl("https://catalog.invalid/modules.json"));
    fetch();
    EXPECT_EQ(catalog->fetchState(),
              ModuleCatalog::FetchState::failed("The module server could not be reached."));

    // A stalled server times out with its own text; only a cancel reads "Cancelled.".
    catalog->setTransferTimeout(300);
    setCatalogURL(server.url("/stall.json"));
    fetch();
    EXPECT_EQ(catalog->fetchState(), ModuleCatalog::FetchState::failed("The request timed out."));

    // The limit goes up to a minute so that it cannot run out before the cancel below, which would
    // give the time-out text instead.
    catalog->setTransferTimeout(60000);
    // Created after the earlier fetches, so it counts only the signal of the refresh that follows.
    QSignalSpy finished(catalog.get(), &ModuleCatalog::fetchFinished);
    catalog->refresh();
    // The timed-out fetch was the first request to this path, so a count of 2 means that the new
    // one has reached the server. The cancel then hits a request that is really under way.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.requestCount("/stall.json") == 2; }));
    catalog->refresh();  // while loading: no second request
    EXPECT_EQ(catalog->fetchState().kind, Kind::loading);
    catalog->cancelRefresh();
    // The cancelled refresh must still announce its end, and exactly once by this point; the state
    // is read only after that signal.
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(catalog->fetchState(), ModuleCatalog::FetchState::failed("Cancelled."));
    // Still 2, so the second `refresh()` did not send a request of its own.
    EXPECT_EQ(server.requestCount("/stall.json"), 2);

    platform::Settings::standard().remove(ModuleCatalog::catalogURLKey);
    // Without the setting there is no address to fall back on, and the fetch below has to end with
    // a text of its own.
    EXPECT_FALSE(catalog->catalogURL().has_value());
    fetch();
    EXPECT_EQ(catalog->fetchState(), ModuleCatalog::FetchState::failed("No module catalog is configured."));
    // A stored text that is not a usable URL counts as no URL at all.
    platform::Settings::standard().setValue(ModuleCatalog::catalogURLKey, "not a url");
    EXPECT_FALSE(catalog->catalogURL().has_value());
}

TEST_F(ModuleCatalogTest, RedirectToAnotherHostLoads) {
    testsupport::LoopbackHttpServer other(QHostAddress("127.0.0.2"));
    if (!other.isListening()) GTEST_SKIP() << "127.0.0.2 is not available here";
    testsupport::LoopbackHttpServer::Reply catalogReply;
    catalogReply.body = catalogOf({"strongs"});
    other.setReply("/real.json", catalogReply);
    testsupport::LoopbackHttpServer::Reply redirect;
    redirect.status = 302;
    redirect.location = other.url("/real.json").toString();
    server.setReply("/modules.json", redirect);
    fetch();
    EXPECT_EQ(catalog->fetchState().kind, Kind::loaded) << qPrintable(catalog->fetchState().text);
    EXPECT_EQ(entryIDs(), QStringList{"strongs"});
    // Shows that the entries came from the second host, by way of the redirect.
    EXPECT_EQ(other.requestCount("/real.json"), 1);
}

TEST_F(ModuleCatalogTest, UpdateDetectionFollowsTheFourRules) {
    // Built-in copies: library (readable) and geo (a folder where the file should be: no digest).
    const QByteArray library = "library bytes";
    writeFile(resources.path() + "/library.sqlite", library);
    writeFile(resources.path() + "/dictionaries.sqlite", "dictionaries bytes");
    // A folder with the module's file name exists but cannot be read as a file, which gives a
    // built-in copy without a digest.
    QDir().mkpath(resources.path() + "/geo.sqlite");
    const QString modules = home.supportDir() + "/Modules";
    QDir().mkpath(modules);
    // The two sidecars differ only in letter case, while the catalog below lists "ABC" for both
    // modules. That isolates the exact text comparison.
    writeFile(modules + "/commentary.json", R"({"version":"1","sha256":"ABC","installed":1})");
    writeFile(modules + "/strongs.json", R"({"version":"1","sha256":"abc","installed":1})");

    // Entries say version 2 while the sidecars say 1. Commentary still needs no update, so the
    // digest decides and not the version.
    const auto module = [](const QString& id, const QString& sha) {
        return QJsonObject{
            {"id", id}, {"version", "2"}, {"bytes", 1}, {"sha256", sha}, {"url", "https://a.example/m"}};
    };
    // The library digest is sent in upper case on purpose: built-in digests are compared without
    // regard to letter case, unlike those in sidecars.
    server.setReply("/modules.json",
                    replyOf(200, catalogJSON({module("commentary", "ABC"), module("strongs", "ABC"),
                                              module("library", sha(library).toUpper()),
                                              module("dictionaries", sha("other bytes")), module("geo", "ab"),
                                              module("research", "ab")})));
    fetch();
    // Without loaded entries the rows expecting no update could pass for the wrong reason.
    ASSERT_EQ(catalog->fetchState().kind, Kind::loaded);
    const struct {
        const char* id;
        bool update;
        const char* why;
    } cases[] = {
        {"commentary", false, "sidecar equal as text"},
        {"strongs", true, "sidecar differs in letter case only"},
        {"research", true, "neither sidecar nor built-in copy"},
        {"library", false, "built-in digest equals the upper-case entry"},
        {"dictionaries", true, "built-in digest differs"},
        {"geo", false, "built-in copy without a digest"},
        {"unknown", false, "no catalog entry"},
    };
    for (const auto& c : cases) EXPECT_EQ(catalog->updateAvailable(c.id, manager), c.update) << c.why;
    EXPECT_EQ(catalog->bundledHashes().value("library"), sha(library));
    // Neither a copy that could not be read nor a module without a built-in copy may leave an
    // entry, not even an empty one.
    EXPECT_FALSE(catalog->bundledHashes().contains("geo"));
    EXPECT_FALSE(catalog->bundledHashes().contains("strongs"));
}

TEST_F(ModuleCatalogTest, BuiltInDigestsAreCachedBySize) {
    const QByteArray first = QByteArray(5 * 1024 * 1024, 'a');  // more than one 4 MiB read
    writeFile(resources.path() + "/commentary.sqlite", first);
    server.setReply("/modules.json", replyOf(200, catalogOf({"commentary"})));
    fetch();
    // The key joins the module id and the file size, here "bundledSHA.commentary.5242880". Content
    // is not part of it, so a file of equal size finds the stored digest again.
    const QString key = QString("bundledSHA.commentary.%1").arg(first.size());
    EXPECT_EQ(catalog->bundledHashes().value("commentary"), sha(first));
    EXPECT_EQ(platform::Settings::standard().stringValue(key), sha(first));

    // Same size, other bytes: the second fetch reads the cache and no module file.
    writeFile(resources.path() + "/commentary.sqlite", QByteArray(first.size(), 'b'));
    fetch();
    EXPECT_EQ(catalog->bundledHashes().value("commentary"), sha(first));
    // Another size is hashed anew.
    writeFile(resources.path() + "/commentary.sqlite", "short");
    // The file now has 5 bytes, so the key changes and no cached value is found under it.
    fetch();
    EXPECT_EQ(catalog->bundledHashes().value("commentary"), sha("short"));
}

TEST(ModuleCatalogTexts, DigestsAndErrorTexts) {
    // The well-known SHA-256 test value for "abc", which also fixes the form: lower-case hex
    // without separators.
    EXPECT_EQ(ModuleCatalog::hexDigest(QCryptographicHash::hash("abc", QCryptographicHash::Sha256)),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    using modules::URLError;
    const struct {
        URLError code;
        const char* text;  // empty: the error's own description
    } cases[] = {
        {URLError::cannotConnectToHost, "The module server could not be reached."},
        {URLError::cannotFindHost, "The module server could not be reached."},
        {URLError::notConnectedToInternet, "You appear to be offline."},
        {URLError::cancelled, "Cancelled."},
        {URLError::timedOut, ""},
        {URLError::badServerResponse, ""},
    };
    for (const auto& c : cases) {
        // `*c.text` looks at the first character, which is zero for an empty text; those rows
        // expect the error's own description to pass through unchanged.
        const auto error = ModuleCatalog::Error::url(c.code);
        EXPECT_EQ(ModuleCatalog::errorText(error), *c.text ? QString(c.text) : error.description)
            << int(c.code);
        // Otherwise a row that expects the description could pass with an empty message.
        EXPECT_FALSE(error.description.isEmpty());
    }
    EXPECT_EQ(ModuleCatalog::errorText(ModuleCatalog::Error::other("Disk full")), "Disk full");
    // `what()` returns a C string, so the characters have to be compared and not the pointers.
    EXPECT_STREQ(ModuleCatalog::CatalogError().what(),
                 "The downloaded file failed integrity verification (SHA-256 mismatch). Try again.");
}
