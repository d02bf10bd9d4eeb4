#include "platform/AppearanceChoice.h"

#include "platform/DarkPalette.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>

namespace platform {

QString rawValue(AppearanceMode mode) {
    switch (mode) {
        case AppearanceMode::light:
            return QStringLiteral("light");
        case AppearanceMode::dark:
            return QStringLiteral("dark");
        case AppearanceMode::system:
            break;
    }
    return QStringLiteral("system");
}

AppearanceMode appearanceModeFromRaw(const QString& raw) {
    if (raw == QLatin1String("light")) return AppearanceMode::light;
    if (raw == QLatin1String("dark")) return AppearanceMode::dark;
    return AppearanceMode::system;
}

QString label(AppearanceMode mode) {
    switch (mode) {
        case AppearanceMode::light:
            return QStringLiteral("Light");
        case AppearanceMode::dark:
            return QStringLiteral("Dark");
        case AppearanceMode::system:
            break;
    }
    return QStringLiteral("System");
}

QPalette lightPalette() {
    if (QStyle* style = QApplication::style()) {
        QPalette standard = style->standardPalette();
        if (standard.color(QPalette::Window).lightnessF() >= 0.5) {
            // The secondary text of the views: the style's faint placeholder reads at under 4.5:1.
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                standard.setColor(group, QPalette::PlaceholderText, QColor("#666666"));
            return standard;
        }
    }
    // Light surfaces under near-black text, the dark palette's roles mirrored.
    QPalette palette(QColor("#efefef"), QColor("#efefef"));
    palette.setColor(QPalette::WindowText, QColor("#1a1a1a"));
    palette.setColor(QPalette::Text, QColor("#1a1a1a"));
    palette.setColor(QPalette::ButtonText, QColor("#1a1a1a"));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor("#f5f5f5"));
    palette.setColor(QPalette::ToolTipBase, QColor("#ffffdc"));
    palette.setColor(QPalette::ToolTipText, QColor("#1a1a1a"));
    palette.setColor(QPalette::PlaceholderText, QColor("#6b6b6b"));
    palette.setColor(QPalette::Highlight, QColor("#308cc6"));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor("#0b57a4"));
    return palette;
}

AppearanceChoice::AppearanceChoice(Settings& settings, Tint tint, QObject* parent)
    : QObject(parent), settings_(settings), tint_(std::move(tint)) {
    connect(&settings_, &Settings::changed, this, [this](const QString& key) {
        if (key == QLatin1String(appearanceKey)) apply();
    });
    if (tint_ && qApp) qApp->installEventFilter(this);
    apply();
    applyTint();
}

bool AppearanceChoice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) applyTint();
    return QObject::eventFilter(watched, event);
}

void AppearanceChoice::applyTint() {
    if (!tint_) return;
    QPalette tinted = QApplication::palette();
    tint_(tinted);
    // A palette already tinted is set no more, so the change this makes ends here.
    if (tinted != QApplication::palette()) QApplication::setPalette(tinted);
}

void AppearanceChoice::apply() {
    const AppearanceMode mode =
        appearanceModeFromRaw(settings_.stringValue(QString::fromLatin1(appearanceKey)));
    // The desktop's palette is left alone until the reader has chosen otherwise once.
    if (applied_ ? mode == mode_ : mode == AppearanceMode::system) {
        mode_ = mode;
        applied_ = true;
        return;
    }
    mode_ = mode;
    applied_ = true;
    // A desktop's own file dialog draws in the desktop's colours, whatever the reader chose here: with
    // an explicit choice the dialogs are Qt's own, which take the application's palette.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, mode != AppearanceMode::system);
    switch (mode) {
        case AppearanceMode::light:
            QApplication::setPalette(lightPalette());
            break;
        case AppearanceMode::dark:
            QApplication::setPalette(darkPalette());
            break;
        case AppearanceMode::system:
            // A palette that sets no role gives the platform's back, and with it its later changes.
            QApplication::setPalette(QPalette());
            break;
    }
}

}  // namespace platform
