/*
 * Draws a capsule-shaped button with a red dot and the time elapsed since a start moment. The time
 * is worked out from the clock whenever it is needed, and a one-second timer merely asks for a new
 * layout and repaint, so late ticks add no drift. sizeHint() and paintEvent() share the same font
 * and spacing and must be changed together.
 */
#include "app/shell/SessionChip.h"

#include "app/popovers/UIFont.h"
#include "desk/UITextScale.h"
#include "platform/Settings.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <cmath>

namespace app {

SessionChip::SessionChip(const QDateTime& startedAt, std::function<void()> onTap,
                         platform::Settings& settings, Clock clock, QWidget* parent)
    : QAbstractButton(parent), startedAt_(startedAt), settings_(settings), clock_(std::move(clock)) {
    setObjectName(QStringLiteral("sessionChip"));
    // An empty clock means real time; a supplied one decides what "now" is for the display.
    if (!clock_) clock_ = [] { return QDateTime::currentDateTime(); };
    setToolTip(QStringLiteral("A study session is running — click to end it"));
    setAccessibleName(QStringLiteral("End study session"));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
    tick_ = new QTimer(this);
    tick_->setInterval(1000);
    connect(tick_, &QTimer::timeout, this, [this] {
        // The text gains a character at 10:00 and again at 1:00:00, so the layout has to ask for
        // the size again.
        updateGeometry();
        update();
    });
    tick_->start();
    connect(&settings_, &platform::Settings::changed, this, [this](const QString& key) {
        // The font is derived afresh at each use, so a scale change only has to be reported to the
        // layout.
        if (key == QLatin1String(desk::uiTextScaleKey)) updateGeometry();
    });
}

QString SessionChip::elapsedText(double seconds) {
    // Fractions are dropped and negative times become zero: 3725.9 gives 1:02:05, 65 gives 1:05
    // and -3 gives 0:00.
    const std::int64_t s = std::max<std::int64_t>(0, std::int64_t(std::trunc(seconds)));
    if (s >= 3600)
        return QString::asprintf("%lld:%02lld:%02lld", (long long)(s / 3600), (long long)(s / 60 % 60),
                                 (long long)(s % 60));
    return QString::asprintf("%lld:%02lld", (long long)(s / 60), (long long)(s % 60));
}

QString SessionChip::elapsed() const { return elapsedText(startedAt_.msecsTo(clock_()) / 1000.0); }

void SessionChip::setStartedAt(const QDateTime& startedAt) {
    startedAt_ = startedAt;
    update();
}

double SessionChip::labelPoints() const { return 11 * desk::factor(desk::currentUITextScale(settings_)); }

QFont SessionChip::labelFont() const { return uiFont(labelPoints(), QFont::Medium); }

QSize SessionChip::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    // Room for the widest text of its length, so the width changes only when a digit is added.
    QString widest = elapsed();
    for (QChar& c : widest)
        if (c.isDigit()) c = u'0';
    // Left margin 8, dot 6, gap 5, the text, right margin 8. The first three add up to the 19 at
    // which paintEvent() starts the text.
    const double width = 8 + 6 + 5 + metrics.horizontalAdvance(widest) + 8;
    return {int(std::ceil(width)), int(std::ceil(metrics.height() + 6))};
}

void SessionChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // A corner radius of half the height makes the ends full semicircles.
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    QColor fill(Qt::red);
    fill.setAlphaF(0.12);
    painter.fillPath(capsule, fill);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Qt::red));
    painter.drawEllipse(QRectF(8, (height() - 6) / 2.0, 6, 6));
    painter.setFont(labelFont());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRectF(8 + 6 + 5, 0, width() - 19, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     elapsed());
}

}  // namespace app
