// The quick-open palette and the passage picker on the real databases under Xvfb, with a small
// sample vault: the palette showing "faith", the picker at Romans 8.
#include "VaultKit/VaultModel.h"
#include "app/shell/ContentView.h"
#include "app/shell/PassageNavButton.h"
#include "app/shell/PassagePicker.h"
#include "app/shell/QuickOpenView.h"
#include "app/shell/TovramereStudyApp.h"
#include "desk/LayoutController.h"
#include "platform/AppNotifications.h"
#include "platform/LaunchFlags.h"
#include "platform/Popover.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <iostream>

namespace {

// Drives one study application through two screens in turn and keeps a picture of each as an
// artifact. The notes are on disk before the vault is opened, and the palette is used only once
// the scan has ended, so the number of matching notes is fixed. Each screen is first checked
// through its results or state and then saved as an image. The application lives in an inner
// scope, between setting the resource folder override and clearing it.
void writeNote(const QString& path, const QString& text) {
    // Opening a file for writing does not create its folders, so Studies and Journal have to be
    // made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

TEST(QuickOpenScreens, PaletteAndPicker) {
    TOVRAMERE_REQUIRE_RESOURCE(testsupport::resourcesDir() + "/strongs.sqlite");
    testsupport::TempHome home;
    QTemporaryDir vault;
    writeNote(vault.path() + "/Faith and Works.md", "# Faith and Works\n\nJames 2:17 beside Rom 3:28.\n");
    writeNote(vault.path() + "/Studies/Hebrews 11.md",
              "# Hebrews 11\n\nNow faith is the substance of things hoped for.\n");
    writeNote(vault.path() + "/Journal/Shield of faith.md", "# Shield of faith\n\nEph 6:16.\n");
    platform::Resources::setFolderOverride(testsupport::resourcesDir());
    {
        app::TovramereStudyApp study(platform::LaunchFlags({"tovramere-study"}));
        ASSERT_TRUE(study.vault());
        study.vault()->openVault(vault.path());
        // Both conditions count: an idle model that has no index yet must not pass for a finished
        // scan.
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return study.vault()->index() && !study.vault()->isScanning(); }));
        app::ContentView* window = study.openWindow();
        window->resize(1200, 800);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

        platform::AppNotifications::shared().post("quickOpenRequested");
        auto* palette = qobject_cast<app::QuickOpenView*>(window->sheet(app::ContentView::Sheet::quickOpen));
        ASSERT_TRUE(palette);
        QTest::keyClicks(palette->field(), "faith");
        QTest::qWait(300);
        // Two of the notes carry "faith" in their titles and "Hebrews 11" only in its text, so a
        // count of 3 needs matches in the body too.
        int notes = 0;
        for (const auto& row : palette->results()) notes += row.kind == desk::QuickOpenResult::Kind::note;
        EXPECT_EQ(notes, 3);
        const QString palettePath = testsupport::artifactsDir() + "/quick-open.png";
        ASSERT_TRUE(palette->grab().toImage().save(palettePath));
        std::cout << "screenshot " << palettePath.toStdString() << '\n';
        QTest::keyClick(palette->field(), Qt::Key_Escape);

        study.controller()->navigator().navigate(45, 8, 1, true);
        auto* button = window->findChild<app::PassageNavButton*>("passageNavButton");
        ASSERT_TRUE(button);
        button->click();
        QTest::qWait(300);
        ASSERT_TRUE(button->picker());
        // Book 45 is Romans and its chapter 8 has 39 verses, so the count shows that the picker
        // opened at the reader's place.
        EXPECT_EQ(button->picker()->state().verseCount, 39);
        // The picker is a window of its own: the screen shows it over the study window.
        ASSERT_TRUE(window->findChild<platform::Popover*>("passagePickerPopover"));
        // The united rectangle holds both frames, so a picker reaching past the window's edge is
        // not cut off.
        const QRect area = window->frameGeometry().united(
            window->findChild<platform::Popover*>("passagePickerPopover")->frameGeometry());
        const QImage shot =
            window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        const QString pickerPath = testsupport::artifactsDir() + "/passage-picker.png";
        ASSERT_TRUE(shot.save(pickerPath));
        std::cout << "screenshot " << pickerPath.toStdString() << '\n';
        button->closePicker();
    }
    // The override is static state that would outlast this test.
    platform::Resources::setFolderOverride({});
}

}  // namespace
