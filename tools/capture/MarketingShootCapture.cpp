// The operations every scene shares: photographing the window and its popovers, sizing the window,
// resetting the desk and the sample vault.
#include "DodozadAre/RailTextView.h"
#include "DodozadAre/Tokens.h"
#include "VaultKit/VaultModel.h"
#include "desk/LayoutController.h"
#include "platform/AppPaths.h"
#include "platform/DarkPalette.h"
#include "platform/Popover.h"
#include "platform/SaveFile.h"
#include "tools/capture/MarketingShoot.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QStyle>
#include <exception>

namespace app {

namespace {

QByteArray pngOf(const QPixmap& pixmap) {
    QByteArray data;
    if (pixmap.isNull()) return data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!pixmap.save(&buffer, "PNG")) data.clear();
    return data;
}

// Written in place with no folder created: a missing or unwritable folder is a failed write.
bool writeImage(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(data) == data.size();
}

}  // namespace

void MarketingShoot::setAppearance(Appearance appearance) {
    if (appearance == Appearance::dark) {
        QApplication::setPalette(platform::darkPalette());
        return;
    }
    // The palette the application started with, unless that was dark already.
    QApplication::setPalette(DodozadAre::Tokens::appearanceOf(lightPalette_) == DodozadAre::Appearance::light
                                 ? lightPalette_
                                 : QApplication::style()->standardPalette());
}

void MarketingShoot::captureWindow(QWidget* window, const QString& folder, const QString& name) {
    if (!window || folder.isEmpty()) return;
    const QByteArray png = pngOf(window->grab());
    if (png.isEmpty()) return;
    const QString path = QDir(folder).absoluteFilePath(name + QStringLiteral(".png"));
    writeImage(path, png);
    // Announces the attempt, whether or not the file could be written.
    announce(QStringLiteral("SHOT ") + path);
}

ShootTask MarketingShoot::captureAppearances(QWidget* window, QString folder, QString scene) {
    setAppearance(Appearance::dark);
    co_await sequencer_.wait(1.2);
    captureWindow(window, folder, QStringLiteral("mkt-") + scene + QStringLiteral("-dark"));
    setAppearance(Appearance::light);
    co_await sequencer_.wait(1.2);
    captureWindow(window, folder, QStringLiteral("mkt-") + scene + QStringLiteral("-light"));
    setAppearance(Appearance::dark);
    co_await sequencer_.wait(0.8);
}

void MarketingShoot::captureWithPopovers(QWidget* window, const QString& folder, const QString& scene) {
    const QString stem = QStringLiteral("mkt-") + scene;
    captureWindow(window, folder, stem + QStringLiteral("-dark"));
    if (!window || folder.isEmpty()) return;
    QList<platform::Popover*> collected;
    for (platform::Popover* popover : popovers_.visiblePopovers())
        if (popover != window && popover->width() > 60) collected.append(popover);
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    for (int i = 0; i < collected.size(); ++i) {
        // A popover without content keeps its index: the numbering shows the gap.
        QWidget* content = collected[i]->contentWidget();
        if (!content) continue;
        // On the page colour of the appearance in force, so the image stands on its own.
        QPalette palette = content->palette();
        palette.setColor(QPalette::Window, DodozadAre::Tokens::paper().resolve());
        content->setPalette(palette);
        content->setAutoFillBackground(true);
        const QByteArray png = pngOf(content->grab());
        if (png.isEmpty()) continue;
        const QString name = stem + QStringLiteral("-pop") + QString::number(i);
        writeImage(QDir(folder).absoluteFilePath(name + QStringLiteral(".png")), png);
        const QPoint topLeft = content->mapToGlobal(QPoint(0, 0));
        writeFile(folder, name + QStringLiteral(".txt"),
                  offsetText(topLeft.x() - origin.x(), topLeft.y() - origin.y()).toUtf8());
    }
}

ShootTask MarketingShoot::sizeWindow(QWidget* window, double contentHeight) {
    if (window) window->setGeometry(windowFrame(contentHeight));
    co_await sequencer_.wait(1.2);
}

ShootTask MarketingShoot::resetDesk(desk::LayoutController* controller) {
    inlineReset(*controller);
    co_await sequencer_.wait(1.2);
}

ShootTask MarketingShoot::prepareSampleVault(VaultKit::VaultModel* vault) {
    const QString temporary = platform::AppPaths::temporaryFolder();
    if (vault && !temporary.isEmpty()) {
        const QString vaultFolder = temporary + u'/' + QString::fromLatin1(sampleVaultName);
        const QString notes =
            vault->notesFolder().isEmpty() ? vaultFolder : vaultFolder + u'/' + vault->notesFolder();
        QDir().mkpath(notes);
        try {
            platform::SaveFile::write(notes + u'/' + QString::fromLatin1(sampleNoteName),
                                      sampleNote().toUtf8());
        } catch (const std::exception&) {
            // A failed write leaves the vault as it was; the scene photographs what there is.
        }
        // Opening remembers nothing: the reader's own vault comes back at the next launch.
        if (runFor(flags_)) vault->openVault(vaultFolder);
    }
    co_await sequencer_.wait(1.5);
}

QWidget* MarketingShoot::findReadingTextView(QWidget* root) {
    if (!root) return nullptr;
    if (qobject_cast<DodozadAre::RailTextView*>(root) && root->isVisible()) return root;
    for (QObject* child : root->children())
        if (auto* widget = qobject_cast<QWidget*>(child))
            if (QWidget* found = findReadingTextView(widget)) return found;
    return nullptr;
}

}  // namespace app
