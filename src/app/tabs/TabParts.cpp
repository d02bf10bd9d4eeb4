/*
 * Creates and configures the small Qt widgets that tab bodies share and colours their text. Each
 * factory makes its widget a child of `parent`, which then owns it. The tone helper picks a colour
 * from a source palette and applies it through the plain colour helper.
 */
#include "app/tabs/TabParts.h"

#include "DodozadAre/ChromeColors.h"
#include "platform/AppearanceFollower.h"

#include <QFrame>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>

namespace app {

QScrollArea* verticalScrollArea(QWidget* parent, const QString& objectName) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    // This ties the page's width to the area. With the horizontal bar off, a page whose minimum
    // width is larger is cut off at the side.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

QFrame* horizontalDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain frame line is drawn in the foreground role, so this sets its colour.
    line->setForegroundRole(QPalette::Mid);
    return line;
}

void setTextColor(QWidget* widget, const QColor& color) {
    // Labels, buttons and text fields draw with different roles, hence the three entries.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

void setTextTone(QWidget* widget, TextTone tone, const QWidget* source) {
    // The source may be deleted before the widget; the widget then keeps its last colour.
    const QPointer<const QWidget> from = source;
    const auto apply = [widget, tone, from] {
        if (!from) return;
        const QPalette& palette = from->palette();
        setTextColor(widget, tone == TextTone::primary     ? DodozadAre::chrome::primary(palette)
                             : tone == TextTone::secondary ? DodozadAre::chrome::secondary(palette)
                             : tone == TextTone::tertiary  ? DodozadAre::chrome::tertiary(palette)
                                                           : DodozadAre::chrome::accent(palette));
    };
    platform::AppearanceFollower::applyAndFollow(widget, apply);
}

QToolButton* menuButton(QWidget* parent, const QString& objectName) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setLayoutDirection(Qt::RightToLeft);  // the chevron after the title
    // Removes the arrow the style would draw in addition to the button's own icon.
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    return button;
}

}  // namespace app
