// The data modules sheet over the 1440 × 900 window under Xvfb, with a catalog packed by
// scripts/pack_modules from the built databases and served on loopback: one module stalled halfway
// through its download, one freshly installed, and the commentary's packs open.
#include "app/modules/ModulesSheet.h"
#include "app/shell/ContentView.h"
#include "app/shell/TovramereStudyApp.h"
#include "desk/ModuleManager.h"
#include "desk/UITextScale.h"
#include "modules/ModuleCatalog.h"
#include "platform/LaunchFlags.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <iostream>

namespace {

using modules::ModuleCatalog;

// Both tests run the real app on a temporary home, open the modules sheet, wait for the catalog
// fetch to finish, check the sheet's widgets and save a picture. The first packs real modules,
// serves them from a local server and downloads two at different speeds, so that one is installed
// while the other is still under way. The second sets no catalog and measures the texts at two
// scales. In both, the settings and the resources folder must be in place before the app is built,
// and the app is destroyed in an inner block before the folder override is cleared.
TEST(ModulesSheetScreens, StalledInstalledAndOpenPacks) {
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/commentary.sqlite");
    testsupport::TempHome home;
    platform::Resources::setFolderOverride(testsupport::resourcesDir());
    testsupport::LoopbackHttpServer server;
    // The server must be listening before the packer runs, because its address is passed on as the
    // base URL.
    ASSERT_TRUE(server.isListening());
    QTemporaryDir packed;
    const QString out = packed.filePath("modules");
    QProcess pack;
    pack.start("/usr/bin/python3", {QStringLiteral(TOVRAMERE_SOURCE_DIR) + "/scripts/pack_modules", "--quiet",
                                    "--version", "2026.12", "--base-url", server.url("/").toString(),
                                    "--resources", testsupport::resourcesDir(), out});
    // Packing gets three minutes. This is also false if the process never started; a script that
    // ran but failed is caught by the exit code below, with its error output in the message.
    ASSERT_TRUE(pack.waitForFinished(180000));
    ASSERT_EQ(pack.exitCode(), 0) << pack.readAllStandardError().toStdString();
    server.serveFolder(out);
    // Strong's comes in slowly, a twentieth a second: the picture is taken halfway.
    QFile strongs(out + "/strongs.sqlite");
    ASSERT_TRUE(strongs.open(QIODevice::ReadOnly));
    testsupport::LoopbackHttpServer::Reply half;
    half.body = strongs.readAll();
    // With a file of 10,000,000 bytes this gives chunks of 500,000, one a second, so the download
    // takes about 20 seconds.
    half.chunkSize = int(half.body.size() / 20);
    half.chunkDelayMs = 1000;
    // Only this path is slowed; the catalog and the other modules still come from the served
    // folder at full speed.
    server.setReply("/strongs.sqlite", half);
    platform::Settings::standard().setValue(ModuleCatalog::catalogURLKey,
                                            server.url("/modules.json").toString());
    {
        app::TovramereStudyApp study(platform::LaunchFlags({"tovramere-study"}));
        app::ContentView* window = study.openWindow();
        window->resize(1440, 900);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        auto* catalog = window->findChild<ModuleCatalog*>("moduleCatalog");
        auto* manager = window->findChild<desk::ModuleManager*>("moduleManager");
        ASSERT_TRUE(catalog && manager);
        // Ten minutes, far beyond the paced download, so the timeout can't end it before the
        // picture is taken.
        catalog->setTransferTimeout(600000);
        // The spy has to exist before the refresh starts, or a fetch that finishes quickly would
        // go uncounted and the wait below would run out.
        QSignalSpy fetched(catalog, &ModuleCatalog::fetchFinished);
        window->refreshModules();
        window->showSheet(app::ContentView::Sheet::modules);
        auto* sheet = qobject_cast<app::ModulesSheet*>(window->sheet(app::ContentView::Sheet::modules));
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(testsupport::waitUntil([&] { return fetched.count() > 0; }, 30000));
        // A finished fetch may still have failed, so the outcome is checked separately from the
        // signal.
        ASSERT_EQ(catalog->fetchState().kind, ModuleCatalog::FetchState::Kind::loaded);
        // The research index is packed when the build made one.
        const int packedModules = QFile::exists(testsupport::resourcesDir() + "/research.sqlite") ? 6 : 5;
        EXPECT_EQ(sheet->findChild<QLabel*>("catalogText")->text(),
                  QString("Catalog: %1 modules available").arg(packedModules));

        // The entries are looked up by id, and value() gives a default entry for an unknown one,
        // so this must follow the loaded catalog. Both downloads are started before either is
        // waited for.
        catalog->download(catalog->entries().value("geo"), manager);
        catalog->download(catalog->entries().value("strongs"), manager);
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return catalog->phase("geo").kind == ModuleCatalog::Phase::Kind::installed; }, 60000))
            << catalog->phase("geo").text.toStdString();
        // About nine of the twenty chunks have arrived by then. Some eleven seconds remain,
        // against half a second of fixed waits below, so the progress bar is still there for the
        // picture.
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return catalog->phase("strongs").fraction >= 0.45; }, 60000));
        // The wait after the click gives the opened pack rows time to be built and laid out before
        // they are looked up.
        sheet->row("commentary")->findChild<QToolButton*>("itemsToggle")->click();
        QTest::qWait(300);
        EXPECT_TRUE(sheet->row("geo")->findChild<QLabel*>("installedBadge"));
        EXPECT_TRUE(sheet->row("strongs")->findChild<QProgressBar*>("progress"));
        EXPECT_TRUE(sheet->row("commentary")->findChild<QWidget*>("itemRow.tdavid"));

        // The sheet hangs from the top of the window, as a window-modal sheet does.
        sheet->resize(app::ModulesSheet::sheetWidth, 820);
        QTest::qWait(200);
        // grab() draws a widget with its children but not a separate window, so the sheet is
        // grabbed on its own and painted over the window's picture.
        QImage shot = window->grab().toImage();
        {
            // The block ends the painter before the image is saved. The window is dimmed by
            // 40/255, about 16% black, and the sheet is centred: in 1440 pixels, a sheet 640 wide
            // would start at x = 400.
            QPainter painter(&shot);
            painter.fillRect(shot.rect(), QColor(0, 0, 0, 40));
            painter.drawImage(QPoint((shot.width() - sheet->width()) / 2, 0), sheet->grab().toImage());
        }
        const QString path = testsupport::artifactsDir() + "/modules-sheet.png";
        ASSERT_TRUE(shot.save(path));
        std::cout << "screenshot " << path.toStdString() << '\n';
        // Stops the unfinished download while the app and the server both still exist.
        catalog->cancel("strongs");
    }
    platform::Resources::setFolderOverride({});
}

// No catalog set, at the smallest and the largest interface text: every text whole, the buttons in view.
TEST(ModulesSheetScreens, NoCatalogAtEveryTextSize) {
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/commentary.sqlite");
    for (const desk::UITextScale scale : {desk::UITextScale::standard, desk::UITextScale::extraLarge}) {
        // A new home for each scale, so no setting of the first pass reaches the second.
        testsupport::TempHome home;
        platform::Resources::setFolderOverride(testsupport::resourcesDir());
        platform::Settings::standard().setValue(desk::uiTextScaleKey, desk::rawValue(scale));
        {
            app::TovramereStudyApp study(platform::LaunchFlags({"tovramere-study"}));
            app::ContentView* window = study.openWindow();
            window->resize(1280, 800);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            auto* catalog = window->findChild<ModuleCatalog*>("moduleCatalog");
            ASSERT_TRUE(catalog);
            QSignalSpy fetched(catalog, &ModuleCatalog::fetchFinished);
            window->refreshModules();
            window->showSheet(app::ContentView::Sheet::modules);
            auto* sheet = qobject_cast<app::ModulesSheet*>(window->sheet(app::ContentView::Sheet::modules));
            ASSERT_TRUE(sheet);
            // The signal is expected even with no catalog set, so the sheet's text is read only
            // after the attempt is over.
            ASSERT_TRUE(testsupport::waitUntil([&] { return fetched.count() > 0; }, 10000));
            QTest::qWait(200);
            auto* status = sheet->findChild<QLabel*>("catalogText");
            ASSERT_TRUE(status);
            EXPECT_TRUE(status->text().startsWith("No module catalog is set."))
                << status->text().toStdString();
            // The button must not exist at all; a hidden one would fail here too.
            EXPECT_FALSE(sheet->findChild<QPushButton*>("retry"));
            // Wrapped, not cut: the status label is as tall as its text needs at its width.
            EXPECT_GE(status->height(), status->heightForWidth(status->width()));
            for (QLabel* label : sheet->findChildren<QLabel*>()) {
                // Wrapping labels are left out because they may be narrower than their whole text.
                // One pixel is allowed for rounding: a text 120 wide passes in a label of 119 but
                // not of 118.
                if (label->isVisible() && !label->wordWrap() && !label->text().isEmpty()) {
                    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width() + 1)
                        << label->objectName().toStdString() << ": " << label->text().toStdString();
                }
            }
            // The scale is part of the name, so the two passes leave two pictures.
            const QString path =
                testsupport::artifactsDir() + "/modules-sheet-no-catalog-" + desk::rawValue(scale) + ".png";
            ASSERT_TRUE(sheet->grab().save(path));
            std::cout << "screenshot " << path.toStdString() << '\n';
        }
        platform::Resources::setFolderOverride({});
    }
}

}  // namespace
