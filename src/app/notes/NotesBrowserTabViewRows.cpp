// The pieces of the notes browser that its rows, its preview and the folder tree share: the link
// copy and the row menu.
#include "app/notes/NotesBrowserTabView.h"

#include "VaultKit/VaultModel.h"
#include "desk/CiteMenuModel.h"
#include "desk/LayoutController.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>

namespace app {

// The title goes between the brackets as it stands: "Grace" is copied as "[[Grace]]".
void NotesBrowserTabView::copyLink(const QString& title) {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText("[[" + title + "]]");
}

// Builds the menu without showing it; the caller pops it up, and `parent` owns it. The actions
// hold copies of the note and the callbacks, so the row behind `note` may be gone when one is
// chosen. An empty callback leaves its item in the menu, without effect.
QMenu* NotesBrowserTabView::rowContextMenu(desk::LayoutController* controller, VaultKit::VaultModel* vault,
                                           QUuid paneID, const VaultKit::NoteRow& note,
                                           std::function<void()> onRename, std::function<void()> onTrash,
                                           QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName("noteRowMenu");
    menu->addAction("Open as Tab", menu, [controller, note, paneID] {
        if (controller) controller->opener().openNote(note.relPath, paneID);
    });
    menu->addAction("Copy Link", menu, [note] { copyLink(note.title); });
    menu->addAction("Rename…", menu, [onRename] {
        if (onRename) onRename();
    });
    // The append item needs a name for its label, so it is left out when lastNoteName gives none;
    // a null controller counts as having no last note.
    if (const auto last =
            desk::NotesBrowserState::lastNoteName(controller ? controller->lastNoteRelPath() : std::nullopt))
        menu->addAction("Append Link to “" + *last + "”", menu, [controller, vault, note] {
            if (controller)
                desk::NotesBrowserState::appendLink(controller->lastNoteRelPath(), controller->shownNotes(),
                                                    vault, note.title);
        });
    menu->addSeparator();
    menu->addAction("Move to Trash…", menu, [onTrash] {
        if (onTrash) onTrash();
    });
    return menu;
}

}  // namespace app
