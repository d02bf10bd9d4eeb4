#pragma once
#include "VaultKit/VaultIndex.h"

#include <QListView>

#include <functional>

class QMenu;

namespace desk {
class NoteListModel;
}

namespace app {

class NoteRowDelegate;

// A list of notes of the notes browser, drawn row by row as it scrolls (however many notes the vault
// holds): a click on a row, or Return on the keyboard's current row, picks its note; a right click
// shows the menu its browser makes for that note.
class NoteListView : public QListView {
    Q_OBJECT
public:
    explicit NoteListView(QWidget* parent = nullptr);

    desk::NoteListModel* noteModel() const { return model_; }
    NoteRowDelegate* rowDelegate() const { return delegate_; }
    // Rows with snippets differ in height; the others are measured once.
    void setShowsSnippets(bool shows);
    // Builds the context menu of a note (none: no menu).
    std::function<QMenu*(const VaultKit::NoteRow& note, QWidget* parent)> menuProvider;

signals:
    void notePicked(const VaultKit::NoteRow& note);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pick(const QModelIndex& index);

    desk::NoteListModel* model_;
    NoteRowDelegate* delegate_;
};

}  // namespace app
