#pragma once
#include <QDateTime>
#include <QFont>
#include <QRect>
#include <QStyledItemDelegate>

#include <optional>

namespace app {

// Draws one note of a note list (NoteListModel): its title (semibold while it is the selected
// note), an optional snippet of at most two lines, and a line with the relative date (when the list
// shows dates) and the path; a selected row has an accent tint, a row under the pointer or the
// keyboard's current row a fainter one. Only the rows on screen are ever drawn or measured.
class NoteRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Inside a row: margins around its lines, the gap between lines and between two rows.
    static constexpr int marginX = 8 + 6, marginY = 5, lineGap = 2, rowGap = 2, dateGap = 8;

    explicit NoteRowDelegate(QObject* parent = nullptr);

    // Takes the interface text scale as it is now.
    void refreshFonts();
    void setShowsDate(bool shows) { showsDate_ = shows; }
    bool showsDate() const { return showsDate_; }
    // The moment relative dates are measured from (the drawing time when unset).
    void setNow(const std::optional<QDateTime>& now) { now_ = now; }

    // Where each text of a row goes and what it says: what paint draws.
    struct Layout {
        QRect fill;  // the tinted rounded box
        QString title;
        QFont titleFont;
        QRect titleRect;
        QString snippet;  // empty: no snippet line
        QRect snippetRect;
        QString date;  // empty: no date
        QRect dateRect;
        QString path;  // elided to the room left
        QRect pathRect;
        QFont smallFont;
        bool selected = false;
    };
    Layout layout(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int snippetHeight(const QString& snippet, int width) const;

    QFont titleFont_;
    QFont smallFont_;
    bool showsDate_ = true;
    std::optional<QDateTime> now_;
};

}  // namespace app
