#pragma once
#include "VaultKit/VaultIndex.h"

#include <QDateTime>
#include <QFrame>

#include <functional>
#include <optional>

class QLabel;
class QMenu;

namespace app {

// One note in a list of the notes browser: its title (semibold while it is the selected note),
// an optional two-line snippet, and a line with the relative date (when asked) and the path. The
// whole row is a plain button that selects its note; a right click shows the menu its list makes.
class NoteRowButton : public QFrame {
    Q_OBJECT
public:
    NoteRowButton(const VaultKit::NoteRow& note, const std::optional<QString>& snippet, bool showDate,
                  QWidget* parent = nullptr);

    const VaultKit::NoteRow& note() const { return note_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // The moment the relative date is measured from (the drawing time when unset).
    void setNow(const QDateTime& now);
    // Builds the context menu (none: no menu).
    std::function<QMenu*(QWidget* parent)> menuProvider;

    QLabel* titleLabel() const { return title_; }
    QLabel* snippetLabel() const { return snippet_; }
    QLabel* dateLabel() const { return date_; }
    QLabel* pathLabel() const { return path_; }

signals:
    void clicked(const VaultKit::NoteRow& note);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    VaultKit::NoteRow note_;
    bool selected_ = false;
    bool hovered_ = false;
    QLabel* title_;
    QLabel* snippet_ = nullptr;
    QLabel* date_ = nullptr;
    QLabel* path_;
};

}  // namespace app
