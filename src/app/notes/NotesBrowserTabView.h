#pragma once
#include "VaultKit/FolderNode.h"
#include "VaultKit/VaultIndex.h"
#include "VaultKit/VaultQueryRunner.h"
#include "desk/NotesBrowserState.h"
#include "layout_model/TabDescriptor.h"

#include <QPointer>
#include <QStackedWidget>
#include <QUuid>
#include <QWidget>
#include "app/notes/VaultFolderTree.h"

#include <functional>
#include <optional>

class QAbstractButton;
class QBoxLayout;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;

class QToolButton;
class QVBoxLayout;

namespace desk {
struct NoteListEntry;
struct NoteListChange;
class LayoutController;
}  // namespace desk
namespace platform {
class Popover;
}
namespace VaultKit {
class VaultModel;
}

namespace app {

class EmptyStateView;
class NotePreview;
class NoteListView;
class RenameNotePrompt;
class VaultFolderTree;

// The body of a notes tab: a header (list toggle, search field, mode picker, new-note button)
// over the note list and the preview of the selected note. The list shows search hits while a
// query is typed, else the notes by recency, the folder tree, or the tags and their notes. Whether
// the list is shown is the tab's state "list" ("0" hides it), saved with the layout; everything
// else (mode, query, selection, tag) is the view's own and survives every re-index of the vault.
// Its rules are desk::NotesBrowserState.
class NotesBrowserTabView : public QWidget {
    Q_OBJECT
public:
    using Mode = desk::NotesBrowserState::Mode;

    static constexpr int searchLimit = 40;
    NotesBrowserTabView(desk::LayoutController* controller, VaultKit::VaultModel* vault, QUuid paneID,
                        const layout_model::TabDescriptor& tab, QWidget* parent = nullptr);
    ~NotesBrowserTabView() override;

    // The tab's descriptor changed (its "list" state).
    void setTab(const layout_model::TabDescriptor& tab);

    // --- Shared by the rows, the preview and the folder tree ---
    // "[[title]]" on the clipboard, alone.
    static void copyLink(const QString& title);
    // "Open as Tab", "Copy Link", "Rename…", the append item (with a last note), a divider,
    // "Move to Trash…".
    static QMenu* rowContextMenu(desk::LayoutController* controller, VaultKit::VaultModel* vault,
                                 QUuid paneID, const VaultKit::NoteRow& note, std::function<void()> onRename,
                                 std::function<void()> onTrash, QWidget* parent);

    // --- State ---
    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    QString query() const { return query_; }
    void setQuery(const QString& query);
    const std::optional<VaultKit::NoteRow>& selected() const { return selected_; }
    void select(const std::optional<VaultKit::NoteRow>& note);
    const std::optional<QString>& selectedTag() const { return selectedTag_; }
    void setSelectedTag(const std::optional<QString>& tag);
    bool isNarrow() const { return isNarrow_; }
    bool isListShown() const;
    void toggleList();
    void beginRename(const VaultKit::NoteRow& note);
    void beginTrash(const VaultKit::NoteRow& note);
    // The trash itself, as the confirmation's "Move to Trash" runs it.
    void trash(const VaultKit::NoteRow& note);

    // --- New note ---
    void openNewNote();
    platform::Popover* newNotePopover() const { return popover_; }
    // Creates the note typed in the popover; false (the popover stays) when nothing was made.
    bool createNewNote();

    // --- What is shown ---
    // A row of the note list as it is drawn.
    struct ShownRow {
        VaultKit::NoteRow note;
        std::optional<QString> snippet;
        bool showsDate = false;
        bool selected = false;
        QRect rect;  // in the list's viewport
    };
    // Every row of the shown note list (none while the folders or the tags are shown).
    QList<ShownRow> rows() const;
    NoteListView* noteList() const { return notes_; }
    QStringList tagRows() const;
    QWidget* listArea() const { return listArea_; }
    QWidget* previewArea() const { return previewArea_; }
    NotePreview* preview() const { return preview_; }
    VaultFolderTree* folderTree() const { return tree_; }
    EmptyStateView* noVaultPlaceholder() const { return noVault_; }
    QWidget* noTagsPlaceholder() const { return noTags_; }
    QLineEdit* searchField() const { return search_; }
    QToolButton* listToggle() const { return toggle_; }
    QAbstractButton* modeButton(Mode mode) const;
    QToolButton* newNoteButton() const { return newNote_; }
    QLineEdit* newNoteTitleField() const { return newTitle_; }
    QComboBox* newNoteFolderPicker() const { return newFolder_; }
    QPushButton* createButton() const { return create_; }
    RenameNotePrompt* renamePrompt() const { return rename_; }
    int rebuildCount() const { return rebuildCount_; }
    // Whether the note list waits for an answer of the vault index (it shows the last one until then).
    bool isWaiting() const { return notesChannel_.isWaiting(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader(QVBoxLayout* column, QWidget* main);
    QWidget* buildContent(QWidget* main);
    void rebuildAll();
    void buildNotesPage();
    void rebuildList();
    void rebuildPreview();
    void applyLayout();
    void updateHeader();
    void updateNarrow();
    // The mode picker beside the search field while the header has room for both, else below it.
    void fitHeader();
    void layoutFollowed();
    // Shows `entries` in the note list: in place of the rows shown when `kind` is the list shown (the
    // same query, mode and tag), else as a new list scrolled to its top.
    void showNotes(const QString& kind, const desk::NoteListChange& change, bool showDate);
    void updateCreateEnabled();
    // Asks the index for the note list of `kind` off the window's thread; shows it when answered.
    void askNotes(const QString& kind, bool showDate,
                  std::function<QList<desk::NoteListEntry>(VaultKit::VaultIndex&)> question);

    desk::LayoutController* controller_;
    VaultKit::VaultModel* vault_;
    QUuid paneID_;
    layout_model::TabDescriptor tab_;
    Mode mode_ = Mode::recent;
    QString query_;
    std::optional<VaultKit::NoteRow> selected_;
    std::optional<QString> selectedTag_;
    bool isNarrow_ = false;
    int rebuildCount_ = 0;

    QStackedWidget* pages_;
    EmptyStateView* noVault_;
    QToolButton* toggle_;
    QLineEdit* search_;
    QButtonGroup* modes_;
    QWidget* picker_ = nullptr;
    QBoxLayout* headerRow_ = nullptr;
    QBoxLayout* pickerRow_ = nullptr;
    QToolButton* newNote_;
    QWidget* content_;
    QSplitter* split_;
    QWidget* listArea_;
    QVBoxLayout* listLayout_;
    QPointer<QWidget> list_;  // the tag list
    QWidget* notesPage_;      // the note list, under the selected tag's header in the tags mode
    QWidget* tagHeader_;
    QLabel* tagName_;
    NoteListView* notes_;
    QString listKind_;
    VaultKit::VaultQueryRunner::Channel notesChannel_;
    QPointer<QWidget> noTags_;
    QPointer<VaultFolderTree> tree_;
    QStackedWidget* previewArea_;
    EmptyStateView* noSelection_;
    NotePreview* preview_;
    RenameNotePrompt* rename_;

    platform::Popover* popover_ = nullptr;
    QLineEdit* newTitle_ = nullptr;
    QComboBox* newFolder_ = nullptr;
    QPushButton* create_ = nullptr;
};

}  // namespace app
