#pragma once
#include "VaultKit/VaultIndex.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QToolButton;
class QPushButton;

namespace desk {
class LayoutController;
}
namespace VaultKit {
class VaultModel;
}

namespace app {

class MarkdownPreview;

// The selected note beside the browser's list: a header with its title and path and the buttons
// "Open", rename, copy link and (while there is a last opened note) append link, over the note
// rendered for reading.
class NotePreview : public QWidget {
    Q_OBJECT
public:
    NotePreview(desk::LayoutController* controller, VaultKit::VaultModel* vault, QUuid paneID,
                std::function<void(const VaultKit::NoteRow&)> onRename, QWidget* parent = nullptr);

    void setNote(const VaultKit::NoteRow& note, const QString& text);
    const std::optional<VaultKit::NoteRow>& note() const { return note_; }
    MarkdownPreview* preview() const { return preview_; }
    // The header's icon and text buttons, in order.
    QList<QAbstractButton*> headerButtons() const;

private:
    void updateAppendButton();

    desk::LayoutController* controller_;
    VaultKit::VaultModel* vault_;
    QUuid paneID_;
    std::function<void(const VaultKit::NoteRow&)> onRename_;
    QString text_;
    std::optional<VaultKit::NoteRow> note_;
    QLabel* title_;
    QLabel* path_;
    QPushButton* open_;
    QToolButton* rename_;
    QToolButton* link_;
    QToolButton* append_;
    MarkdownPreview* preview_;
};

}  // namespace app
