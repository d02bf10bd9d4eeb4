#pragma once
#include "VaultKit/EditorLink.h"
#include "VaultKit/NoteConflict.h"
#include "VaultKitEditor/NotePDFExport.h"
#include "app/notes/VerseInsertPanel.h"
#include "layout_model/TabDescriptor.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace desk {
class SharedNote;
class LayoutController;
}  // namespace desk
namespace VaultKit {
class MarkdownEditor;
class VaultModel;
struct TextChange;
}  // namespace VaultKit

namespace app {

class ConflictBar;
class EmptyStateView;
class NoteBacklinks;
class RenameNotePrompt;

// A note of the vault in a pane: a toolbar (name, unsaved dot, reading or editing mode, rename,
// PDF export, "Save") over the note in the Markdown editor and its backlinks and mentions. The
// text lives in the note's SharedNote, shared with every other view of the same note: it is loaded
// when the tab is shown, saved two seconds after the last edit and whenever the tab is left, and
// never written over a file that changed on disk since it was read: a clean note takes the newer
// text at once, a note with unsaved edits shows the conflict bar until the reader chooses.
class NoteTabView : public QWidget {
    Q_OBJECT
public:
    // Asks where to write a PDF (the suggested file name given) and calls back with the path; the
    // default opens a save dialog without blocking. Tests install their own.
    using SavePathProvider = std::function<void(QWidget* parent, const QString& suggestedName,
                                                std::function<void(const QString&)> done)>;
    static SavePathProvider& savePathProvider();

    NoteTabView(desk::LayoutController* controller, const layout_model::TabDescriptor& tab,
                QWidget* parent = nullptr);
    ~NoteTabView() override;

    void setTab(const layout_model::TabDescriptor& tab);
    const layout_model::TabDescriptor& tab() const { return tab_; }

    bool isReading() const;
    bool isDirty() const;
    bool isMissing() const;
    QString text() const;
    void toggleMode();
    // The reader chose this tab (clicked its chip): the editor takes the keyboard, the caret where
    // the reader left the note. A note shown for reading stays so.
    void takeKeyboard();
    void save();
    void beginRename();
    void exportPDF();
    void writePDF(const QString& destination);
    // A clicked link; with `forceNewPane` (Ctrl held) it opens in a new pane split off this one.
    void openLink(const VaultKit::EditorLink& link);
    void openLink(const VaultKit::EditorLink& link, bool forceNewPane);
    bool isActiveTab() const;
    void insertPending(const QString& block);
    void showVerseInsert();

    QLabel* nameLabel() const { return name_; }
    QWidget* dirtyDot() const { return dot_; }
    QToolButton* modeButton() const { return mode_; }
    QPushButton* saveButton() const { return save_; }
    VaultKit::MarkdownEditor* editor() const { return editor_; }
    EmptyStateView* notFound() const { return notFound_; }
    QToolButton* exportButton() const { return export_; }
    // A note too large to style: its notice and the plain, read-only view of its beginning.
    bool isLarge() const { return large_; }
    QLabel* largeNotice() const { return largeNotice_; }
    QPlainTextEdit* largeText() const { return largeText_; }
    // Shown over the editor while the note's invalid bytes are replaced.
    QLabel* invalidBytesNotice() const { return invalidBytesNotice_; }
    NoteBacklinks* backlinks() const { return backlinks_; }
    ConflictBar* conflictBar() const { return conflictBar_; }
    VerseInsertPanel* verseInsertPanel() const { return verseInsert_; }
    RenameNotePrompt* renamePrompt() const { return rename_; }
    // The PDF export under way, if any.
    VaultKit::NotePDFExport* pdfExport() const { return pdfExport_; }
    std::shared_ptr<desk::SharedNote> note() const { return note_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QHBoxLayout* buildToolbar();
    QWidget* buildEditorPage(VaultKit::VaultModel* vault);
    QWidget* buildLargePage();
    void attach();
    void detach();
    void render();
    void renderMode();
    void noteTextChanged();
    void noteEdited(const VaultKit::TextChange& change, const QObject* origin);
    void notification(const QString& name);
    void resolveConflict(VaultKit::NoteConflict::Choice choice);
    void focusEditor();

    desk::LayoutController* controller_;
    layout_model::TabDescriptor tab_;
    std::shared_ptr<desk::SharedNote> note_;
    // The desk that counts this view among the views showing its note while it is attached, so
    // appends to the note come to the text it edits instead of to the file under it.
    QPointer<desk::LayoutController> shownIn_;
    bool shownOnce_ = false;
    bool caretPlaced_ = false;  // the caret was put where the reader expects it once
    QLabel* name_;
    QWidget* dot_;
    QToolButton* mode_;
    QToolButton* renameButton_;
    QToolButton* export_;
    QPushButton* save_;
    QStackedWidget* body_;
    EmptyStateView* notFound_;
    QLabel* largeNotice_ = nullptr;
    QPlainTextEdit* largeText_ = nullptr;
    QLabel* invalidBytesNotice_ = nullptr;
    bool large_ = false;
    VaultKit::MarkdownEditor* editor_;
    NoteBacklinks* backlinks_;
    RenameNotePrompt* rename_;
    ConflictBar* conflictBar_;
    QPointer<VerseInsertPanel> verseInsert_;
    QPointer<VaultKit::NotePDFExport> pdfExport_;
};

}  // namespace app
