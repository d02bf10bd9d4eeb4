#pragma once
#include "app/reference/ReferenceTabBody.h"
#include "corpus/ScriptureTypes.h"
#include "corpus/StrongsTypes.h"
#include "corpus/VocabStore.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace corpus {
class StrongsStore;
}

namespace app {

class EmptyStateView;
class WorkbenchHeader;
class WorkbenchResultModel;

// The body of a word-workbench tab: a search over the Strong's lexicon and one entry laid out in
// full (definition, lexicon articles, occurrences with a book filter), with the reader's vocabulary
// status, encounter count and word note, and the vocabulary coverage of a book at the foot. The
// tab's position is the number to show (written by others); "vocabBook" pins the coverage panel.
// Everything else is this view's own and is lost with it.
class WorkbenchTabView : public ReferenceTabBody {
    Q_OBJECT
public:
    static constexpr std::int64_t searchLimit = 40;
    static constexpr std::int64_t occurrenceLimit = 61;
    static constexpr int occurrenceRows = 60;
    static constexpr int noteReferences = 8;

    WorkbenchTabView(const PaneEnvironment& env, const layout_model::Pane& pane,
                     const layout_model::TabDescriptor& tab, QWidget* parent = nullptr);
    ~WorkbenchTabView() override;

    void refresh(const layout_model::Pane& pane, const layout_model::TabDescriptor& tab) override;

    // --- Search and entry ---
    void search();
    void select(const QString& id);
    void reloadOccurrences(std::optional<std::int64_t> book);
    // (heading, body) of each lexicon article of the shown entry.
    QList<std::pair<QString, QString>> articles() const;
    // "Thayer’s Greek Lexicon" for "thayer", else the stored source name.
    static QString articleHeading(const QString& source);
    std::optional<QString> bookName(std::int64_t book) const;
    void occurrenceOpen(std::int64_t verseID);
    bool handleURL(const QString& href);
    void backToResults();
    void setQuery(const QString& query);

    // --- Vocabulary, word notes, coverage ---
    QString statusGet() const;
    void statusSet(const QString& value);
    // None when no note of the shown entry's title exists (or there is no vault).
    std::optional<QString> existingWordNote() const;
    QString wordNoteTitle() const;
    void openWordNote();
    QString occurrenceReference(std::int64_t verseID) const;
    std::optional<std::int64_t> coverageBookParam() const;
    // The pinned book when the list has it, else the reader's.
    corpus::Book coverageBook() const;
    void followReaderAction();
    void chooseCoverageBook(std::int64_t book);
    // A share as a whole percent, halves away from zero; "0%" of nothing.
    static QString percentText(std::int64_t count, std::int64_t total);

    const QString& query() const { return query_; }
    const QList<corpus::StrongsEntry>& results() const { return results_; }
    const std::optional<corpus::StrongsEntry>& entry() const { return entry_; }
    const QList<std::int64_t>& occurrenceIDs() const { return occurrenceIDs_; }
    std::int64_t occurrenceTotal() const { return occurrenceTotal_; }
    std::optional<corpus::VocabStore::Status> status() const { return status_; }
    std::int64_t encounterCount() const { return encounterCount_; }
    std::optional<std::int64_t> occurrenceBook() const { return occurrenceBook_; }
    const QList<std::pair<std::int64_t, std::int64_t>>& occurrenceBooks() const { return occurrenceBooks_; }
    // How many times `select` loaded an entry (tests tell a reload from none).
    int selectCount() const { return selectCount_; }

    QLineEdit* field() const { return field_; }
    QListView* resultList() const { return list_; }
    bool showsEntry() const;
    bool showsResults() const;
    bool showsEmptyState() const;
    QToolButton* backButton() const { return back_; }
    WorkbenchHeader* header() const { return header_; }
    QButtonGroup* statusPicker() const { return picker_; }
    QWidget* statusPickerWidget() const { return pickerWidget_; }
    QToolButton* wordNoteButton() const { return noteButton_; }
    QLabel* badge() const { return badge_; }
    QLabel* occurrencesHeader() const { return occurrencesHeader_; }
    QToolButton* bookFilterButton() const { return bookFilter_; }
    QMenu* bookFilterMenu() const { return bookFilterMenu_; }
    // The references of the occurrence rows shown, in order.
    QStringList occurrenceRowReferences() const;
    // The words marked in each occurrence row, in order.
    QList<QStringList> occurrenceRowMarks() const;
    // The closing line; empty when hidden.
    QString moreText() const;
    QStringList articleHeadings() const;
    QWidget* coveragePanel() const { return coverage_; }
    QToolButton* coverageBookButton() const { return coverageButton_; }
    QMenu* coverageMenu() const { return coverageMenu_; }
    // The panel's texts after the book menu, in order (hidden ones left out).
    QStringList coverageTexts() const;

private:
    QListView* buildResultList();
    QScrollArea* buildEntryPage();
    WorkbenchHeader* buildEntryHeader(QWidget* page);
    QHBoxLayout* buildPronunciation(QWidget* page);
    QHBoxLayout* buildOccurrencesHeader(QWidget* page);
    QWidget* buildCoveragePanel();
    // The symbols, tinted from the palette in force.
    void applyIcons();
    corpus::StrongsStore* strongs() const;
    corpus::VocabStore* vocab() const;
    void renderMain();
    void renderEntry();
    void renderHeader();
    void renderOccurrences();
    void renderCoverage();
    void renderPicker();

    QString query_;
    QList<corpus::StrongsEntry> results_;
    std::optional<corpus::StrongsEntry> entry_;
    QList<std::int64_t> occurrenceIDs_;
    std::int64_t occurrenceTotal_ = 0;
    std::optional<corpus::VocabStore::Status> status_;
    std::int64_t encounterCount_ = 0;
    std::optional<std::int64_t> occurrenceBook_;
    QList<std::pair<std::int64_t, std::int64_t>> occurrenceBooks_;
    int selectCount_ = 0;

    QLineEdit* field_;
    QStackedWidget* main_;
    QListView* list_;
    WorkbenchResultModel* model_;
    EmptyStateView* empty_;
    QScrollArea* scroll_;
    QToolButton* back_;
    QLabel* speaker_ = nullptr;
    WorkbenchHeader* header_;
    QToolButton* noteButton_;
    QWidget* pickerWidget_;
    QButtonGroup* picker_;
    QLabel* pronounce_;
    QLabel* partOfSpeech_;
    QLabel* language_;
    QLabel* badge_;
    QLabel* definition_;
    QWidget* articles_;
    QVBoxLayout* articlesLayout_;
    QLabel* occurrencesHeader_;
    QToolButton* bookFilter_;
    QMenu* bookFilterMenu_;
    QWidget* rows_;
    QVBoxLayout* rowsLayout_;
    QLabel* more_;
    QWidget* coverage_;
    QToolButton* coverageButton_;
    QMenu* coverageMenu_;
    QLabel* lemmaCount_;
    QLabel* encountered_;
    QLabel* known_;
};

}  // namespace app
