#pragma once
#include "app/reference/ReferenceTabBody.h"
#include "corpus/LibraryStore.h"
#include "desk/LibraryTabState.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QFontMetrics;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QHBoxLayout;

namespace app {

class CiteMenu;
class EmptyStateView;
class ProseView;

// The body of a library tab: one classic work of the library database, its table of contents
// beside the open section, a search inside the work, previous and next, and a cite menu quoting the
// section's first paragraph. The work, the visibility of the contents and the last section opened
// live in the tab state ("work", "toc", "section"), so a restored desk reopens the same place; the
// contents, the open section, the query and its hits belong to this view.
class LibraryTabView : public ReferenceTabBody {
    Q_OBJECT
public:
    static constexpr std::int64_t searchLimit = 30;
    static constexpr qsizetype citeGraphemes = 900;

    struct SectionGroup {
        QString label;
        QList<corpus::LibrarySection> sections;
        bool operator==(const SectionGroup&) const = default;
    };
    // Design sizes of the reader for a reading size (0 or absent reads as 14).
    struct ReaderSizes {
        double title = 0;
        double text = 0;
        double lineSpacing = 0;
        bool operator==(const ReaderSizes&) const = default;
        static ReaderSizes forBodySize(double bodySize);
    };

    LibraryTabView(const PaneEnvironment& env, const layout_model::Pane& pane,
                   const layout_model::TabDescriptor& tab, QWidget* parent = nullptr);
    ~LibraryTabView() override;

    void refresh(const layout_model::Pane& pane, const layout_model::TabDescriptor& tab) override;

    // "work" when the state has it (unchanged, even empty), else the store's first work, else
    // "antiquities".
    QString workID() const;
    bool showsContents() const;
    // Runs of equal book labels in contents order; a label that comes back starts a new group.
    static QList<SectionGroup> groups(const QList<corpus::LibrarySection>& contents);
    QList<SectionGroup> groups() const { return groups(contents_); }
    void loadWork();
    void workChanged();
    void openSection(std::int64_t ord);
    // Searches the work for the query; fewer than two characters find nothing.
    void search();
    void setQuery(const QString& query);
    // The callout the cite menu writes: the open section's first paragraph, cut to 900 graphemes.
    QString sendToNoteBlock() const;
    // "<work title>, <section label>"
    QString citeHeading() const;
    // The first paragraph of a text as it is cited (before the callout is made).
    static QString citedParagraph(const QString& text);
    bool handleURL(const QString& href);
    void toggleContents();
    void chooseWork(const QString& id);
    void previousSectionAction();
    void nextSectionAction();
    void activatePane();
    void scrollToTop();
    bool offersPrevious() const;
    bool offersNext() const;

    const QList<corpus::LibrarySection>& contents() const { return contents_; }
    const std::optional<corpus::LibrarySection>& current() const { return current_; }
    const QString& query() const { return query_; }
    const QList<corpus::LibrarySection>& hits() const { return hits_; }

    QToolButton* contentsButton() const { return contentsButton_; }
    // None without a library store.
    QToolButton* workButton() const { return workButton_; }
    QMenu* workMenu() const { return workMenu_; }
    QLabel* yearLabel() const { return year_; }
    QLineEdit* searchField() const { return field_; }
    QTreeWidget* contentsList() const { return list_; }
    ProseView* text() const { return text_; }
    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }
    CiteMenu* citeMenu() const { return citeMenu_; }
    bool showsMissingCorpus() const;
    bool showsSection() const;
    // The headings of the contents list, top to bottom ("Matches" first when there are hits).
    QStringList contentsHeadings() const;

    // `text` cut to `width` at a word boundary, ending in "…" when cut.
    static QString wordElided(const QString& text, const QFontMetrics& metrics, int width);
    // As wordElided, but a text whose words in `terms` would be cut off loses its head instead
    // ("…" and a few words before the first of them), so the match stays in view.
    static QString matchElided(const QString& text, const QStringList& terms, const QFontMetrics& metrics,
                               int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTopBar(QHBoxLayout* bar);
    void buildContentsList();
    void buildReader();
    // The question's words (and their spellings) that the matches mark.
    QStringList searchTerms() const;
    // The bar's symbols and the labels' colours, from the palette in force.
    void applyColors();
    corpus::LibraryStore* store() const;
    std::optional<corpus::LibraryWork> work() const;
    desk::LibraryTabState state() const;
    void writeState(const desk::LibraryTabState& state);
    void renderTopBar();
    void renderContents();
    void renderReader();
    void watchClicks(QWidget* root);
    // Marks the open section's row (semibold, accent) without rebuilding the list.
    void markOpenRow();

    QUuid paneID_;
    QList<corpus::LibrarySection> contents_;
    std::optional<corpus::LibrarySection> current_;
    QString query_;
    QList<corpus::LibrarySection> hits_;

    QToolButton* contentsButton_;
    QToolButton* workButton_ = nullptr;
    QMenu* workMenu_ = nullptr;
    QLabel* year_ = nullptr;
    QLineEdit* field_;
    QStackedWidget* main_;
    EmptyStateView* missing_;
    QSplitter* split_;
    QTreeWidget* list_;
    QHash<std::int64_t, QTreeWidgetItem*> rows_;
    QTreeWidgetItem* markedRow_ = nullptr;
    QHash<std::int64_t, QTreeWidgetItem*> hitRows_;  // the matches' rows, by section
    QTreeWidgetItem* markedHit_ = nullptr;
    QStackedWidget* reader_;
    EmptyStateView* choose_;
    ProseView* text_;
    QPushButton* previous_;
    QPushButton* next_;
    QWidget* citeSlot_;
    QHBoxLayout* citeLayout_;
    CiteMenu* citeMenu_ = nullptr;
};

}  // namespace app
