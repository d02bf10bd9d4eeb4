#include "platform/AppearanceChoice.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// Restores the application's palette and dialog choice after each test.
struct AppearanceChoiceTest : ::testing::Test {
    QPalette original = QApplication::palette();
    bool nativeDialogsOff = QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs);
    QTemporaryDir folder;
    void TearDown() override {
        QApplication::setPalette(original);
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, nativeDialogsOff);
        QCoreApplication::processEvents();
    }
};

// The mean lightness (0 to 1) of what a widget draws.
double meanLightness(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    double sum = 0;
    qsizetype count = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2, ++count) sum += image.pixelColor(x, y).lightnessF();
    return count ? sum / double(count) : 0;
}

}  // namespace

// A save dialog opened in an explicit appearance draws in it: the desktop's own dialog would keep the
// desktop's colours (a light Save As over a dark window), so the dialogs are Qt's own then.
TEST_F(AppearanceChoiceTest, FileDialogsDrawInTheChosenAppearance) {
    struct Case {
        const char* choice;
        bool qtDialogs;
        double lightnessAtLeast, lightnessBelow;
    };
    const Case cases[] = {
        {"dark", true, 0.0, 0.35},
        {"light", true, 0.65, 1.01},
        {"system", false, 0.0, 1.01},  // the desktop's dialogs, in the desktop's colours
    };
    for (const Case& c : cases) {
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
        QApplication::setPalette(original);
        platform::Settings settings(folder.filePath(QStringLiteral("%1.json").arg(c.choice)));
        settings.setValue(QString::fromLatin1(platform::appearanceKey), QString::fromLatin1(c.choice));
        platform::AppearanceChoice choice(settings);
        EXPECT_EQ(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs), c.qtDialogs) << c.choice;

        QWidget window;
        window.resize(800, 600);
        window.show();
        QFileDialog dialog(&window, QStringLiteral("Save As"), folder.path(), QStringLiteral("PDF (*.pdf)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.open();
        QCoreApplication::processEvents();
        ASSERT_TRUE(dialog.isVisible()) << c.choice;
        const double lightness = meanLightness(dialog);
        EXPECT_GE(lightness, c.lightnessAtLeast) << c.choice;
        EXPECT_LT(lightness, c.lightnessBelow) << c.choice;
        dialog.reject();
    }
}

// Switching to System later gives the desktop its dialogs back.
TEST_F(AppearanceChoiceTest, SystemAgainGivesTheDesktopsDialogsBack) {
    platform::Settings settings(folder.filePath(QStringLiteral("settings.json")));
    settings.setValue(QString::fromLatin1(platform::appearanceKey), QStringLiteral("dark"));
    platform::AppearanceChoice choice(settings);
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
    settings.setValue(QString::fromLatin1(platform::appearanceKey), QStringLiteral("system"));
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
}
