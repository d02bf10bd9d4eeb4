/*
 * Draws one note as a clickable row of labels and turns mouse events into a clicked signal or a
 * context menu. The constructor builds the labels once; the snippet and date labels stay null when
 * they are not wanted. Selection and hover are two flags that the event handlers and setSelected()
 * change, each followed by update(), and paintEvent() turns them into a tinted background.
 */
#include "app/vault/NoteRowButton.h"

#include "app/vault/RelativeDate.h"
#include "app/vault/VaultViewStyle.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace app {

NoteRowButton::NoteRowButton(const VaultKit::NoteRow& note, const std::optional<QString>& snippet,
                             bool showDate, QWidget* parent)
    : QFrame(parent), note_(note) {
    setObjectName("noteRow");
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(note.title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 5, 8, 5);
    column->setSpacing(2);
    title_ = new QLabel(note.title, this);
    title_->setObjectName("noteRowTitle");
    title_->setFont(vaultstyle::font(12));
    column->addWidget(title_);
    // An empty snippet counts as none, so it leaves no blank line in the row.
    if (snippet && !snippet->isEmpty()) {
        snippet_ = new QLabel(*snippet, this);
        snippet_->setObjectName("noteRowSnippet");
        snippet_->setWordWrap(true);
        snippet_->setFont(vaultstyle::font(9.5));
        vaultstyle::setTextTone(snippet_, vaultstyle::Tone::secondary);
        // Two lines at most.
        snippet_->setMaximumHeight(QFontMetrics(snippet_->font()).lineSpacing() * 2 + 1);
        column->addWidget(snippet_);
    }
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    if (showDate) {
        date_ = new QLabel(this);
        date_->setObjectName("noteRowDate");
        date_->setFont(vaultstyle::font(9.5));
        vaultstyle::setTextTone(date_, vaultstyle::Tone::accent);
        line->addWidget(date_);
        // Must follow the creation of date_, since setNow() does nothing without it.
        setNow(QDateTime::currentDateTime());
    }
    path_ = new QLabel(note.relPath, this);
    path_->setObjectName("noteRowPath");
    path_->setFont(vaultstyle::font(9.5));
    vaultstyle::setTextTone(path_, vaultstyle::Tone::tertiary);
    path_->setMinimumWidth(0);
    // The label's own width is ignored, so a long path is cut off instead of widening the row.
    path_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(path_, 1);
    column->addLayout(line);
}

// The modification time is in seconds with a fraction, so 1.5 becomes 1500 milliseconds. Can be
// called again later to refresh the wording.
void NoteRowButton::setNow(const QDateTime& now) {
    if (!date_) return;
    const auto moment = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(note_.mtime * 1000.0));
    date_->setText(relativeDate(moment, now));
}

void NoteRowButton::setSelected(bool selected) {
    selected_ = selected;
    QFont font = title_->font();
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    title_->setFont(font);
    update();
}

// Fires on release and only inside the row, so dragging off it before letting go cancels the
// click.
void NoteRowButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(note_);
    QFrame::mouseReleaseEvent(event);
}

// Without a provider, or when it returns null, no menu appears. popup() returns at once, so the
// menu has to delete itself on closing.
void NoteRowButton::contextMenuEvent(QContextMenuEvent* event) {
    if (!menuProvider) return;
    QMenu* menu = menuProvider(this);
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void NoteRowButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QFrame::enterEvent(event);
}

void NoteRowButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QFrame::leaveEvent(event);
}

void NoteRowButton::paintEvent(QPaintEvent* event) {
    if (selected_ || hovered_) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = vaultstyle::accent(this);
        // Selection wins over hover: a selected row keeps the stronger tint under the pointer.
        fill.setAlphaF(selected_ ? 0.14 : 0.06);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 6, 6);
    }
    QFrame::paintEvent(event);
}

}  // namespace app
