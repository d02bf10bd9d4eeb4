#include "DodozadAre/MarginButtons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace DodozadAre {

TopicTagButton::TopicTagButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void TopicTagButton::setStyle(const QFont& font, const QColor& color, Qt::Alignment alignment, bool wraps) {
    setFont(font);
    color_ = color;
    alignment_ = alignment;
    wraps_ = wraps;
    update();
}

QStringList TopicTagButton::fittedLines(const QString& text, const QFont& font, const QSizeF& box,
                                        bool wraps) {
    const QFontMetricsF metrics(font);
    const double width = std::max(0.0, box.width());
    const int maxLines = wraps ? std::max(1, int(box.height() / metrics.lineSpacing())) : 1;
    QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    // A leading mark ("▸") stays with the word it introduces.
    if (words.size() >= 2 && words.first().size() == 1 && !words.first().at(0).isLetterOrNumber()) {
        const QString mark = words.takeFirst();
        words.first().prepend(mark + u' ');
    }
    auto fits = [&](const QString& line) { return metrics.horizontalAdvance(line) <= width; };
    auto fit = [&](const QString& line) { return metrics.elidedText(line, Qt::ElideRight, width); };
    QStringList lines;
    qsizetype i = 0;
    while (i < words.size()) {
        if (lines.size() + 1 == maxLines) {
            // The last line the box holds takes the rest, ending in "…" when it does not fit.
            lines.append(fit(QStringList(words.mid(i)).join(u' ')));
            break;
        }
        QString line = words[i++];
        if (!fits(line)) {
            // A word wider than the box is broken with a hyphen where the box ends and goes on
            // below, so a long topic name ("UNCHARITABLENESS") is read whole rather than cut.
            // At least three letters go on below: "CONDEMNA-" / "TION", never "CONDEMNATIO-" / "N".
            qsizetype keep = std::max<qsizetype>(2, line.size() - 3);
            while (keep > 1 && !fits(line.left(keep) + u'-')) --keep;
            // A hyphen of the word's own ("SELF-CONDEMNATION") is the better place to break.
            const qsizetype own = line.left(keep + 1).lastIndexOf(u'-');
            if (own > 1 && fits(line.left(own + 1))) {
                lines.append(line.left(own + 1));
                words.insert(i, line.mid(own + 1));
                continue;
            }
            if (keep > 1) {
                lines.append(line.left(keep) + u'-');
                words.insert(i, line.mid(keep));
                continue;
            }
        }
        while (i < words.size() && fits(line + u' ' + words[i])) line += u' ' + words[i++];
        lines.append(fit(line));
    }
    if (lines.isEmpty()) lines.append(QString());
    return lines;
}

QStringList TopicTagButton::shownLines() const { return fittedLines(text(), font(), size(), wraps_); }

void TopicTagButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(isDown() ? color_.darker(130) : color_);
    const double step = QFontMetricsF(font()).lineSpacing();
    const QStringList lines = shownLines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRectF line(0, i * step, width(), step);
        painter.drawText(line, int((alignment_ & Qt::AlignHorizontal_Mask) | Qt::AlignTop), lines[i]);
    }
}

NoteDotButton::NoteDotButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void NoteDotButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(color_);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace DodozadAre
