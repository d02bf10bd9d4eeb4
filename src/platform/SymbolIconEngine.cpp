/*
 * Answers an icon's paint, pixmap and size requests from a private QIcon that is filled on demand.
 * Such a request first goes through ensure or straight to add, which draws the missing looks and
 * records them in has_, and is then passed to the QIcon, whose own matching picks the pixmap. The
 * order matters: asked first, the QIcon would choose from an incomplete set.
 */
#include "platform/SymbolIconEngine.h"

#include <QPaintDevice>
#include <QPainter>

namespace platform {

SymbolIconEngine::SymbolIconEngine(const QString& name, double pointSize, const QColor& color,
                                   SymbolIcon::Weight weight)
    : name_(name), pointSize_(pointSize), color_(color), weight_(weight) {}

void SymbolIconEngine::add(int ratio, bool disabled) {
    // The ratio must be 1 or 2, since it indexes the array: add(2, true) uses has_[1][1].
    bool& has = has_[ratio - 1][disabled ? 1 : 0];
    if (has) return;
    has = true;
    QColor color = color_;
    // Scales the colour's own alpha, so a colour at 0.8 fades to 0.28.
    if (disabled) color.setAlphaF(color_.alphaF() * 0.35);
    drawn_.addPixmap(SymbolIcon::pixmap(name_, pointSize_, color, weight_, ratio),
                     disabled ? QIcon::Disabled : QIcon::Normal);
}

void SymbolIconEngine::ensure(const QSize& size, QIcon::Mode mode, qreal scale) {
    // The normal look answers every mode but the disabled one (the active and selected looks are
    // made from it), at the scale the request asks for or, past the 1× pixmap's size, the 2× one.
    const int side = SymbolIcon::sideFor(pointSize_);
    // With a side of 12, a 12×12 request at scale 1 needs only the 1× drawing; 13×12, or scale
    // 1.5, adds the 2× one.
    const bool large = scale > 1.0 || size.width() > side || size.height() > side;
    for (int ratio : {1, 2}) {
        if (ratio == 2 && !large) break;
        add(ratio, false);
        if (mode == QIcon::Disabled) add(ratio, true);
    }
}

void SymbolIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) {
    const QPaintDevice* device = painter->device();
    const qreal scale = device ? device->devicePixelRatio() : 1.0;
    // The rectangle is in device-independent pixels and ensure counts device pixels: 12 at scale 2
    // becomes 24.
    ensure(rect.size() * scale, mode, scale);
    // The rectangle is already the icon's own size: centring it changes nothing.
    drawn_.paint(painter, rect, Qt::AlignCenter, mode, state);
}

QPixmap SymbolIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    ensure(size, mode, 1.0);
    return drawn_.pixmap(size, 1.0, mode, state);
}

QPixmap SymbolIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) {
    ensure(size, mode, scale);
    if (!(scale > 1.0)) return drawn_.pixmap(size, 1.0, mode, state);
    // QIcon takes a device-independent size beside the ratio, so 24 device pixels at scale 2 are
    // asked for as 12.
    return drawn_.pixmap((QSizeF(size) / scale).toSize(), scale, mode, state);
}

QSize SymbolIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    ensure(size, mode, 1.0);
    return drawn_.actualSize(size, mode, state);
}

QList<QSize> SymbolIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) {
    // Draws all four looks, or the list would depend on which requests came before.
    for (int ratio : {1, 2})
        for (bool disabled : {false, true}) add(ratio, disabled);
    return drawn_.availableSizes(mode, state);
}

// The copy takes the drawn looks and their flags together, so the two still agree; the caller owns
// it.
QIconEngine* SymbolIconEngine::clone() const { return new SymbolIconEngine(*this); }

QString SymbolIconEngine::key() const { return QStringLiteral("SymbolIconEngine"); }

}  // namespace platform
