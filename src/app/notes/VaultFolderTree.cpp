/*
 * Draws the vault's folders and notes as a collapsible tree and turns clicks, menu choices and
 * drops into calls on the vault model. A change of the model's revision makes rebuild() throw the
 * items away and fill the tree again, so the note and folder operations do not edit items
 * themselves. Items carry a kind and a path, which noteOf() and folderOf() turn back into a note
 * row or a folder path. Menu actions and queued calls copy those values, because item pointers do
 * not survive a rebuild. Open note tabs are updated after the model reports success.
 */
#include "app/notes/VaultFolderTree.h"

#include "VaultKit/NoteScaffold.h"
#include "VaultKit/VaultModel.h"
#include "app/notes/NotesBrowserTabView.h"
#include "app/notes/RenameNotePrompt.h"
#include "app/notes/VaultPrompts.h"
#include "app/notes/VaultViewStyle.h"
#include "corpus/ScriptureTypes.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "platform/AppearanceFollower.h"
#include "platform/SymbolIcon.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

namespace app {

namespace {
constexpr int kindRole = Qt::UserRole + 1;
constexpr int pathRole = Qt::UserRole + 2;
// Starts at 1 because an item without a kind reads back as 0, which then matches neither a folder
// nor a note.
enum Kind { folderKind = 1, noteKind = 2 };
}  // namespace

// The token is a random UUID made for this instance, so a drag from a second tree in the same
// program does not match it either.
VaultFolderTree::VaultFolderTree(VaultKit::VaultModel* vault, desk::LayoutController* controller,
                                 std::function<void(const VaultKit::NoteRow&)> onSelect, QWidget* parent)
    : QTreeWidget(parent),
      vault_(vault),
      controller_(controller),
      onSelect_(std::move(onSelect)),
      token_(QUuid::createUuid().toByteArray()) {
    setObjectName("vaultFolderTree");
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setIndentation(14);
    setFrameShape(QFrame::NoFrame);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFont(vaultstyle::font(12));
    setIconSize(QSize(16, 16));
    rename_ = new RenameNotePrompt(vault_, controller_, this);

    // Expansion is recorded by path as the user opens and closes folders. The rebuilding_ check
    // keeps the expanding done by addContents() from being taken for the user's own.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (!rebuilding_)
            if (const auto path = folderOf(item)) expanded_.insert(*path);
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (!rebuilding_)
            if (const auto path = folderOf(item)) expanded_.remove(*path);
    });
    // A click on a folder stops here, since noteOf() gives nothing for it.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (const auto note = noteOf(item); note && onSelect_) onSelect_(*note);
    });
    if (vault_) connect(vault_, &VaultKit::VaultModel::revisionChanged, this, &VaultFolderTree::rebuild);
    rebuild();
    // Recolours the items in place instead of rebuilding, so the selection and the scroll position
    // stay as they are.
    platform::AppearanceFollower::follow(this, [this] { tintIcons(invisibleRootItem()); });
}

// Walks the whole subtree depth first; a note has no children, so the recursion ends there.
void VaultFolderTree::tintIcons(QTreeWidgetItem* parent) {
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* item = parent->child(i);
        item->setIcon(0, itemIcon(item->data(0, kindRole).toInt() == folderKind));
        tintIcons(item);
    }
}

QIcon VaultFolderTree::itemIcon(bool folder) const {
    const QColor ink = vaultstyle::secondary(this);
    return folder ? platform::SymbolIcon::icon("folder", 12, ink, platform::SymbolIcon::Weight::medium)
                  : platform::SymbolIcon::icon("note.text", 12, ink);
}

VaultFolderTree::~VaultFolderTree() {
    if (newFolder_) newFolder_->deleteLater();
}

// Replaces all items and the notes_ lookup together, so noteOf() cannot return a row from an
// earlier index. Pointers to items are invalid afterwards. Without a vault, or when the model
// gives no folder tree, the widget is left empty. expanded_ is kept on purpose: it is what reopens
// the folders.
void VaultFolderTree::rebuild() {
    rebuilding_ = true;
    clear();
    notes_.clear();
    if (vault_)
        if (const auto tree = vault_->folderTree()) addContents(invisibleRootItem(), *tree);
    rebuilding_ = false;
}

// Adds subfolders before notes, so folders stand first at each level, and calls itself for the
// contents of a subfolder. The order within each group is the model's own.
void VaultFolderTree::addContents(QTreeWidgetItem* parent, const VaultKit::FolderNode& folder) {
    const QIcon folderIcon = itemIcon(true), noteIcon = itemIcon(false);
    for (const VaultKit::FolderNode& sub : folder.subfolders) {
        auto* item = new QTreeWidgetItem(parent, {sub.name});
        item->setData(0, kindRole, folderKind);
        item->setData(0, pathRole, sub.path);
        item->setIcon(0, folderIcon);
        QFont medium = font();
        medium.setWeight(QFont::Medium);
        item->setFont(0, medium);
        // Folders take drops but can be neither selected nor dragged, so the single selection is a
        // note or nothing.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);
        addContents(item, sub);
        // A path leaves expanded_ when its folder is collapsed, not when the folder disappears, so
        // a folder that comes back at the same path opens again.
        item->setExpanded(expanded_.contains(sub.path));
    }
    for (const VaultKit::NoteRow& note : folder.notes) {
        auto* item = new QTreeWidgetItem(parent, {note.title});
        item->setData(0, kindRole, noteKind);
        item->setData(0, pathRole, note.relPath);
        item->setIcon(0, noteIcon);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        notes_.insert(note.relPath, note);
    }
}

// Searches depth first below root, without testing root itself, and returns null when nothing
// matches. The kind is compared along with the path, so a folder and a note whose paths read the
// same are told apart.
static QTreeWidgetItem* findItem(QTreeWidgetItem* root, int kind, const QString& path) {
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* child = root->child(i);
        if (child->data(0, kindRole).toInt() == kind && child->data(0, pathRole).toString() == path)
            return child;
        if (QTreeWidgetItem* found = findItem(child, kind, path)) return found;
    }
    return nullptr;
}

QTreeWidgetItem* VaultFolderTree::itemForFolder(const QString& path) const {
    return findItem(invisibleRootItem(), folderKind, path);
}

QTreeWidgetItem* VaultFolderTree::itemForNote(const QString& relPath) const {
    return findItem(invisibleRootItem(), noteKind, relPath);
}

// Returns a copy of the row, which stays usable after a rebuild has deleted the item. A null item,
// a folder or a path not in notes_ gives nothing, so callers can pass the result of itemAt()
// unchecked.
std::optional<VaultKit::NoteRow> VaultFolderTree::noteOf(const QTreeWidgetItem* item) const {
    if (!item || item->data(0, kindRole).toInt() != noteKind) return std::nullopt;
    const auto found = notes_.constFind(item->data(0, pathRole).toString());
    if (found == notes_.constEnd()) return std::nullopt;
    return *found;
}

std::optional<QString> VaultFolderTree::folderOf(const QTreeWidgetItem* item) const {
    if (!item || item->data(0, kindRole).toInt() != folderKind) return std::nullopt;
    return item->data(0, pathRole).toString();
}

// The actions hold the folder's path by value, so an open menu still works if a rebuild deletes
// the item it was opened on.
QMenu* VaultFolderTree::folderMenu(const QString& folderPath, QWidget* parent) {
    auto* menu = new QMenu(parent ? parent : this);
    menu->setObjectName("folderMenu");
    menu->addAction("New Folder…", this, [this, folderPath] { beginNewFolder(folderPath); });
    menu->addAction("New Note Here", this, [this, folderPath] { newNoteHere(folderPath); });
    return menu;
}

QMenu* VaultFolderTree::noteMenu(const VaultKit::NoteRow& note, QWidget* parent) {
    auto* menu = new QMenu(parent ? parent : this);
    menu->setObjectName("noteMenu");
    menu->addAction("Open as Tab", this, [this, note] {
        if (controller_) controller_->opener().openNote(note.relPath);
    });
    menu->addAction("Copy Link", this, [note] { NotesBrowserTabView::copyLink(note.title); });
    menu->addAction("Rename…", this, [this, note] { beginRename(note); });
    if (vault_) {
        // The destinations are a snapshot taken when the menu is built. If the model gives no
        // tree, the menu has no "Move To" entry.
        if (const auto tree = vault_->folderTree()) {
            QMenu* moveTo = menu->addMenu("Move To");
            moveTo->setObjectName("moveToMenu");
            // The root is passed as an empty path; the label is shown text and never reaches the
            // model.
            moveTo->addAction("Vault root", this, [this, note] { moveNote(note.relPath, QString()); });
            for (const QString& path : desk::NotesBrowserState::folderPaths(tree->subfolders))
                moveTo->addAction(path, this, [this, note, path] { moveNote(note.relPath, path); });
        }
    }
    menu->addSeparator();
    menu->addAction("Move to Trash…", this, [this, note] { beginTrash(note); });
    return menu;
}

// Takes the title and the starting text from the book and chapter the reader is showing at this
// moment. The new note is opened under the path the model returns, and a failed creation opens
// nothing.
void VaultFolderTree::newNoteHere(const QString& folderPath) {
    if (!vault_ || !controller_) return;
    const corpus::Book book = controller_->reader().currentBook();
    const int chapter = static_cast<int>(controller_->reader().chapterNum());
    const QString body =
        VaultKit::NoteScaffold::referenceNote(book.name, chapter, std::nullopt, std::nullopt);
    const QString title = VaultKit::NoteScaffold::fileSafeReferenceLabel(book.name, chapter);
    if (const auto path = vault_->createNoteInFolder(folderPath, title, body))
        controller_->opener().openNote(*path);
}

// The dialog is built on first use and then reused, with its handlers connected once. They
// therefore read the parent folder from newFolderParent_, set on each call, since a captured path
// would stay that of the first folder asked for.
void VaultFolderTree::beginNewFolder(const QString& parentPath) {
    newFolderParent_ = parentPath;
    if (!newFolder_) {
        newFolder_ = new TextPromptDialog("New Folder", "Folder name", "Create", this);
        newFolder_->setObjectName("newFolderPrompt");
        connect(newFolder_, &QDialog::accepted, this, [this] {
            if (newFolderParent_ && vault_)
                vault_->createFolder(*newFolderParent_, newFolder_->field()->text());
            // Cleared on accept and on reject alike, so no folder path lingers once the dialog has
            // closed.
            newFolderParent_.reset();
        });
        connect(newFolder_, &QDialog::rejected, this, [this] { newFolderParent_.reset(); });
    }
    newFolder_->field()->clear();
    newFolder_->setMessage("Inside " + parentPath);
    newFolder_->present();
}

void VaultFolderTree::beginRename(const VaultKit::NoteRow& note) { rename_->setTarget(note); }

// The number of linking notes is counted when the question is asked, and is 0 without a vault. The
// answer comes later, so the callback holds the note by value and checks that the tree still
// exists. Tabs close when trashNote() succeeds; after a failure they stay open.
void VaultFolderTree::beginTrash(const VaultKit::NoteRow& note) {
    const int linking = vault_ ? vault_->linkingNoteCount(note.relPath) : 0;
    QPointer<VaultFolderTree> self(this);
    vaultprompts::confirmTrash(this, note.title, linking,
                               [self, note] {
                                   if (!self || !self->vault_) return;
                                   if (self->vault_->trashNote(note.relPath) && self->controller_)
                                       self->controller_->opener().closeNoteTabs(note.relPath);
                               },
                               {});
}

// An empty destination means the vault root. Tabs are pointed at the path the model returns, not
// at one put together here, and a failed move leaves them alone.
void VaultFolderTree::moveNote(const QString& relPath, const QString& destinationFolder) {
    if (!vault_) return;
    if (const auto newPath = vault_->moveNote(relPath, destinationFolder); newPath && controller_)
        controller_->opener().retargetNoteTabs(relPath, *newPath);
}

// Carries the path twice over in meaning: as prefixed text, which other drop targets can read, and
// with the token that dropOnFolder() demands. The caller owns the result.
QMimeData* VaultFolderTree::dragData(const VaultKit::NoteRow& note) const {
    auto* data = new QMimeData;
    data->setText(QLatin1String(VaultKit::VaultModel::dragPrefix) + note.relPath);
    data->setData(ownDragFormat, token_);
    return data;
}

void VaultFolderTree::dropOnFolder(const QMimeData* data, const QString& folderPath) {
    // A drag without the private format yields an empty byte array, which cannot equal the token,
    // so foreign text ends here.
    if (!data || !data->hasText() || data->data(ownDragFormat) != token_) return;
    const auto relPath = VaultKit::VaultModel::dragPayloadPath(data->text());
    // Only a note this tree shows, which the index holds, is ever moved.
    if (!relPath || !notes_.contains(*relPath) || !vault_ || !vault_->index()) return;
    // An index lookup that throws is treated like a missing note: nothing moves.
    try {
        if (!vault_->index()->note(*relPath)) return;
    } catch (const std::exception&) {
        return;
    }
    moveNote(*relPath, folderPath);
}

// Returning null makes Qt start no drag, which is the answer for anything but a note. Looking at
// the first item is enough, as the tree has single selection.
QMimeData* VaultFolderTree::mimeData(const QList<QTreeWidgetItem*>& items) const {
    if (items.isEmpty()) return nullptr;
    const auto note = noteOf(items.first());
    return note ? dragData(*note) : nullptr;
}

QStringList VaultFolderTree::mimeTypes() const { return {QStringLiteral("text/plain"), ownDragFormat}; }

Qt::DropActions VaultFolderTree::supportedDropActions() const { return Qt::MoveAction | Qt::CopyAction; }

// Any text may enter, because the pointer can reach a folder later in the drag; dragMoveEvent()
// then decides for each position.
void VaultFolderTree::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void VaultFolderTree::dragMoveEvent(QDragMoveEvent* event) {
    // Over empty space itemAt() gives null, which folderOf() answers with nothing, so the drop is
    // refused there.
    const bool onFolder = folderOf(itemAt(event->position().toPoint())).has_value();
    if (onFolder && event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void VaultFolderTree::dropEvent(QDropEvent* event) {
    const auto folder = folderOf(itemAt(event->position().toPoint()));
    if (!folder || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // Accepted whatever the text turns out to be; the tree itself never rearranges items.
    event->setDropAction(Qt::CopyAction);
    // Ending as a copy matters: after a drag that ends as a move, Qt's item view removes the
    // dragged rows itself.
    event->accept();
    // The move re-indexes and rebuilds this tree: not inside the drop's own handler.
    auto* copy = new QMimeData;
    // The event's data belongs to the drag and may be gone when the queued call runs. Every format
    // is copied, so the token travels with the text.
    for (const QString& format : event->mimeData()->formats())
        copy->setData(format, event->mimeData()->data(format));
    QPointer<VaultFolderTree> self(this);
    const QString path = *folder;
    QMetaObject::invokeMethod(
        this,
        [self, copy, path] {
            if (self) self->dropOnFolder(copy, path);
            delete copy;
        },
        Qt::QueuedConnection);
}

void VaultFolderTree::contextMenuEvent(QContextMenuEvent* event) {
    QTreeWidgetItem* item = itemAt(viewport()->mapFrom(this, event->pos()));
    QMenu* menu = nullptr;
    if (const auto folder = folderOf(item))
        menu = folderMenu(*folder);
    else if (const auto note = noteOf(item))
        menu = noteMenu(*note);
    // Empty space has no menu.
    if (!menu) return;
    // popup() returns at once, so the menu has to free itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

}  // namespace app
