/*
 * Shows notes in a list and turns a click or the Return key into notePicked() for the row's note.
 * Both go through pick(), which looks the note up in the model by row. The context menu comes from
 * menuProvider, which the owner sets.
 */
#include "app/notes/NoteListView.h"

#include "app/notes/NoteRowDelegate.h"
#include "desk/NoteListModel.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

namespace app {

NoteListView::NoteListView(QWidget* parent)
    : QListView(parent), model_(new desk::NoteListModel(this)), delegate_(new NoteRowDelegate(this)) {
    setObjectName("noteList");
    setModel(model_);
    setItemDelegate(delegate_);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows are never selected; the keyboard works with the current index, which Return reads.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setMouseTracking(true);
    setViewportMargins(0, 4, 0, 4);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setCursor(Qt::PointingHandCursor);
    // The list sits on the window's own background, as the rest of the browser does.
    viewport()->setBackgroundRole(QPalette::Window);
    connect(this, &QListView::clicked, this, &NoteListView::pick);
}

// With uniform sizes the view measures one row and uses its height for all of them, which would be
// wrong for rows with snippets.
void NoteListView::setShowsSnippets(bool shows) { setUniformItemSizes(!shows); }

void NoteListView::pick(const QModelIndex& index) {
    if (!index.isValid()) return;
    // The note is copied before the signal, since a receiver may refill the model while handling
    // it.
    const VaultKit::NoteRow note = model_->entry(index.row()).note;
    emit notePicked(note);
}

void NoteListView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        pick(currentIndex());
        // Return stops here, so the base class does not act on it as well.
        return;
    }
    QListView::keyPressEvent(event);
}

void NoteListView::contextMenuEvent(QContextMenuEvent* event) {
    // The viewport's event, in its coordinates.
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid() || !menuProvider) return;
    QMenu* menu = menuProvider(model_->entry(index.row()).note, this);
    if (!menu) return;
    // popup() returns at once, so nothing here can delete the menu afterwards; it deletes itself
    // when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

}  // namespace app
