/*
 * Drives catalog downloads against a loopback server whose replies are scripted per path, then
 * checks the phases reported, the files on disk and the messages shown. The shared fixture builds
 * a half-megabyte module, describes it in `entry`, and logs phases in `seen` as the change signal
 * fires. A test typically sets a reply, calls `download` or `downloadItem`, waits with `runToEnd`,
 * and compares the Modules folder and the incoming folder with what it expects. Replies and
 * timeouts have to be set before the transfer they are meant for, and `seen` has to be cleared
 * before a run whose first phase matters.
 */
#include "ModuleFixture.h"

using modules::ModuleCatalog;
using Phase = ModuleCatalog::Phase;
using PKind = ModuleCatalog::Phase::Kind;
using Reply = testsupport::LoopbackHttpServer::Reply;

namespace {

// What a case demands of the fractions: `any` adds no demand, `rising` wants more than two
// downloading phases and a last fraction above 0.5, and `none` wants the fraction to stay at 0
// throughout.
enum class Progress { any, rising, none };

const QString hashMismatch =
    "The downloaded file failed integrity verification (SHA-256 mismatch). Try again.";

struct ModuleDownloadTest : ModuleFixture {
    QHash<QString, QList<Phase>> seen;  // every phase each key went through
    QByteArray module;                  // the library module as served
    // Matches `module` in size and hash, so it installs as it stands; tests copy it and spoil one
    // field at a time.
    ModuleCatalog::Entry entry;

    void SetUp() override {
        ModuleFixture::SetUp();
        // Has to come after the base SetUp, which creates the catalog the signal belongs to.
        connect();
        // About half a megabyte, so that a paced body takes long enough for several progress reports.
        testsupport::buildDatabase(served.filePath("library.sqlite"), "library.sql");
        testsupport::runSQL(
            served.filePath("library.sqlite"),
            "CREATE TABLE filler (b BLOB); INSERT INTO filler SELECT randomblob(65536) FROM "
            "(SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5 "
            "UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8);");
        // Read after the filler is inserted, because the size and hash in `entry` must describe
        // the file exactly as the server sends it.
        module = readAll(served.filePath("library.sqlite"));
        entry = {"library", "1.0", module.size(), sha(module), server.url("/library.sqlite"), {}, {}, {}};
    }
    void connect() {
        // The signal carries just the key, so the phase is looked up inside the handler. That
        // works because the handler runs during the emit: tests read `seen` straight after
        // `download` without running the event loop.
        QObject::connect(catalog.get(), &ModuleCatalog::phaseChanged, catalog.get(),
                         [this](const QString& key) { seen[key].append(catalog->phase(key)); });
    }
    QString modules() const { return home.supportDir() + "/Modules"; }
    // Hidden files count too, so a dot-named temporary file would show up. Subfolders are not
    // listed, and a folder that does not exist yields an empty list.
    QStringList incoming() const {
        return QDir(ModuleCatalog::incomingFolder()).entryList(QDir::Files | QDir::Hidden);
    }
    // Both halves are needed: a final phase can remain from an earlier run while a task is active,
    // and a cancelled key is idle without a task before its transfer has reported failure. Idle
    // therefore does not count as an end.
    bool ended(const QString& key) const {
        const PKind kind = catalog->phase(key).kind;
        return !catalog->hasTask(key) && (kind == PKind::installed || kind == PKind::failed);
    }
    void runToEnd(const QString& key) {
        // A fatal assertion leaves just this helper, so after a timeout the calling test still
        // goes on to its own checks.
        ASSERT_TRUE(testsupport::waitUntil([&] { return ended(key); }, 20000));
    }
};

}  // namespace

TEST_F(ModuleDownloadTest, TransfersEndInstalledOrFailedAndLeaveNothingBehind) {
    testsupport::LoopbackHttpServer other(QHostAddress("127.0.0.2"));
    const bool haveSecondHost = other.isListening();
    if (haveSecondHost) other.serveFolder(served.path());
    const QByteArray text = "Just a text file, not a database at all.";
    writeFile(served.filePath("text.txt"), text);
    const QByteArray commentary = serveDatabase("commentary.sqlite", "commentary.sql");

    struct Case {
        // Also serves as the entry's version and picks special handling below: the prefix
        // "redirect" and the exact text "oversized body" are compared, so renaming those cases
        // changes what is tested.
        const char* name;
        Reply reply;
        // May be empty, in which case the entry stays as the fixture made it.
        std::function<void(ModuleCatalog::Entry&)> adjust;
        // A text must match exactly, except "*", which accepts any non-empty message other than
        // "Cancelled.".
        QString failure;  // empty: installed
        Progress progress = Progress::any;
    };
    const auto slow = [&] {
        Reply r;
        r.body = module;
        // Qt reports progress at most every 100 ms: the body takes about half a second.
        r.chunkSize = 32 * 1024;
        r.chunkDelayMs = 40;
        return r;
    };
    // Without a length there is no total to divide by, so this case expects fraction 0 until the
    // end.
    Reply noLength = slow();
    noLength.contentLength = false;
    Reply closedEarly = slow();
    closedEarly.closeAfter = module.size() / 2;
    Reply flipped = slow();
    flipped.flipByte = true;
    // Neither paced nor announced: only counting the bytes as they arrive can reveal that the body
    // is too large.
    Reply endless;
    endless.body = module;
    endless.contentLength = false;
    endless.endless = true;
    // The body itself has the right size here; the announced length, a thousand times larger, is
    // the only thing that can trigger the size message.
    Reply lying = slow();
    lying.announcedLength = module.size() * 1000;
    // Ends through the fixture's 1500 ms transfer timeout, well inside the 20 seconds `runToEnd`
    // allows.
    Reply stall;
    stall.stall = true;
    // The case expects the hash message, not one about the status: the 21-byte page is judged like
    // any received file, and it is too short to trip the size limit.
    Reply notFound;
    notFound.status = 404;
    notFound.body = "<html>Not here</html>";
    Reply redirect;
    redirect.status = 302;
    redirect.location = other.url("/library.sqlite").toString();
    Reply textReply;
    textReply.body = text;
    // A real database with a correct hash and size, so it passes those checks and fails just for
    // lacking the table a library must have.
    Reply commentaryReply;
    commentaryReply.body = commentary;

    // Order matters. The first two cases install, so the failures after them have an existing copy
    // and sidecar that must survive, and the redirect at the end shows that an install still works
    // after a run of failures.
    const Case cases[] = {
        {"good, upper-case hash",
         slow(),
         [](auto& e) { e.sha256 = e.sha256.toUpper(); },
         {},
         Progress::rising},
        {"no length", noLength, {}, {}, Progress::none},
        {"closed early", closedEarly, {}, "*"},
        {"flipped byte", flipped, {}, hashMismatch},
        {"wrong catalog hash", slow(), [](auto& e) { e.sha256 = sha("something else"); }, hashMismatch},
        {"oversized body", endless, {}, "The download is larger than the catalog says."},
        {"lying length", lying, {}, "The download is larger than the catalog says."},
        {"stalled", stall, {}, "The request timed out."},
        {"404 page", notFound, {}, hashMismatch},
        {"right hash, not SQLite", textReply, [&](auto& e) { e.sha256 = sha(text), e.bytes = text.size(); },
         "That file is not a SQLite database."},
        {"right hash, no marker table", commentaryReply,
         [&](auto& e) { e.sha256 = sha(commentary), e.bytes = commentary.size(); },
         "The database does not look like this module — expected a “works” table."},
        {"redirect to another host", redirect, {}, {}},
    };
    for (const Case& c : cases) {
        if (QString(c.name).startsWith("redirect") && !haveSecondHost) continue;
        SCOPED_TRACE(c.name);
        server.setReply("/library.sqlite", c.reply);
        ModuleCatalog::Entry e = entry;
        // The successful cases all serve the same bytes, so the version is what proves that the
        // sidecar was written by this case and not by an earlier one.
        e.version = c.name;
        if (c.adjust) c.adjust(e);
        // Taken before the download starts. A missing file reads as empty, so the comparison after
        // a failure also catches a file that appears where there was none.
        const QByteArray installedBefore = readAll(modules() + "/library.sqlite");
        const QByteArray sidecarBefore = readAll(modules() + "/library.json");
        // The server's count runs across all cases, so only the difference belongs to this one.
        const qint64 sentBefore = server.bytesSent();
        seen.clear();
        catalog->download(e, &manager);
        runToEnd("library");
        const QList<Phase>& phases = seen["library"];
        ASSERT_FALSE(phases.isEmpty());
        EXPECT_EQ(phases.first(), Phase::downloading(0));
        // Fractions only rise and stay within 0…1.
        double last = 0;
        int downloading = 0;
        for (const Phase& p : phases) {
            if (p.kind != PKind::downloading) continue;
            ++downloading;
            // Equal neighbours are allowed, since a reply without a length may report 0
            // repeatedly.
            EXPECT_GE(p.fraction, last);
            EXPECT_LE(p.fraction, 1.0);
            last = p.fraction;
        }
        if (c.failure.isEmpty()) {
            EXPECT_EQ(catalog->phase("library"), Phase::installed());
            // Verification has to be the last step before the install, as in downloading(0),
            // downloading(0.6), verifying, installed.
            EXPECT_EQ(phases.at(phases.size() - 2), Phase::verifying());
            EXPECT_EQ(readAll(modules() + "/library.sqlite"), module);
            const auto meta = desk::ModuleManager::installedMeta("library");
            ASSERT_TRUE(meta.has_value());
            EXPECT_EQ(meta->sha256, e.sha256);  // the catalog's text, upper case kept
            EXPECT_EQ(meta->version, e.version);
            if (c.progress == Progress::rising) {
                // The initial downloading(0) counts as one, so this needs at least two further
                // reports while the body arrives.
                EXPECT_GT(downloading, 2);
                EXPECT_GT(last, 0.5);
            }
            EXPECT_TRUE(manager.externalIDs().contains("library"));
        } else {
            EXPECT_EQ(catalog->phase("library").kind, PKind::failed);
            if (c.failure == "*") {
                EXPECT_FALSE(catalog->phase("library").text.isEmpty());
                EXPECT_NE(catalog->phase("library").text, "Cancelled.");
            } else {
                EXPECT_EQ(catalog->phase("library").text, c.failure);
            }
            // Database and sidecar are checked as a pair: a failure that replaced just one would
            // leave a version and hash describing a different file.
            EXPECT_EQ(readAll(modules() + "/library.sqlite"), installedBefore);
            EXPECT_EQ(readAll(modules() + "/library.json"), sidecarBefore);
        }
        if (c.progress == Progress::none) {
            EXPECT_EQ(last, 0.0);
        }
        EXPECT_EQ(incoming(), QStringList()) << "received files are never left behind";
        if (QString(c.name) == "oversized body") {
            // The bound is dozens of times the entry's half megabyte, so it proves that the
            // endless reply was cut off, not that it stopped at an exact byte.
            EXPECT_LT(server.bytesSent() - sentBefore, 32 * 1024 * 1024) << "stopped near the limit";
        }
    }
}

TEST_F(ModuleDownloadTest, AnItemPackMergesUnderItsOwnKey) {
    // The built-in copy lacks the item; the pack carries it.
    testsupport::buildDatabase(resources.path() + "/commentary.sqlite", "commentary.sql");
    // The FTS5 `rebuild` command regenerates the index from its content table, so that searches
    // agree with the rows left after the deletes.
    testsupport::runSQL(
        resources.path() + "/commentary.sqlite",
        "DELETE FROM entries WHERE source = 'tdavid'; DELETE FROM sources WHERE id = 'tdavid';"
        "INSERT INTO entries_fts(entries_fts) VALUES('rebuild');");
    // Guards the premise: if the item were already there, the check after the merge would pass
    // without any merge.
    EXPECT_FALSE(desk::ModuleManager::installedItemIDs("commentary").contains("tdavid"));
    const QByteArray pack = serveDatabase("tdavid.sqlite", "commentary.sql");
    const ModuleCatalog::Item item{"tdavid",  "Treasury of David",         {}, "1", pack.size(),
                                   sha(pack), server.url("/tdavid.sqlite")};
    // Holds the module's own transfer open while the item runs. Its made-up size 1000 and hash
    // "ab" do not matter, because no body arrives to be checked.
    Reply stall;
    stall.stall = true;
    server.setReply("/commentary.sqlite", stall);
    const ModuleCatalog::Entry commentary{
        "commentary", "2", 1000, "ab", server.url("/commentary.sqlite"), QList<ModuleCatalog::Item>{item},
        {},           {}};
    catalog->download(commentary, &manager);
    catalog->setTransferTimeout(20000);
    const QString key = ModuleCatalog::itemKey("commentary", "tdavid");
    EXPECT_EQ(key, "commentary/tdavid");
    catalog->downloadItem(item, commentary, &manager);
    runToEnd(key);
    EXPECT_EQ(catalog->phase(key), Phase::installed()) << qPrintable(catalog->phase(key).text);
    EXPECT_EQ(catalog->phase("commentary").kind, PKind::downloading);  // the module's own transfer runs apart
    // Two ids come from the built-in copy and one from the pack, so the merge has to add to the
    // existing items instead of replacing them.
    EXPECT_EQ(desk::ModuleManager::installedItemIDs("commentary"),
              (QSet<QString>{"mhcc", "scofield", "tdavid"}));
    // The module counts as external although its own download never finished; the merge alone
    // produced the external copy.
    EXPECT_TRUE(manager.externalIDs().contains("commentary"));
    catalog->cancel("commentary");
    // The cancelled transfer ends later than the call, so the folder is inspected after its
    // failure has been reported.
    ASSERT_TRUE(testsupport::waitUntil([&] { return catalog->phase("commentary").kind == PKind::failed; }));
    EXPECT_EQ(incoming(), QStringList());
}

// Network and SQLite wording never reaches the reader: an address the network layer cannot use and a
// pack that SQLite refuses to merge end in sentences of ours (the library's detail goes to the log).
TEST_F(ModuleDownloadTest, FailuresAreToldInTheAppsOwnWords) {
    ModuleCatalog::Entry odd = entry;
    // Qt's network layer has no handler for this scheme, so the transfer fails without reaching
    // the test server.
    odd.url = QUrl(QStringLiteral("gopher://127.0.0.1:1/library.sqlite"));
    catalog->download(odd, &manager);
    runToEnd("library");
    EXPECT_EQ(catalog->phase("library"),
              Phase::failed("The module server's address or reply is not one the app can use."));

    testsupport::buildDatabase(resources.path() + "/commentary.sqlite", "commentary.sql");
    serveDatabase("broken.sqlite", "commentary.sql");
    testsupport::runSQL(served.filePath("broken.sqlite"), "DROP TABLE sources;");
    // Read again after the table is dropped. Size and hash then fit the damaged file, so the
    // integrity check passes and the failure comes from the database work itself.
    const QByteArray pack = readAll(served.filePath("broken.sqlite"));
    const ModuleCatalog::Item item{"tdavid",  "Treasury of David",         {}, "1", pack.size(),
                                   sha(pack), server.url("/broken.sqlite")};
    const ModuleCatalog::Entry commentary{
        "commentary", "2", 1000, "ab", server.url("/commentary.sqlite"), QList<ModuleCatalog::Item>{item},
        {},           {}};
    const QString key = ModuleCatalog::itemKey("commentary", "tdavid");
    catalog->downloadItem(item, commentary, &manager);
    runToEnd(key);
    const Phase failed = catalog->phase(key);
    EXPECT_EQ(failed.kind, PKind::failed);
    // This is SQLite's own wording for the dropped table, which must not leak into the message.
    EXPECT_FALSE(failed.text.contains("no such table")) << qPrintable(failed.text);
    EXPECT_FALSE(failed.text.contains("Install failed")) << qPrintable(failed.text);
    EXPECT_TRUE(failed.text.endsWith("Nothing was changed.")) << qPrintable(failed.text);
    EXPECT_EQ(incoming(), QStringList());
}

TEST_F(ModuleDownloadTest, StartsAndCancels) {
    // An id outside the module table sets no phase and sends nothing.
    ModuleCatalog::Entry unknown = entry;
    unknown.id = "psalter";
    catalog->download(unknown, &manager);
    EXPECT_TRUE(catalog->phases().isEmpty());

    Reply stall;
    // An unanswered request keeps the transfer open, so each state can be observed without racing
    // against its completion.
    stall.stall = true;
    server.setReply("/library.sqlite", stall);
    // Far longer than the steps below take, so a failure seen here comes from the cancel and not
    // from a timeout.
    catalog->setTransferTimeout(30000);
    catalog->download(entry, &manager);
    catalog->download(entry, &manager);  // changes nothing
    EXPECT_EQ(seen["library"], QList<Phase>{Phase::downloading(0)});
    // The request has to arrive before the cancel; otherwise the later count of exactly 1 could be
    // 0, and it would not show that the repeated `download` sent nothing.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.requestCount("/library.sqlite") >= 1; }));

    // Cancel: idle at once, then failed("Cancelled.") when the transfer ends, never downloading again.
    catalog->cancel("library");
    EXPECT_EQ(catalog->phase("library"), Phase{});
    EXPECT_FALSE(catalog->hasTask("library"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return catalog->phase("library").kind == PKind::failed; }));
    EXPECT_EQ(catalog->phase("library").text, "Cancelled.");
    EXPECT_EQ(seen["library"], (QList<Phase>{Phase::downloading(0), Phase{}, Phase::failed("Cancelled.")}));
    EXPECT_EQ(server.requestCount("/library.sqlite"), 1);

    // Cancel on a key without a transfer clears its phase.
    catalog->cancel("library");
    EXPECT_EQ(catalog->phase("library"), Phase{});

    // A cancelled transfer's late end leaves a newer one under the same key running.
    catalog->download(entry, &manager);
    // No events are processed between these three calls, so the first transfer's end arrives when
    // the second already owns the key.
    catalog->cancel("library");
    catalog->download(entry, &manager);
    // The condition is never true, so this simply lets 300 ms of events run, enough for the late
    // end to be delivered; the result is ignored on purpose.
    testsupport::waitUntil([] { return false; }, 300);
    EXPECT_EQ(catalog->phase("library"), Phase::downloading(0));
    EXPECT_TRUE(catalog->hasTask("library"));
    catalog->cancel("library");

    // After installed, a new download starts again from downloading(0).
    server.clearReplies();
    // Waits for the last cancelled transfer to finish, so its failure cannot be mixed up with the
    // run that follows.
    testsupport::waitUntil([&] { return catalog->phase("library").kind == PKind::failed; });
    catalog->download(entry, &manager);
    runToEnd("library");
    ASSERT_EQ(catalog->phase("library"), Phase::installed());
    seen.clear();
    catalog->download(entry, &manager);
    ASSERT_FALSE(seen["library"].isEmpty());
    EXPECT_EQ(seen["library"].first(), Phase::downloading(0));
    runToEnd("library");
    EXPECT_EQ(catalog->phase("library"), Phase::installed());
    ASSERT_TRUE(testsupport::runTimersDueWithin(100));
    EXPECT_EQ(incoming(), QStringList());
}

TEST_F(ModuleDownloadTest, CancelWhileVerifyingKeepsTheInstalledCopy) {
    // Installs the small module first, which gives the cancelled update something to preserve.
    catalog->download(entry, &manager);
    runToEnd("library");
    const QByteArray installed = readAll(modules() + "/library.sqlite");
    // A larger module: verifying it takes long enough to be cancelled midway.
    const QString big = served.filePath("big.sqlite");
    testsupport::buildDatabase(big, "library.sql");
    // 200 rows of 262144 random bytes make 52,428,800 bytes, exactly 50 MiB before SQLite's
    // overhead.
    testsupport::runSQL(
        big,
        "CREATE TABLE filler (b BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
        "FROM n WHERE i < 200) INSERT INTO filler SELECT randomblob(262144) FROM n;");
    const QByteArray bigBytes = readAll(big);
    ModuleCatalog::Entry bigEntry{
        "library", "2", bigBytes.size(), sha(bigBytes), server.url("/big.sqlite"), {}, {}, {}};
    catalog->setTransferTimeout(30000);
    catalog->download(bigEntry, &manager);
    // At this phase the whole body has been received but nothing is installed, which is the window
    // this test needs.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return catalog->phase("library").kind == PKind::verifying; }, 30000));
    catalog->cancel("library");
    EXPECT_EQ(catalog->phase("library"), Phase{});
    // The cancel has set the phase to idle, so leaving idle marks the real end. A wrongly
    // completed install would also end this wait and then fail the next check.
    ASSERT_TRUE(testsupport::waitUntil([&] { return catalog->phase("library").kind != PKind::idle; }, 30000));
    // Hashing 50 MiB outlasts the cancel, so the install never happened.
    EXPECT_EQ(catalog->phase("library"), Phase::failed("Cancelled."));
    EXPECT_EQ(readAll(modules() + "/library.sqlite"), installed);
    EXPECT_EQ(incoming(), QStringList());
}

TEST_F(ModuleDownloadTest, StartUpEmptiesTheIncomingFolder) {
    QDir().mkpath(ModuleCatalog::incomingFolder() + "/nested");
    writeFile(ModuleCatalog::incomingFolder() + "/module-left-over.sqlite", "partial");
    writeFile(ModuleCatalog::incomingFolder() + "/nested/x", "x");
    ModuleCatalog::emptyIncomingFolder();
    // Unlike `incoming()`, this filter counts folders as well, so the nested folder has to be gone
    // along with the files.
    EXPECT_TRUE(QDir(ModuleCatalog::incomingFolder())
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}
