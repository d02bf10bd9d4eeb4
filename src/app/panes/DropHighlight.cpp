/*
 * Paints a translucent rounded rectangle whose opacity is driven by one animation. showZone and
 * fadeOut flip on_ and restart the animation from the opacity reached so far, so turning back
 * halfway does not jump. Each animated value is stored and repaints the widget, and the end of a
 * fade-out hides it.
 */
#include "app/panes/DropHighlight.h"

#include "DodozadAre/ChromeColors.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace app {

DropHighlight::DropHighlight(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dropHighlight"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(fadeMs);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        opacity_ = value.toDouble();
        update();
    });
    // A fade-in ends here too; on_ is then true and keeps the widget shown.
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        if (!on_) hide();
    });
    hide();
}

void DropHighlight::showZone(const QRect& zoneRect) {
    // The rectangle follows every call, but a fade starts only from the off state. A zone of 200
    // by 100 gives 190 by 90.
    setGeometry(zoneRect.adjusted(inset, inset, -inset, -inset));
    raise();
    show();
    if (!on_) {
        on_ = true;
        animateTo(1);
    }
}

void DropHighlight::fadeOut() {
    if (!on_) return;
    on_ = false;
    animateTo(0);
}

void DropHighlight::animateTo(double opacity) {
    animation_->stop();
    animation_->setStartValue(opacity_);
    animation_->setEndValue(opacity);
    animation_->start();
}

void DropHighlight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    QPainterPath path;
    const double half = 0.75;  // half the 1.5-wide outline, kept inside the rectangle
    path.addRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), cornerRadius, cornerRadius);
    painter.fillPath(path, DodozadAre::chrome::accent(palette(), 0.13));
    painter.setPen(QPen(DodozadAre::chrome::accent(palette(), 0.5), 1.5));
    painter.drawPath(path);
}

}  // namespace app
