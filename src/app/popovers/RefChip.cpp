/*
 * Draws a verse as a clickable capsule and, on a click, hands its label and text to the shared
 * preview presenter. When a host popover is set, it is switched to stay open before the preview
 * appears, and the close action given to the presenter switches it back. The verse text is fetched
 * anew at each click, so the chip holds no copy of it.
 */
#include "app/popovers/RefChip.h"

#include "app/popovers/RefPreviewPresenter.h"
#include "corpus/VerseRef.h"
#include "platform/Popover.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace app {

RefChip::RefChip(std::int64_t verseID, const QString& label, const QFont& font, double factor,
                 FetchText fetchText, OnOpen onOpen, QWidget* parent)
    : QAbstractButton(parent),
      verseID_(verseID),
      factor_(factor),
      fetchText_(std::move(fetchText)),
      onOpen_(std::move(onOpen)) {
    setObjectName(QStringLiteral("refChip"));
    setText(label);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &RefChip::showPreview);
}

void RefChip::setHostPopover(platform::Popover* popover) { host_ = popover; }

void RefChip::showPreview() {
    // A chip without a fetcher and a fetcher that finds nothing both end as nullopt, which becomes
    // the not-found sentence below.
    std::optional<QString> text = fetchText_ ? fetchText_(verseID_) : std::nullopt;
    const std::int64_t id = verseID_;
    // Copied, like the identifier, so that the open action does not need the chip to be alive when
    // it runs.
    OnOpen open = onOpen_;
    std::function<void()> onClose;
    if (host_) {
        host_->setBehavior(platform::Popover::Behavior::applicationDefined);
        QPointer<platform::Popover> host = host_;
        // Captures a guarded pointer instead of the chip, since the host may be destroyed before
        // the preview closes.
        onClose = [host] {
            // After the click that closed the preview has been seen by every popover: that click
            // must not also close the host.
            if (host)
                QTimer::singleShot(0, host, [host] {
                    if (host) host->setBehavior(platform::Popover::Behavior::transient);
                });
        };
    }
    RefPreviewPresenter::show(
        label(), text.value_or(RefPreviewContent::notFoundText()), factor_,
        [open, id] {
            if (open) open(id);
        },
        std::move(onClose), this);
}

QSize RefChip::sizeHint() const {
    // The padding is the one paintEvent takes off again before drawing the text: a label 40 wide
    // and 14 high asks for 54 × 20.
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * horizontalPadding,
            metrics.height() + 2 * verticalPadding};
}

void RefChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor accent = palette().color(QPalette::Highlight);
    QColor fill = accent;
    fill.setAlphaF(0.1);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height makes both ends semicircles: a chip 20 high has bounds of 19 after the
    // half-pixel inset, hence a radius of 9.5.
    const double radius = bounds.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(bounds, radius, radius);
    painter.setPen(accent);
    painter.setFont(font());
    painter.drawText(
        rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding),
        Qt::AlignCenter, text());
}

}  // namespace app
