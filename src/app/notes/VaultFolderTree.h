#pragma once
#include "VaultKit/FolderNode.h"

#include "app/notes/VaultPrompts.h"

#include <QIcon>
#include <QPointer>
#include <QSet>
#include <QTreeWidget>
#include <QUuid>

#include <functional>
#include <optional>

class QMenu;
class QMimeData;

namespace desk {
class LayoutController;
}
namespace VaultKit {
class VaultModel;
}

namespace app {

class RenameNotePrompt;

// The vault as a tree of collapsible folders, then the notes of each: picking a note selects it
// for the browser's preview; menus and dialogs create folders and chapter notes, open, link,
// rename, move and trash notes through the vault model, and the desk's note tabs follow every
// change that succeeded (retargeted after a move or rename, closed after a trash).
//
// Rebuilt from the model's folder tree after every re-index; a folder's expansion is kept by its
// path across rebuilds. A note dragged from this tree onto a folder moves there; any other drop
// (plain text, a payload forged by another program, a note the index does not hold) is accepted
// and ignored, so dropped text is never turned into a path.
class VaultFolderTree : public QTreeWidget {
    Q_OBJECT
public:
    // The private format that marks a drag as this tree's own.
    static constexpr const char* ownDragFormat = "application/x-tovramere-vaultnote-tree";

    VaultFolderTree(VaultKit::VaultModel* vault, desk::LayoutController* controller,
                    std::function<void(const VaultKit::NoteRow&)> onSelect, QWidget* parent = nullptr);
    ~VaultFolderTree() override;

    void rebuild();
    QTreeWidgetItem* itemForFolder(const QString& path) const;
    QTreeWidgetItem* itemForNote(const QString& relPath) const;
    std::optional<VaultKit::NoteRow> noteOf(const QTreeWidgetItem* item) const;
    std::optional<QString> folderOf(const QTreeWidgetItem* item) const;

    QMenu* folderMenu(const QString& folderPath, QWidget* parent = nullptr);
    QMenu* noteMenu(const VaultKit::NoteRow& note, QWidget* parent = nullptr);

    // The operations behind the menus.
    void newNoteHere(const QString& folderPath);
    void beginNewFolder(const QString& parentPath);
    void beginRename(const VaultKit::NoteRow& note);
    void beginTrash(const VaultKit::NoteRow& note);
    void moveNote(const QString& relPath, const QString& destinationFolder);
    // A drop on a folder: moves only this tree's own drag of an indexed note.
    void dropOnFolder(const QMimeData* data, const QString& folderPath);
    // The payload of a note drag from this tree.
    QMimeData* dragData(const VaultKit::NoteRow& note) const;

    RenameNotePrompt* renamePrompt() const { return rename_; }
    TextPromptDialog* newFolderDialog() const { return newFolder_; }

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void addContents(QTreeWidgetItem* parent, const VaultKit::FolderNode& folder);
    // The folder and note symbols, tinted for the appearance in force; tinted again on a change.
    QIcon itemIcon(bool folder) const;
    void tintIcons(QTreeWidgetItem* parent);

    VaultKit::VaultModel* vault_;
    desk::LayoutController* controller_;
    std::function<void(const VaultKit::NoteRow&)> onSelect_;
    QSet<QString> expanded_;
    QHash<QString, VaultKit::NoteRow> notes_;  // by relPath
    QByteArray token_;
    bool rebuilding_ = false;
    RenameNotePrompt* rename_;
    QPointer<TextPromptDialog> newFolder_;
    std::optional<QString> newFolderParent_;
};

}  // namespace app
