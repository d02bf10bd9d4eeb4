/*
 * Exercises the modules sheet together with a real module manager and catalog, against a loopback
 * HTTP server and SQLite files built from fixtures. The usual path is to place built-in or
 * external copies on disk, serve a catalog, fetch it, open a sheet and click the buttons a reader
 * would. Clicks start work that ends later, so tests wait for a catalog phase or signal, run the
 * due timers, and only then read the rows. Rows are looked up by module id and their parts by
 * object name, which ties these tests to the names the sheet assigns.
 */
#include "DodozadAre/Tokens.h"
#include "ModuleFixture.h"
#include "SemanticFixture.h"
#include "app/modules/ModulesSheet.h"
#include "corpus/KJVStore.h"
#include "desk/StoreRegistry.h"
#include "modules/ModuleRowText.h"
#include "modules/ResearchIndexPickup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

using app::ModulesSheet;
using modules::ModuleCatalog;
using PKind = ModuleCatalog::Phase::Kind;
using Reply = testsupport::LoopbackHttpServer::Reply;

namespace {

// Resolved against the palette in force, so the colour comparisons hold in a light and in a dark
// appearance alike.
QColor accent() {
    return DodozadAre::Tokens::accent().resolve(DodozadAre::Tokens::appearanceOf(QApplication::palette()));
}
QColor secondary() { return QApplication::palette().color(QPalette::PlaceholderText); }

// What a reader sees of one row.
struct RowLook {
    QString status;
    QColor statusColour;
    QStringList buttons;  // visible buttons' texts, left to right
    QString failure;
    QString summary;  // the item-pack toggle's text
    QColor summaryColour;
    // The flags record whether the widget exists in the row, not what it says.
    bool notInstalledNote = false;
    bool progress = false;
    bool installedBadge = false;
};

// Copies texts and colours out of the row, so a look taken earlier can be compared after the row
// has been rebuilt. A missing row or widget leaves the defaults: an empty text, an invalid colour,
// false.
RowLook look(const ModulesSheet& sheet, const QString& id) {
    RowLook out;
    QWidget* row = sheet.row(id);
    if (!row) return out;
    if (auto* status = row->findChild<QLabel*>("status")) {
        out.status = status->text();
        out.statusColour = status->palette().color(QPalette::WindowText);
    }
    if (auto* failure = row->findChild<QLabel*>("failure")) out.failure = failure->text();
    // The search goes through the whole row, so the buttons of an opened item list would be
    // included. The item toggle is not, since a QToolButton is no QPushButton.
    for (QPushButton* button : row->findChildren<QPushButton*>()) out.buttons << button->text();
    if (auto* toggle = row->findChild<QToolButton*>("itemsToggle")) {
        out.summary = toggle->text();
        out.summaryColour = toggle->palette().color(QPalette::ButtonText);
    }
    out.notInstalledNote = row->findChild<QLabel*>("notInstalled") != nullptr;
    out.progress = row->findChild<QProgressBar*>("progress") != nullptr;
    out.installedBadge = row->findChild<QLabel*>("installedBadge") != nullptr;
    return out;
}

struct ModulesSheetTest : ModuleFixture {
    QString modules() const { return home.supportDir() + "/Modules"; }
    // Runs the timers that fall due within the given time. The tests call it between an action and
    // reading the rows, because the sheet follows changes through the event loop and not within
    // the click.
    void settle(int ms = 50) { EXPECT_TRUE(testsupport::runTimersDueWithin(ms)); }
    // An external copy of `fixture` under `id`, with a sidecar when `version` is given.
    void installExternal(const QString& id, const QString& fixture, const std::optional<QString>& version) {
        QDir().mkpath(modules());
        const QString file = modules() + "/" + id + ".sqlite";
        testsupport::buildDatabase(file, fixture);
        if (version) {
            QFile sidecar(modules() + "/" + id + ".json");
            // In a helper a failed ASSERT leaves only the helper; the calling test records the
            // failure and runs on.
            ASSERT_TRUE(sidecar.open(QIODevice::WriteOnly));
            // Only the version matters to these tests; the other two values are fillers. The file
            // is closed at the end of this block, so the sidecar is fully written before the
            // refresh below.
            sidecar.write(desk::ModuleManager::InstalledMeta{*version, "00", 0}.encoded());
        }
        // The files were put in place without the manager, so it has to look at the folder again.
        manager.refresh();
    }
    // A 3 MB file served as "big.sqlite": the first bytes of a database, then filler.
    QByteArray serveBigFile() {
        // The body is returned so that the catalog entry can be made from the very bytes that are
        // served. It isn't a valid database, so a completed download of it ends as a failure.
        QByteArray body(3'000'000, 'x');
        body.replace(0, 15, "SQLite format 3");
        writeFile(served.filePath("big.sqlite"), body);
        return body;
    }
    // Serves the file slowly, in chunks of `chunkSize` every `chunkDelayMs`, and starts the library
    // row's download.
    void downloadSlowly(ModulesSheet& sheet, const QByteArray& body, int chunkSize, int chunkDelayMs) {
        // Size and delay together set the duration: 3,000,000 bytes in chunks of 100,000 are 30
        // chunks, which at 40 ms each take about 1.2 seconds.
        Reply slow = replyOf(200, body);
        slow.chunkSize = chunkSize;
        slow.chunkDelayMs = chunkDelayMs;
        server.setReply("/big.sqlite", slow);
        // Long enough that the deliberately slow transfer is not ended by the time limit.
        catalog->setTransferTimeout(30000);
        // Needs a catalog already fetched that offers "library" at /big.sqlite; otherwise the row
        // has no download button to click.
        sheet.row("library")->findChild<QPushButton*>("download")->click();
    }
    // A catalog item whose size is only displayed. The hash is too short to be a SHA-256, so an
    // item made here is good for row texts and not for completing a download.
    static QJsonObject itemJSON(const QString& id, const QUrl& url) {
        return {{"id", id},      {"name", id.toUpper()}, {"version", "1"},
                {"bytes", 2000}, {"sha256", "ab"},       {"url", url.toString()}};
    }
};

}  // namespace

TEST_F(ModulesSheetTest, RowStatesByCopiesEntriesAndItems) {
    // strongs: built in, the catalog offers the same file; dictionaries: built in, a different one;
    // library: external with a sidecar over a built-in copy; geo: external without a sidecar;
    // research: nothing anywhere; commentary: built in with three of its items.
    testsupport::buildDatabase(resources.path() + "/strongs.sqlite", "strongs.sql");
    testsupport::buildDatabase(resources.path() + "/dictionaries.sqlite", "dictionaries.sql");
    testsupport::buildDatabase(resources.path() + "/library.sqlite", "library.sql");
    testsupport::buildDatabase(resources.path() + "/commentary.sqlite", "commentary.sql");
    installExternal("library", "library.sql", QString("2.1"));
    installExternal("geo", "geo.sql", std::nullopt);
    // The catalog entry is made from the built-in file's own bytes, which is why the strongs row
    // offers no update.
    const QByteArray strongs = readAll(resources.path() + "/strongs.sqlite");
    const qint64 strongsSize = strongs.size();

    struct ItemsCase {
        QStringList items;
        bool itemsOnly;
        QString summary;
        bool accentTint;
        bool downloadAll;
    };
    // The commentary fixture holds mhcc, scofield and tdavid, so offering five leaves two to get.
    // "Download all" appears when at least two are missing and the module isn't marked items-only;
    // a single missing item doesn't bring it up. The last case shows that only offered items
    // count: two are offered, and the third one held is not mentioned.
    const QList<ItemsCase> itemCases{
        {{"mhcc", "scofield", "tdavid", "gill", "calvin"},
         false,
         "3 of 5 installed · 2 available",
         true,
         true},
        {{"mhcc", "scofield", "tdavid", "gill", "calvin"},
         true,
         "3 of 5 installed · 2 available",
         true,
         false},
        {{"mhcc", "scofield", "tdavid", "gill"}, false, "3 of 4 installed · 1 available", true, false},
        {{}, false, "0 of 0 installed", false, false},
        {{"mhcc", "scofield"}, false, "2 of 2 installed", false, false},
    };
    for (const ItemsCase& c : itemCases) {
        QJsonArray items;
        // The items are listed in the order of the case, each with an address on the test server
        // that nothing here downloads from.
        for (const QString& id : c.items) items.append(itemJSON(id, server.url("/" + id + ".sqlite")));
        QJsonObject commentary = entryJSON("commentary", "x", server.url("/commentary.sqlite"));
        commentary["items"] = items;
        if (c.itemsOnly) commentary["itemsOnly"] = true;
        // Differs from the built-in file, so the row offers an update. The text is 11 bytes long,
        // which is the size expected on the button below.
        QJsonObject dictionaries =
            entryJSON("dictionaries", "other bytes", server.url("/dictionaries.sqlite"));
        server.setReply(
            "/modules.json",
            replyOf(200, catalogJSON({entryJSON("strongs", strongs, server.url("/strongs.sqlite")),
                                      dictionaries, commentary})));
        // The catalog is replaced and fetched anew for each case, and the sheet is built
        // afterwards so that its rows start from that state.
        fetch();
        ModulesSheet sheet(manager, *catalog, platform::Settings::standard());

        // In neither the catalog nor any folder, so there is a note and nothing to click.
        const RowLook research = look(sheet, "research");
        EXPECT_EQ(research.status, "Not installed");
        EXPECT_TRUE(research.notInstalledNote);
        EXPECT_TRUE(research.buttons.isEmpty());

        const RowLook bundled = look(sheet, "strongs");
        EXPECT_EQ(bundled.status, "Bundled · " + modules::ModuleCatalog::byteCount(strongsSize));
        EXPECT_EQ(bundled.statusColour, secondary());
        EXPECT_TRUE(bundled.buttons.isEmpty()) << qPrintable(bundled.buttons.join(","));

        const RowLook update = look(sheet, "dictionaries");
        EXPECT_EQ(update.buttons, QStringList{"Update (" + modules::ModuleCatalog::byteCount(11) + ")"});

        const RowLook external = look(sheet, "library");
        // Both sizes are read from disk: the row names the external copy in use and, in brackets,
        // the built-in one it hides.
        const qint64 librarySize = QFileInfo(modules() + "/library.sqlite").size();
        const qint64 builtInLibrary = QFileInfo(resources.path() + "/library.sqlite").size();
        EXPECT_EQ(external.status, "External v2.1 · " + modules::ModuleCatalog::byteCount(librarySize) +
                                       " · overrides bundled (" +
                                       modules::ModuleCatalog::byteCount(builtInLibrary) + ")");
        EXPECT_EQ(external.statusColour, accent());
        EXPECT_EQ(external.buttons, QStringList{"Remove"});

        // Without a sidecar there is no version to show, and without a built-in copy no
        // "overrides" part. The catalog doesn't offer geo, so Remove is the only button.
        const RowLook merged = look(sheet, "geo");
        EXPECT_EQ(merged.status, "External · " + modules::ModuleCatalog::byteCount(
                                                     QFileInfo(modules() + "/geo.sqlite").size()));
        EXPECT_EQ(merged.buttons, QStringList{"Remove"});

        const RowLook packs = look(sheet, "commentary");
        EXPECT_EQ(packs.summary, c.summary);
        // The accent colour marks that something can still be fetched; a complete or empty pack
        // uses the secondary colour.
        EXPECT_EQ(packs.summaryColour, c.accentTint ? accent() : secondary()) << qPrintable(c.summary);
        // The size on the button is that of the whole module file, here the single byte "x", and
        // not the sum of the items' 2,000 bytes each.
        EXPECT_EQ(packs.buttons.contains("Download all (" + modules::ModuleCatalog::byteCount(1) + ")"),
                  c.downloadAll)
            << qPrintable(c.summary) << " " << c.itemsOnly;
    }
}

TEST_F(ModulesSheetTest, ItemListsOpenApartAndRowsFollowTheTransfers) {
    testsupport::buildDatabase(resources.path() + "/commentary.sqlite", "commentary.sql");
    const QByteArray library = serveDatabase("library.sqlite", "library.sql");
    QJsonObject commentary = entryJSON("commentary", "x", server.url("/commentary.sqlite"));
    // One item that the commentary fixture already holds and one that it doesn't, so the opened
    // list shows both kinds of item row.
    commentary["items"] = QJsonArray{itemJSON("mhcc", server.url("/mhcc.sqlite")),
                                     itemJSON("gill", server.url("/gill.sqlite"))};
    QJsonObject dictionaries = entryJSON("dictionaries", "x", server.url("/dictionaries.sqlite"));
    dictionaries["items"] = QJsonArray{};
    server.setReply("/modules.json",
                    replyOf(200, catalogJSON({entryJSON("library", library, server.url("/library.sqlite")),
                                              commentary, dictionaries})));
    fetch();
    auto sheet = std::make_unique<ModulesSheet>(manager, *catalog, platform::Settings::standard());

    // Opening one module's item list leaves the others closed.
    sheet->row("commentary")->findChild<QToolButton*>("itemsToggle")->click();
    settle();
    EXPECT_EQ(sheet->expanded(), QSet<QString>{"commentary"});
    // Belongs to the rows as they are now, so it is used before the next toggle click can rebuild
    // them.
    QWidget* gill = sheet->row("commentary")->findChild<QWidget*>("itemRow.gill");
    ASSERT_TRUE(gill);
    EXPECT_TRUE(sheet->row("commentary")->findChild<QLabel*>("installed"));  // mhcc is there
    EXPECT_EQ(gill->findChild<QPushButton*>("download")->text(),
              "Download (" + modules::ModuleCatalog::byteCount(2000) + ")");
    EXPECT_FALSE(sheet->row("dictionaries")->findChild<QWidget*>("itemRow.mhcc"));
    sheet->row("commentary")->findChild<QToolButton*>("itemsToggle")->click();
    settle();
    EXPECT_TRUE(sheet->expanded().isEmpty());

    // A stalled download shows its progress group; the sheet closed and opened again still shows it.
    Reply stall;
    // The server accepts the request but doesn't complete it, which holds the download in its
    // running state for as long as the test needs.
    stall.stall = true;
    server.setReply("/library.sqlite", stall);
    catalog->setTransferTimeout(30000);
    look(*sheet, "library");
    const QStringList before = look(*sheet, "library").buttons;
    ASSERT_EQ(before, QStringList{"Download (" + modules::ModuleCatalog::byteCount(library.size()) + ")"});
    sheet->row("library")->findChild<QPushButton*>("download")->click();
    settle();
    EXPECT_TRUE(look(*sheet, "library").progress);
    EXPECT_EQ(look(*sheet, "library").buttons, QStringList{"Cancel"});
    // The transfer belongs to the catalog and not to the sheet, so it goes on while no sheet
    // exists, and a new sheet picks its state up from there.
    sheet.reset();
    sheet = std::make_unique<ModulesSheet>(manager, *catalog, platform::Settings::standard());
    EXPECT_TRUE(look(*sheet, "library").progress);

    // Cancel gives the buttons back at once; the cancelled transfer's end shows its text in orange.
    sheet->row("library")->findChild<QPushButton*>("cancel")->click();
    // Zero milliseconds runs only what is due already. The buttons must be back without waiting
    // for the transfer itself to end, which is awaited separately below.
    settle(0);
    EXPECT_FALSE(look(*sheet, "library").progress);
    EXPECT_EQ(look(*sheet, "library").buttons, before);
    ASSERT_TRUE(testsupport::waitUntil([&] { return catalog->phase("library").kind == PKind::failed; }));
    settle();
    EXPECT_EQ(look(*sheet, "library").failure, "Cancelled.");

    // A download to its end: the badge, and the status line already on the external copy.
    server.clearReplies();
    server.setReply("/modules.json", replyOf(200, QByteArray()));
    sheet->row("library")->findChild<QPushButton*>("download")->click();
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return catalog->phase("library").kind == PKind::installed; }, 20000));
    // The phase changes in the catalog first; the row follows once the timers have run.
    settle();
    const RowLook installed = look(*sheet, "library");
    EXPECT_TRUE(installed.installedBadge);
    EXPECT_TRUE(installed.status.startsWith("External v1.0 · ")) << qPrintable(installed.status);
}

TEST_F(ModulesSheetTest, EachShowingFetchesRetryAfterAFailureAndClosingCancels) {
    server.setReply("/modules.json", replyOf(500, "down"));
    ModulesSheet sheet(manager, *catalog, platform::Settings::standard());
    // Created before the sheet is shown, since showing starts the first fetch. The count adds up
    // over the test: 1 for the failure, 2 for the retry, 3 for the cancelled fetch.
    QSignalSpy finished(catalog.get(), &ModuleCatalog::fetchFinished);
    sheet.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 1; }, 15000));
    auto* text = sheet.findChild<QLabel*>("catalogText");
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->text().startsWith("Catalog unavailable — ")) << qPrintable(text->text());
    auto* retry = sheet.findChild<QPushButton*>("retry");
    ASSERT_TRUE(retry);

    // The good replies must be in place before Retry is clicked, as the click sends the request.
    const QByteArray library = serveDatabase("library.sqlite", "library.sql");
    server.setReply(
        "/modules.json",
        replyOf(200, catalogJSON({entryJSON("library", library, server.url("/library.sqlite"))})));
    retry->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 2; }, 15000));
    settle();
    // The label is looked up again rather than reused, because the sheet may have replaced it
    // after the fetch. The retry button must be gone too.
    EXPECT_EQ(sheet.findChild<QLabel*>("catalogText")->text(), "Catalog: 1 modules available");
    EXPECT_FALSE(sheet.findChild<QPushButton*>("retry"));
    // Closes the sheet so that the next show() counts as a new showing and fetches again.
    sheet.accept();

    // Closing while the fetch runs cancels it; the entries of the last good fetch stay.
    Reply stall;
    stall.stall = true;
    server.setReply("/modules.json", stall);
    sheet.show();
    settle();
    // The reply stalls, so the fetch is still running here, and closing the sheet has something to
    // cancel.
    EXPECT_EQ(catalog->fetchState().kind, ModuleCatalog::FetchState::Kind::loading);
    EXPECT_EQ(sheet.findChild<QLabel*>("catalogText")->text(), "Checking the module catalog…");
    sheet.findChild<QPushButton*>("doneButton")->click();
    // A cancelled fetch also reports that it finished, with the state failed. The short limit
    // shows that closing ended it, not a transfer timeout.
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 3; }, 5000));
    EXPECT_EQ(catalog->fetchState().kind, ModuleCatalog::FetchState::Kind::failed);
    // The failed state does not empty the catalog: the entry from the successful retry is still
    // listed.
    EXPECT_EQ(entryIDs(), QStringList{"library"});
}

TEST_F(ModulesSheetTest, RemovalAsksThenDeletesOrStaysSilentWhenItFails) {
    // One copy with a sidecar and one without. Neither has a built-in copy behind it, so a removed
    // module ends up as not installed.
    installExternal("geo", "geo.sql", QString("1.0"));
    installExternal("library", "library.sql", std::nullopt);
    ModulesSheet sheet(manager, *catalog, platform::Settings::standard());

    // Dismissed: nothing happens.
    sheet.row("geo")->findChild<QPushButton*>("remove")->click();
    ASSERT_TRUE(sheet.removalConfirmation());
    EXPECT_EQ(sheet.removalConfirmation()->text(), "Remove the external copy of Atlas Places?");
    EXPECT_EQ(sheet.removalConfirmation()->informativeText(),
              "The bundled copy (if this build carries one) takes over after relaunch.");
    EXPECT_EQ(sheet.pendingRemoval()->id, "geo");
    sheet.removalConfirmation()->button(QMessageBox::Cancel)->click();
    settle();
    EXPECT_FALSE(sheet.pendingRemoval());
    EXPECT_TRUE(QFile::exists(modules() + "/geo.sqlite"));

    // Confirmed: the copy and its sidecar go, and the row says so.
    sheet.row("geo")->findChild<QPushButton*>("remove")->click();
    // The confirming button is found by its object name, while Cancel above is one of the message
    // box's standard buttons.
    sheet.removalConfirmation()->findChild<QPushButton*>("confirmRemove")->click();
    settle();
    EXPECT_FALSE(QFile::exists(modules() + "/geo.sqlite"));
    EXPECT_FALSE(QFile::exists(modules() + "/geo.json"));
    EXPECT_FALSE(sheet.pendingRemoval());
    EXPECT_EQ(look(sheet, "geo").status, "Not installed");

    // The copy vanished behind the sheet's back: the removal fails silently, the row unchanged.
    const QString before = look(sheet, "library").status;
    // Deleted without a refresh, so the manager still lists the copy and the row still offers
    // Remove. The attempt then finds no file to delete.
    QFile::remove(modules() + "/library.sqlite");
    sheet.row("library")->findChild<QPushButton*>("remove")->click();
    sheet.removalConfirmation()->findChild<QPushButton*>("confirmRemove")->click();
    settle();
    // The pending removal is cleared after a failure as well, so the sheet is ready for another
    // one.
    EXPECT_FALSE(sheet.pendingRemoval());
    EXPECT_EQ(look(sheet, "library").status, before);
}

TEST_F(ModulesSheetTest, DescriptionsSayWhatEachCopyHolds) {
    // commentary: a built-in copy; library: an external one; research: only a catalog entry with the
    // packer's description; geo: nothing anywhere.
    testsupport::buildDatabase(resources.path() + "/commentary.sqlite", "commentary.sql");
    // No entry for the library is served, so its description can only come from the copy on disk.
    installExternal("library", "library.sql", QString("1"));
    QJsonObject research = entryJSON("research", "x", server.url("/research.sqlite"));
    // There is no copy of this module to describe, so the catalog's own sentence has to reach the
    // row unchanged.
    research["detail"] = "Finds the verse even when you don't know its words (31,102 verses indexed)";
    server.setReply("/modules.json", replyOf(200, catalogJSON({research})));
    fetch();
    ModulesSheet sheet(manager, *catalog, platform::Settings::standard());
    const auto detail = [&](const QString& id) {
        return sheet.row(id)->findChild<QLabel*>("detail")->text();
    };
    // Put together from the contents of the copy: the names of its commentaries here, and works
    // with their authors for the library below.
    EXPECT_EQ(detail("commentary"),
              "Matthew Henry's Concise Commentary, Scofield Reference Notes and The Treasury of David");
    EXPECT_EQ(detail("library"), "Confessions (Augustine) and The Pilgrim's Progress (John Bunyan)");
    EXPECT_EQ(detail("research"),
              "Finds the verse even when you don't know its words (31,102 verses indexed)");
    // With neither a copy nor a catalog entry the row falls back to a general description of the
    // module.
    EXPECT_EQ(detail("geo"), "Biblical place coordinates for the Atlas");
}

TEST_F(ModulesSheetTest, TheCatalogAddressIsSetFromTheSheet) {
    // An empty address stands for having no catalog. It is stored before the sheet is built, so
    // the first showing already meets that state.
    platform::Settings::standard().setValue(ModuleCatalog::catalogURLKey, QString());
    const QByteArray library = serveDatabase("library.sqlite", "library.sql");
    server.setReply(
        "/modules.json",
        replyOf(200, catalogJSON({entryJSON("library", library, server.url("/library.sqlite"))})));
    ModulesSheet sheet(manager, *catalog, platform::Settings::standard());
    QSignalSpy finished(catalog.get(), &ModuleCatalog::fetchFinished);
    sheet.show();
    // The fetch reports its end even when there is no address to ask, so waiting for the signal
    // works here as well.
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 1; }, 5000));
    settle();
    // No catalog: a sentence that says how to set one, and nothing to retry.
    EXPECT_TRUE(sheet.findChild<QLabel*>("catalogText")->text().startsWith("No module catalog is set."));
    EXPECT_FALSE(sheet.findChild<QPushButton*>("retry"));

    struct Case {
        QString typed;
        bool accepted;
    };
    // The accepted address must stay last. A refused one is expected to leave the setting empty,
    // which would no longer hold once a good address had been stored. Refused are schemes other
    // than the web's and a bare file name without a scheme.
    const QList<Case> cases{{"ftp://example.org/modules.json", false},
                            {"file:///etc/passwd", false},
                            {"modules.json", false},
                            {server.url("/modules.json").toString(), true}};
    auto* field = sheet.findChild<QLineEdit*>("catalogAddressField");
    auto* problem = sheet.findChild<QLabel*>("catalogAddressProblem");
    ASSERT_TRUE(field && problem);
    for (const Case& c : cases) {
        field->setText(c.typed);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
        // isVisible() is true only while the window itself is shown, so this check relies on the
        // show() above.
        EXPECT_EQ(problem->isVisible(), !c.accepted) << qPrintable(c.typed);
        EXPECT_EQ(platform::Settings::standard().stringValue(ModuleCatalog::catalogURLKey),
                  c.accepted ? c.typed : QString())
            << qPrintable(c.typed);
    }
    // Nobody presses Retry: entering a valid address is enough to start the fetch.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return catalog->fetchState().kind == ModuleCatalog::FetchState::Kind::loaded; }, 15000));
    settle();
    EXPECT_EQ(sheet.findChild<QLabel*>("catalogText")->text(), "Catalog: 1 modules available");
    EXPECT_EQ(look(sheet, "library").buttons,
              QStringList{"Download (" + modules::ModuleCatalog::byteCount(library.size()) + ")"});
}

TEST_F(ModulesSheetTest, TransfersSayHowFarTheyCameAndStaleFailuresClear) {
    const QByteArray body = serveBigFile();
    // Kept as a variable because its address is pointed elsewhere later in the test.
    QJsonObject library = entryJSON("library", body, server.url("/big.sqlite"));
    server.setReply("/modules.json", replyOf(200, catalogJSON({library})));
    fetch();
    ModulesSheet sheet(manager, *catalog, platform::Settings::standard());

    // Slowly served: the row shows the megabytes so far and of the whole.
    downloadSlowly(sheet, body, 100'000, 40);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            // Looked up on every poll, since the label exists only while the row shows progress.
            // The expected total goes through the same locale formatting as the sheet's, so the
            // check doesn't depend on the machine's decimal sign.
            auto* amount = sheet.row("library")->findChild<QLabel*>("progressText");
            return amount && amount->text().contains(" of " + QLocale().formattedDataSize(
                                                                  body.size(), 1, QLocale::DataSizeSIFormat));
        },
        10000));
    sheet.row("library")->findChild<QPushButton*>("cancel")->click();
    // A cancelled download ends in the failed phase. Waiting for it lets the next download begin
    // after this one is over.
    ASSERT_TRUE(testsupport::waitUntil([&] { return catalog->phase("library").kind == PKind::failed; }));

    // Cut off mid-way: the failure says how much came of how much.
    Reply cut = replyOf(200, body);
    // The connection closes after a third of the 3,000,000 bytes, so the message has both an
    // amount received and a total to name.
    cut.closeAfter = 1'000'000;
    server.setReply("/big.sqlite", cut);
    sheet.row("library")->findChild<QPushButton*>("download")->click();
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return catalog->phase("library").kind == PKind::failed; }, 10000));
    settle();
    EXPECT_TRUE(look(sheet, "library").failure.startsWith("The download stopped after "))
        << qPrintable(look(sheet, "library").failure);
    EXPECT_TRUE(look(sheet, "library").failure.contains(" of "))
        << qPrintable(look(sheet, "library").failure);

    // A server that could not be reached: once the catalog answers again, that failure goes.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    library["url"] = QString("http://127.0.0.1:%1/big.sqlite").arg(port);
    server.setReply("/modules.json", replyOf(200, catalogJSON({library})));
    // The download address comes from the fetched entry, so the changed one takes effect only
    // after this fetch.
    fetch();
    sheet.row("library")->findChild<QPushButton*>("download")->click();
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return catalog->phase("library").kind == PKind::failed; }, 10000));
    settle();
    EXPECT_EQ(look(sheet, "library").failure, "The module server could not be reached.");
    // The module itself is not tried again; a successful catalog fetch alone clears the message.
    fetch();
    settle();
    EXPECT_EQ(look(sheet, "library").failure, QString());
}

// During a download the rows below stay where they are (the progress texts change width, the row's
// wrapping does not), and its end leaves the list where the reader scrolled it.
TEST_F(ModulesSheetTest, ADownloadMovesNoRowAndItsEndKeepsTheScrollPosition) {
    const QByteArray body = serveBigFile();
    server.setReply("/modules.json",
                    replyOf(200, catalogJSON({entryJSON("library", body, server.url("/big.sqlite"))})));
    fetch();
    ModulesSheet sheet(manager, *catalog, platform::Settings::standard());
    // Low enough that the rows don't fit, as the assertion on the scroll bar's maximum makes sure.
    sheet.resize(ModulesSheet::sheetWidth, 420);
    sheet.show();
    settle();
    auto* bar = sheet.findChild<QScrollArea*>("moduleList")->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the list must scroll for this test";
    // The end of the list is the most sensitive position: if rows went missing even briefly during
    // a rebuild, the maximum would shrink and pull the value down with it.
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();

    downloadSlowly(sheet, body, 60'000, 30);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            auto* amount = sheet.row("library")->findChild<QLabel*>("progressText");
            return amount && !amount->text().isEmpty();
        },
        10000));
    settle();
    // Taken once the progress text is showing, so the change from buttons to progress group is
    // already over and only movement during the transfer counts.
    const int geoTop = sheet.row("geo")->y();
    // Sets keep the distinct values seen: one position means that the row never moved, and more
    // than one text length means that the progress text did change width.
    QSet<int> tops, texts;
    while (catalog->phase("library").kind == PKind::downloading) {
        // The loop has to run the events itself, otherwise neither the transfer nor the rows would
        // advance. Each pass is limited to about 20 ms so that positions are sampled often.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (QWidget* geo = sheet.row("geo")) tops.insert(geo->y());
        if (auto* amount = sheet.row("library")->findChild<QLabel*>("progressText"))
            texts.insert(amount->text().size());
    }
    // Guards the next check: had the text kept its length throughout, rows that stay put would
    // prove little.
    EXPECT_GT(texts.size(), 1) << "the progress text changed as the download went";
    EXPECT_EQ(tops, QSet<int>{geoTop}) << "a row below moved during the download";
    // The served bytes are no database: the end is a failure, which rebuilds the rows all the same.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const PKind kind = catalog->phase("library").kind;
            return kind != PKind::downloading && kind != PKind::verifying;
        },
        20000));
    // Longer than usual, so that the rebuild after the failure and whatever follows it have run
    // before the scroll position is read.
    settle(200);
    EXPECT_EQ(bar->value(), scrolled);
}

TEST_F(ModulesSheetTest, AResearchIndexInstalledFromTheSheetServesTheNextSearch) {
    // The reader's path: no index anywhere, the catalog offers one, Download in the research row, and
    // the next question is answered with the meaning search on, in the same session.
    const QString kjv = resources.path() + "/kjv_core.sqlite";
    testsupport::buildDatabase(kjv, "kjv_core.sql");
    // Adds the research verses to the basic scripture fixture. This happens before the KJVStore
    // opens the file.
    testsupport::runSQL(kjv, testsupport::readFixture("research_kjv.sql"));
    const corpus::KJVStore scripture(kjv);
    const QString index = served.filePath("research.sqlite");
    // Only the first verse contains the word "light". The psalm verse can therefore not come from
    // a word match, which is what the last check relies on.
    semanticfixture::writeFixtureIndex(
        index, {{1001003, "Let there be light"}, {19023002, "The Lord is my shepherd"}});
    const QByteArray body = readAll(index);
    server.setReply("/modules.json",
                    replyOf(200, catalogJSON({entryJSON("research", body, server.url("/research.sqlite"))})));
    fetch();

    desk::StoreRegistry stores(false);
    // Declared after the registry and so destroyed before it; whatever is tied to this object ends
    // while the registry still exists.
    QObject context;
    // Has to be in place before the download, since it is what tells the registry about a newly
    // installed index.
    modules::followResearchIndexInstalls(*catalog, stores, &context);
    const QString question = "light";
    // The state before: no index, and a search that says so. Asking now also shows that an earlier
    // absent answer isn't kept once the index arrives.
    EXPECT_EQ(stores.semantic(), nullptr);
    EXPECT_EQ(stores.research(question, scripture, {}).semantic, desk::ResearchResults::Semantic::absent);

    ModulesSheet sheet(manager, *catalog, platform::Settings::standard());
    auto* download = sheet.row("research")->findChild<QPushButton*>("download");
    ASSERT_TRUE(download);
    EXPECT_EQ(download->text(), "Download (" + modules::ModuleCatalog::byteCount(body.size()) + ")");
    download->click();
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return catalog->phase("research").kind == PKind::installed; }, 20000));
    // The same registry now hands out an index, without having been created anew.
    ASSERT_NE(stores.semantic(), nullptr);
    // Getting ready takes place in the background after the store appears, so it is awaited
    // separately. If the time runs out, the store's own failure message is printed.
    ASSERT_TRUE(testsupport::waitUntil([&] { return stores.semantic()->isReady(); }, 30000))
        << stores.semantic()->failureMessage().value_or("").toStdString();
    const desk::ResearchResults answer = stores.research(question, scripture, {});
    EXPECT_EQ(answer.semantic, desk::ResearchResults::Semantic::on);
    QList<std::int64_t> ids;
    for (const corpus::Verse& v : answer.verses) ids.append(v.id);
    EXPECT_TRUE(ids.contains(19023002)) << "a verse only the meaning search finds";
}

TEST(ModulesSheetTexts, ProgressSaysSizesAndTimeLeft) {
    using P = ModuleCatalog::Phase;
    const auto mb = [](qint64 n) { return QLocale().formattedDataSize(n, 1, QLocale::DataSizeSIFormat); };
    // The arguments are the fraction, the bytes so far, the total and the seconds left. With
    // nothing received there is no text, and -1 seconds leaves out the time.
    EXPECT_EQ(ModuleCatalog::progressText(P::downloading(0)), QString());
    EXPECT_EQ(ModuleCatalog::progressText(P::downloading(0.2, 3'200'000, 16'100'000, -1)),
              mb(3'200'000) + " of " + mb(16'100'000));
    // Times are rounded up: 11.2 seconds read as 12, and 130 seconds, a little over two minutes,
    // as 3 minutes.
    EXPECT_EQ(ModuleCatalog::progressText(P::downloading(0.2, 3'200'000, 16'100'000, 11.2)),
              mb(3'200'000) + " of " + mb(16'100'000) + " · about 12 s left");
    EXPECT_EQ(ModuleCatalog::progressText(P::downloading(0.2, 3'200'000, 16'100'000, 130)),
              mb(3'200'000) + " of " + mb(16'100'000) + " · about 3 min left");
    // A total of 0 means that it is unknown, so only the amount received is shown.
    EXPECT_EQ(ModuleCatalog::progressText(P::downloading(0, 500'000, 0, -1)), mb(500'000));
}

TEST(ModulesSheetTexts, SummariesAndSizes) {
    // The arguments are the number of items offered and the number missing: 5 and 1 make 4
    // installed. With none missing the "available" part is dropped.
    EXPECT_EQ(modules::ModuleRowText::itemPackSummary(5, 1), "4 of 5 installed · 1 available");
    EXPECT_EQ(modules::ModuleRowText::itemPackSummary(5, 0), "5 of 5 installed");
    EXPECT_EQ(modules::ModuleRowText::itemPackSummary(0, 0), "0 of 0 installed");
    // Sizes use decimal units, so 1,500,000 bytes are 1.5 MB, written in the locale's way.
    EXPECT_EQ(modules::ModuleCatalog::byteCount(1'500'000),
              QLocale().formattedDataSize(1'500'000, 1, QLocale::DataSizeSIFormat));
}
