#pragma once
#include "app/commentary/CompareCommentaryView.h"
#include "app/tabs/TabBody.h"
#include "corpus/CommentaryStore.h"
#include "desk/CommentaryTabState.h"

#include <QPointer>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

class QLabel;
class QMenu;
class QPushButton;
class QStackedLayout;
class QTextBrowser;
class QToolButton;

namespace desk {
class LayoutController;
class ReaderModel;
}  // namespace desk
namespace platform {
class Settings;
}

namespace app {

struct PaneEnvironment;
class CompareCommentaryView;

// The body of a commentary tab: one commentator's notes on one chapter, or, while the tab's
// "compare" state is "1", the comparison of several commentators on one verse. While "follow" is
// "1" the tab shows the chapter at the top of the reading view and keeps the note on the verse
// being read at the top of its column, scrolling only when that note changes.
//
// The column is one read-only document: the introduction's disclosure, then per note a heading
// (a link that jumps the reader to the note's verse) and the note through the shared linked text.
// A long chapter is filled in steps after the first paint, the rows near the top (and any row a
// sync scrolls to) first. The tab writes only "source" of its state.
class CommentaryTabView : public TabBody {
    Q_OBJECT
public:
    using Chapter = desk::CommentaryTabState::Chapter;

    CommentaryTabView(const PaneEnvironment& env, const layout_model::Pane& pane,
                      const layout_model::TabDescriptor& tab, QWidget* parent = nullptr);
    ~CommentaryTabView() override;

    void refresh(const layout_model::Pane& pane, const layout_model::TabDescriptor& tab) override;

    // --- Copy and cite (the texts come from desk::CommentaryTabState) ---
    void copyWithCitation(const corpus::CommentaryEntry& entry, std::int64_t book, std::int64_t chapter);
    // The row's menu: "Copy with Citation", a divider, then the cite items.
    QMenu* entryContextMenu(const corpus::CommentaryEntry& entry, std::int64_t book, std::int64_t chapter,
                            QWidget* parent);

    // --- Actions ---
    void activatePane();
    void chooseSource(const corpus::CommentarySource& source);
    void openComparison();
    void jumpReaderToVerse(const corpus::CommentaryEntry& entry, std::int64_t book, std::int64_t chapter);
    // True when the link was acted on.
    bool handleURL(const QString& href);
    void setShowIntro(bool show);

    // --- What is shown (tests) ---
    enum class Face { missing, comparison, chapter };
    Face face() const { return face_; }
    Chapter shownChapterNow() const { return shown_; }
    QString shownSourceID() const { return source_; }
    bool showIntro() const { return showIntro_; }
    std::optional<std::int64_t> lastSyncedEntryID() const { return lastSynced_; }
    const QList<corpus::CommentaryEntry>& entries() const { return entries_; }
    const std::optional<corpus::CommentaryEntry>& introduction() const { return intro_; }
    // The entry whose heading is at the top of the column (after the deferred scrolls ran).
    std::optional<std::int64_t> topEntryID() const;
    // How many rows are in the document so far.
    qsizetype filledRows() const { return filled_; }
    void fillAll();
    QTextBrowser* column() const { return column_; }
    QToolButton* sourceMenu() const { return sourceMenu_; }
    QLabel* scopeLabel() const { return scope_; }
    QLabel* chapterLabel() const { return chapterLabel_; }
    QPushButton* compareButton() const { return compare_; }
    QString emptyStateText() const { return emptyShown_; }
    CompareCommentaryView* comparison() const { return comparison_; }
    QWidget* missingState() const { return missing_; }
    // The column's plain text (headings, introduction and notes as drawn).
    QString columnText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void buildHeader();
    QTextBrowser* buildColumn();
    QWidget* buildMissing();
    void updateHeader();
    void rebuildDocument();
    void applyAppearance();
    void fillUpTo(qsizetype row);
    void fillMoreLater();
    void syncToReader();
    void scrollToEntry(std::int64_t entryID);
    void showIntroOnFirstVisit(std::int64_t book, std::int64_t chapter, bool hasIntro);
    void applyColumnMargins();
    std::optional<corpus::CommentaryEntry> entryAt(const QPoint& viewportPoint) const;
    void onControllerChanged();

    const PaneEnvironment& env_;
    desk::LayoutController& controller_;
    platform::Settings& settings_;
    QUuid paneID_;
    layout_model::TabDescriptor tab_;

    Face face_ = Face::chapter;
    bool appeared_ = false;
    Chapter shown_{0, 0};
    QString source_;
    bool showIntro_ = false;
    std::optional<std::int64_t> lastSynced_;
    QList<corpus::CommentaryEntry> entries_;
    std::optional<corpus::CommentaryEntry> intro_;
    QString emptyShown_;
    // Document position of each filled row's heading, by row.
    QList<int> rowStarts_;
    qsizetype filled_ = 0;
    bool fillPending_ = false;
    int scrollGeneration_ = 0;

    QStackedLayout* faces_ = nullptr;
    QWidget* chapterFace_ = nullptr;
    QWidget* header_ = nullptr;
    QToolButton* sourceMenu_ = nullptr;
    QLabel* scope_ = nullptr;
    QLabel* chapterLabel_ = nullptr;
    QPushButton* compare_ = nullptr;
    QTextBrowser* column_ = nullptr;
    QWidget* missing_ = nullptr;
    QPointer<CompareCommentaryView> comparison_;
};

}  // namespace app
