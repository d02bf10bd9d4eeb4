#include "app/tabs/ClampedLabel.h"

#include "app/sessions/SheetStyle.h"

#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>
#include <algorithm>

namespace app {

ClampedLabel::ClampedLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(parent), full_(text), maxLines_(std::max(1, maxLines)) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Its height is that of the lines it shows at the width it gets, which the layouts ask for only of a
    // wrapping label (QLabel keeps the policy's height-for-width flag equal to its word wrap); else a
    // long text gets one line's height and its lines are drawn past its top and bottom. The lines it
    // is given each fit the width, so the label's own wrapping never breaks them again.
    setWordWrap(maxLines_ > 1);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    refit();
}

QStringList ClampedLabel::linesAt(int width) const {
    if (maxLines_ == 1 || width <= 0)
        return {fontMetrics().elidedText(QString(full_).replace(u'\n', u' '), Qt::ElideRight,
                                         std::max(0, width))};
    QStringList lines = sessions::clampedLines(full_, font(), width, maxLines_);
    // A word wider than the column is cut too rather than drawn past its edge.
    for (QString& line : lines) line = fontMetrics().elidedText(line, Qt::ElideRight, width);
    return lines;
}

QSize ClampedLabel::sizeHint() const {
    int widest = 0;
    for (const QString& line : full_.split(u'\n'))
        widest = std::max(widest, fontMetrics().horizontalAdvance(line));
    const int width = widest + 1;
    return {width, heightForWidth(width)};
}

QSize ClampedLabel::minimumSizeHint() const {
    const int width = std::min(sizeHint().width(), fontMetrics().horizontalAdvance(QStringLiteral("Mmm…")));
    return {width, fontMetrics().height()};
}

int ClampedLabel::heightForWidth(int width) const {
    return int(linesAt(width).size()) * fontMetrics().lineSpacing();
}

void ClampedLabel::refit() {
    // Until a layout has placed it, the label shows its text at the width it asks for.
    const QString shown = linesAt(testAttribute(Qt::WA_Resized) ? width() : sizeHint().width()).join(u'\n');
    cut_ = shown != full_;
    if (text() != shown) setText(shown);
    setToolTip(cut_ ? full_ : QString());
}

void ClampedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    refit();
}

void ClampedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        refit();
        updateGeometry();
    }
}

}  // namespace app
