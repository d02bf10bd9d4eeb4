/*
 * Supplies the popovers' shared look: tints computed from a palette, labels that keep their tint
 * through changes of appearance, serif and monospaced variants of the interface font, and a
 * scrolling flow list. A list takes two steps: flowList hands back an empty flow for the caller to
 * fill, then fitFlowList fixes the height from the filled layout.
 */
#include "app/popovers/PopoverText.h"

#include "app/popovers/UIFont.h"
#include "desk/UITextScale.h"
#include "platform/AppearanceFollower.h"
#include "platform/Settings.h"

#include "app/popovers/FlowLayout.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QScrollArea>
#include <algorithm>

namespace app {

// The style's opacity multiplies both the caller's alpha and the colour's own: secondary with
// alpha 0.5 on an opaque colour gives 0.5 × 0.55 = 0.275.
QColor styleColor(const QPalette& palette, TextStyle style, double alpha) {
    QColor c = palette.color(style == TextStyle::accent ? QPalette::Highlight : QPalette::WindowText);
    switch (style) {
        case TextStyle::primary:
        case TextStyle::accent:
            break;
        case TextStyle::secondary:
            alpha *= 0.55;
            break;
        case TextStyle::tertiary:
            alpha *= 0.38;
            break;
        case TextStyle::quaternary:
            alpha *= 0.25;
            break;
    }
    c.setAlphaF(c.alphaF() * alpha);
    return c;
}

void followStyleColor(QWidget* widget, TextStyle style) {
    platform::AppearanceFollower::applyAndFollow(widget, [widget, style] {
        // Tinted from what the widget inherits: its own text colour is the one set last time.
        const QWidget* parent = widget->parentWidget();
        // Starting from the widget's own colour would compound the opacity at each change: 0.55,
        // then about 0.30, then about 0.17. A widget without a parent starts from the
        // application's palette.
        const QPalette inherited = parent ? parent->palette() : QApplication::palette();
        QPalette p = widget->palette();
        p.setColor(QPalette::WindowText, styleColor(inherited, style));
        widget->setPalette(p);
    });
}

QLabel* styledLabel(const QString& text, const QFont& font, TextStyle style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    followStyleColor(label, style);
    return label;
}

QFont serifFont(double designSize, QFont::Weight weight) {
    QFont font = uiFont(designSize, weight);
    // Only the family and its fallback hint are replaced, so the size and weight that uiFont chose
    // remain.
    font.setFamilies({QStringLiteral("serif")});
    font.setStyleHint(QFont::Serif);
    return font;
}

QFont monospacedFont(double designSize, QFont::Weight weight) {
    QFont font = uiFont(designSize, weight);
    font.setFamilies({QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    return font;
}

QScrollArea* flowList(FlowLayout*& flow, int spacing, const QString& objectName, QWidget* parent) {
    auto* content = new QWidget;
    flow = new FlowLayout(spacing, content);
    flow->setContentsMargins(0, 2, 0, 2);
    auto* list = new QScrollArea(parent);
    list->setObjectName(objectName);
    list->setFrameShape(QFrame::NoFrame);
    list->setWidgetResizable(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setWidget(content);
    return list;
}

void fitFlowList(QScrollArea* list, int width, int maxHeight) {
    // With maxHeight 240, a flow 180 tall gives a list of 180 without scrolling, and one 400 tall
    // gives 240 and scrolls. The content must have a layout, as flowList's does.
    list->setFixedHeight(std::min(maxHeight, list->widget()->layout()->heightForWidth(width)));
}

double interfaceFactor() { return desk::factor(desk::currentUITextScale(platform::Settings::standard())); }

}  // namespace app
