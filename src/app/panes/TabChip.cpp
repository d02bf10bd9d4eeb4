/*
 * Draws one tab as a chip with symbol, title and close button, and reports hover, close and drag
 * to its owner. The owner drives the appearance through setLook, which stores the look, updates
 * the button state and starts the hover fade; hoverLevel_ then feeds both the background and the
 * close button's opacity. Size hints, title cutting and painting all derive from the same scaled
 * base measures, so they must be changed together. The title's room ends at the close button, so
 * placeClose has to run whenever the size or scale changes.
 */
#include "app/panes/TabChip.h"

#include "DodozadAre/ChromeColors.h"
#include "app/panes/DragSource.h"
#include "app/popovers/UIFont.h"
#include "platform/SymbolIcon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>

namespace app {
namespace {

// The lengths ending in Base are multiplied by the look's scale where they are used; the corner
// radius and the fade time are not scaled.
constexpr double spacingBase = 5;
constexpr double insetXBase = 10;
constexpr double insetYBase = 6;
constexpr double iconBase = 12;
constexpr double titleBase = 14;
constexpr double closeGlyphBase = 9.5;
constexpr double closeSideBase = 15;
constexpr double cornerRadius = 6;
constexpr int hoverFadeMs = 120;

}  // namespace

TabCloseButton::TabCloseButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("tabCloseButton"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

void TabCloseButton::setGlyph(double glyphPoints, double side) {
    glyph_ = glyphPoints;
    side_ = side;
    setFixedSize(sizeHint());
    update();
}

void TabCloseButton::setOpacity(double opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
}

QSize TabCloseButton::sizeHint() const {
    // TabChip::sizeHint rounds the side the same way, so the space it reserves matches the button.
    // At scale 1.25, 15 becomes 18.75 and then 19.
    const int side = int(std::lround(side_));
    return {side, side};
}

void TabCloseButton::paintEvent(QPaintEvent*) {
    if (opacity_ <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    const double glyph = platform::SymbolIcon::sideFor(glyph_);
    const QRectF box((width() - glyph) / 2, (height() - glyph) / 2, glyph, glyph);
    platform::SymbolIcon::paint(painter, box, QStringLiteral("xmark"),
                                DodozadAre::chrome::tertiary(palette()), platform::SymbolIcon::Weight::bold);
}

TabChip::TabChip(const QUuid& tabID, QWidget* parent)
    : QAbstractButton(parent), tabID_(tabID), close_(new TabCloseButton(this)) {
    setObjectName(QStringLiteral("tabChip"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The checked state only mirrors look_.active: nextCheckState is empty, so a click does not
    // toggle it and the owner has to answer with a new look.
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    connect(close_, &QAbstractButton::clicked, this, &TabChip::closeClicked);
    hoverAnimation_ = new QVariantAnimation(this);
    hoverAnimation_->setDuration(hoverFadeMs);
    hoverAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        hoverLevel_ = value.toDouble();
        // An active chip keeps its close button fully opaque while the hover level fades
        // underneath.
        close_->setOpacity(look_.active ? 1.0 : hoverLevel_);
        update();
    });
    // Pushes the default look into the button's texts and the close button's size. It needs close_
    // and hoverAnimation_ to exist, so it stays last.
    setLook(look_);
}

void TabChip::setLook(const Look& look) {
    // Both comparisons need the old look, so they are made before look_ is overwritten.
    const bool hoverChanged = look.hovered != look_.hovered;
    // The active flag affects the size because titleFont uses a heavier weight for the active tab.
    // The symbol does not, since its box depends on the scale alone.
    const bool sizeChanged =
        look.title != look_.title || look.scale != look_.scale || look.active != look_.active;
    look_ = look;
    setChecked(look_.active);
    setText(look_.title);
    setAccessibleName(look_.title + QStringLiteral(" tab"));
    setToolTip(look_.title);  // the whole title, when a crowded strip cuts it
    close_->setAccessibleName(QStringLiteral("Close ") + look_.title);
    close_->setGlyph(closeGlyphBase * look_.scale, closeSideBase * look_.scale);
    if (hoverChanged)
        animateHover();
    else
        close_->setOpacity(look_.active ? 1.0 : hoverLevel_);
    if (sizeChanged) {
        updateGeometry();
        // A new scale can move the button without any resize event, so it is placed here as well
        // as in resizeEvent.
        placeClose();
    }
    update();
}

void TabChip::animateHover() {
    const double target = look_.hovered ? 1.0 : 0.0;
    hoverAnimation_->stop();
    // A hidden chip jumps straight to its final level, so it does not appear in the middle of a
    // fade.
    if (!isVisible()) {
        hoverLevel_ = target;
        close_->setOpacity(look_.active ? 1.0 : hoverLevel_);
        return;
    }
    // Starting from the present level lets a fade turn round without a jump: a pointer leaving at
    // 0.4 fades from 0.4 to 0.
    hoverAnimation_->setStartValue(hoverLevel_);
    hoverAnimation_->setEndValue(target);
    hoverAnimation_->start();
}

QFont TabChip::titleFont() const {
    return uiFont(titleBase * look_.scale, look_.active ? QFont::Medium : QFont::Normal);
}

QSize TabChip::sizeHint() const {
    const double s = look_.scale;
    const QFontMetricsF metrics(titleFont());
    const double icon = platform::SymbolIcon::sideFor(iconBase * s);
    const double closeSide = std::lround(closeSideBase * s);
    // At scale 1 this is 20 for the insets, 10 for the two gaps and 15 for the close button, so 45
    // plus the icon and the title. Rounding up at the end keeps a fractional title width from
    // being cut.
    const double width = 2 * insetXBase * s + icon + spacingBase * s +
                         metrics.horizontalAdvance(look_.title) + spacingBase * s + closeSide;
    const double height = 2 * insetYBase * s + std::max({metrics.height(), icon, closeSide});
    return {int(std::ceil(width)), int(std::ceil(height))};
}

QString TabChip::leastTitle(const QString& title, bool active) {
    // The active tab is the one being read: its title stays whole (a very long note title aside).
    const qsizetype keep = active ? activeTitleChars : titleChars;
    // The margin of 2 avoids cutting a title just to save a character or two. An inactive title of
    // 12 characters stays whole, while one of 13 is cut to its first 10 plus "…". Trimming removes
    // a space left before the "…": "Notes for Sunday" becomes "Notes for…".
    if (title.size() <= keep + 2) return title;
    return title.left(keep).trimmed() + u'\u2026';
}

QSize TabChip::minimumSizeHint() const {
    const QSize whole = sizeHint();
    const QFontMetricsF metrics(titleFont());
    const double title = metrics.horizontalAdvance(look_.title);
    // For a short title the "…" can make the cut form wider than the whole, so the smaller width
    // is taken.
    const double least = std::min(title, metrics.horizontalAdvance(leastTitle(look_.title, look_.active)));
    // Only whole pixels of the saving are given up, so the minimum never falls below what the cut
    // title needs: a saving of 50.4 takes 50 off the width.
    return {whole.width() - int(std::floor(title - least)), whole.height()};
}

int TabChip::narrowestWidth() const {
    const QFontMetricsF metrics(titleFont());
    const double title = metrics.horizontalAdvance(look_.title);
    // An empty title gives 0 here and a single letter gives its own width, so in both cases the
    // chip's full width is returned.
    const double shortest = std::min(title, metrics.horizontalAdvance(look_.title.left(1) + u'\u2026'));
    return sizeHint().width() - int(std::floor(title - shortest));
}

QString TabChip::shownTitle() const {
    const double s = look_.scale;
    const double x = insetXBase * s + platform::SymbolIcon::sideFor(iconBase * s) + spacingBase * s;
    const double room = std::max(0.0, close_->x() - spacingBase * s - x);
    // The close button's x is rounded to a whole pixel, which can take up to half a pixel from the
    // title. The extra 0.5 keeps a title that has its full width from being cut for that.
    return QFontMetricsF(titleFont()).elidedText(look_.title, Qt::ElideRight, room + 0.5);
}

void TabChip::placeClose() {
    const double s = look_.scale;
    const QSize side = close_->sizeHint();
    close_->move(int(std::lround(width() - insetXBase * s - side.width())), (height() - side.height()) / 2);
}

void TabChip::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    placeClose();
}

void TabChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const double s = look_.scale;
    if (look_.active || hoverLevel_ > 0) {
        QColor fill =
            look_.active ? DodozadAre::chrome::quaternaryFill(pal) : DodozadAre::chrome::quinaryFill(pal);
        // The hover fill grows with the fade: at level 0.5 it has half its normal alpha.
        if (!look_.active) fill.setAlphaF(fill.alphaF() * hoverLevel_);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(path, fill);
    }
    const double icon = platform::SymbolIcon::sideFor(iconBase * s);
    double x = insetXBase * s;
    platform::SymbolIcon::paint(
        painter, QRectF(x, (height() - icon) / 2, icon, icon), look_.symbol,
        look_.active ? DodozadAre::chrome::accent(pal) : DodozadAre::chrome::secondary(pal));
    x += icon + spacingBase * s;
    painter.setFont(titleFont());
    painter.setPen(look_.active ? DodozadAre::chrome::primary(pal) : DodozadAre::chrome::secondary(pal));
    const double room = std::max(0.0, close_->x() - spacingBase * s - x);
    // Narrower than the whole title (a crowded strip): cut with "…", never by the chip's edge.
    const QString title = shownTitle();
    painter.drawText(QRectF(x, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft, title);
}

void TabChip::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    // The chip does not set look_.hovered itself; the highlight starts only when the owner passes
    // the new state back through setLook.
    emit hoverChanged(true);
}

void TabChip::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    emit hoverChanged(false);
}

void TabChip::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressAt_ = event->position().toPoint();
        pressed_ = true;
    }
    QAbstractButton::mousePressEvent(event);
}

void TabChip::mouseMoveEvent(QMouseEvent* event) {
    // pressed_ stays true after the release of a plain click, so the held-button test is what
    // keeps later moves from starting a drag.
    if (pressed_ && (event->buttons() & Qt::LeftButton) &&
        DragSource::isDragMove(pressAt_, event->position().toPoint())) {
        // A drag, not a click: the release must not select the tab.
        pressed_ = false;
        // QAbstractButton emits clicked on release only while it is down. With pressed_ already
        // cleared, one press reports at most one drag.
        setDown(false);
        emit dragStarted();
        return;
    }
    QAbstractButton::mouseMoveEvent(event);
}

}  // namespace app
