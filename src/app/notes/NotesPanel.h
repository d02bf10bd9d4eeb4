#pragma once
#include "VaultKit/EditorLink.h"
#include "VaultKit/NoteConflict.h"
#include "VaultKit/VaultQueryRunner.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;

class QPushButton;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace desk {
class LayoutController;
class ReaderModel;
class SharedNote;
}  // namespace desk
namespace VaultKit {
class MarkdownEditor;
class VaultModel;
struct TextChange;
}  // namespace VaultKit

namespace app {

class ConflictBar;
class EmptyStateView;
class NotesPanelList;
struct PanelAnswer;

// The reader's notebook beside the text: above, the notes that refer to the chapter being read and
// the notes linking to the open note (or, while a query is typed, the vault's search hits); below,
// the vault model's open note in the Markdown editor. The vault model says which note is open; its
// text is the note's SharedNote, the one every note tab of the same note edits too, so the panel and
// a tab never write over each other and never take each other's writes for a change on disk. It is
// also where the model's conflict message is shown ("Save Conflict"), at once or when the panel next
// appears.
class NotesPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int searchLimit = 40;

    NotesPanel(VaultKit::VaultModel* vault, desk::ReaderModel* reader, QWidget* parent = nullptr);
    ~NotesPanel() override;

    // A clicked link of the editor: a wikilink opens its note here, a verse moves the reader.
    void openLink(const VaultKit::EditorLink& link);

    QString query() const;
    void setQuery(const QString& query);
    // The headers of the list's sections and the rows under them, as shown.
    QStringList sectionHeaders() const;
    struct RowInfo {
        QString header;
        QString title;
        QString detail;  // range label and kind (chapter rows), then the path
        QString relPath;
        bool operator==(const RowInfo&) const = default;
    };
    QList<RowInfo> rows() const;
    // Where the rows are drawn, in the panel, and whether they are in the list's visible part.
    struct DrawnRow {
        QString title;
        QRect rect;
        bool visible = false;
    };
    QList<DrawnRow> drawnRows() const;
    // Whether the list waits for an answer of the vault index (it shows the last one until then).
    bool isWaiting() const { return channel_.isWaiting(); }
    // Clicks the row at `index` of rows().
    void clickRow(qsizetype index);
    bool showsEmptyChapterText() const;

    EmptyStateView* emptyState() const { return empty_; }
    QLineEdit* searchField() const { return search_; }
    QToolButton* newNoteButton() const { return newNote_; }
    QWidget* editorPart() const { return editorPart_; }
    QLabel* editorTitle() const { return title_; }
    QWidget* unsavedDot() const { return dot_; }
    QPushButton* saveButton() const { return save_; }
    QToolButton* closeButton() const { return close_; }
    VaultKit::MarkdownEditor* editor() const { return editor_; }
    QMessageBox* conflictAlert() const { return alert_; }
    ConflictBar* conflictBar() const { return conflictBar_; }
    // The open note's shared text; none while no note is open.
    std::shared_ptr<desk::SharedNote> note() const { return note_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildListPart();
    void buildEditorPart();
    QHBoxLayout* buildEditorHeader();
    void rebuild();
    void rebuildList();
    void showList(const QString& query, const QString& heading, const std::optional<VaultKit::NoteRow>& open,
                  const PanelAnswer& answer);
    void openNoteChanged();
    // Takes the shared text of the note at `relPath` (none: lets go of the one held).
    void holdNote(const QString& relPath);
    void showNoteText();
    void noteEdited(const VaultKit::TextChange& change, const QObject* origin);
    void renderNoteState();
    void resolveConflict(VaultKit::NoteConflict::Choice choice);
    void presentConflict();

    QPointer<VaultKit::VaultModel> vault_;
    QPointer<desk::ReaderModel> reader_;
    QStackedWidget* pages_;
    EmptyStateView* empty_;
    QSplitter* split_;
    QLineEdit* search_;
    QToolButton* newNote_;
    QScrollArea* listScroll_;
    NotesPanelList* list_;
    VaultKit::VaultQueryRunner::Channel channel_;
    QList<std::pair<RowInfo, qsizetype>> rows_;  // and the row's item in the list
    QStringList headers_;
    bool emptyChapter_ = false;
    QWidget* editorPart_;
    QLabel* title_;
    QWidget* dot_;
    QPushButton* save_;
    QToolButton* close_;
    VaultKit::MarkdownEditor* editor_;
    ConflictBar* conflictBar_;
    std::shared_ptr<desk::SharedNote> note_;
    bool large_ = false;  // the editor shows the beginning of a note too large to style, read-only
    std::optional<std::int64_t> listedOpenNoteID_;
    QPointer<QMessageBox> alert_;
};

}  // namespace app
