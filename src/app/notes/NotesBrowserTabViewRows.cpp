// The pieces of the notes browser that its rows, its preview and the folder tree share: the link
// actions, the row menu and the flattening of the folder tree.
#include "app/notes/NotesBrowserTabView.h"

#include "VaultKit/VaultModel.h"
#include "desk/CiteMenuModel.h"
#include "desk/LayoutController.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>

namespace app {

void NotesBrowserTabView::copyLink(const QString& title) {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText("[[" + title + "]]");
}

void NotesBrowserTabView::appendLink(desk::LayoutController* controller, VaultKit::VaultModel* vault,
                                     const QString& title) {
    if (!controller) return;
    const auto last = controller->lastNoteRelPath();
    if (!last) return;
    // Into the note's shown view, else wherever it is held (a tab not on screen, the notes panel) or
    // its file; a failure is said by the vault model.
    if (vault) desk::CiteMenuModel::deliverToNote("\n[[" + title + "]]\n", *last, *controller);
}

std::optional<QString> NotesBrowserTabView::lastNoteName(const desk::LayoutController* controller) {
    if (!controller) return std::nullopt;
    const auto last = controller->lastNoteRelPath();
    if (!last) return std::nullopt;
    const QString name = last->section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

QStringList NotesBrowserTabView::folderPaths(const QList<VaultKit::FolderNode>& folders) {
    QStringList paths;
    for (const VaultKit::FolderNode& folder : folders) {
        paths.append(folder.path);
        paths.append(folderPaths(folder.subfolders));
    }
    return paths;
}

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
    if (const auto last = lastNoteName(controller))
        menu->addAction("Append Link to “" + *last + "”", menu,
                        [controller, vault, note] { appendLink(controller, vault, note.title); });
    menu->addSeparator();
    menu->addAction("Move to Trash…", menu, [onTrash] {
        if (onTrash) onTrash();
    });
    return menu;
}

}  // namespace app
