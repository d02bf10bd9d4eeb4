#pragma once
#include "app/tabs/TabBody.h"
#include "desk/ResearchCite.h"
#include "desk/ResearchQueryText.h"
#include "desk/ResearchResults.h"
#include "desk/ResearchScope.h"
#include "desk/ResearchSections.h"
#include "desk/Summarize.h"

#include <QMap>
#include <QTimer>
#include <QUuid>
#include <memory>
#include <optional>

class QLabel;
class QNetworkAccessManager;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace desk {
class LayoutController;
class ResearchRunner;
}  // namespace desk
namespace platform {
class Settings;
}

namespace app {

struct PaneEnvironment;
class FlowLayout;
class ScopeChip;

// The body of a research tab: one question over the whole desk. Typing searches 0.18 s after the
// last key (Return at once); the results show as sections under a bar of scope chips. The tab state
// keeps the query ("q") and the chosen scope ("scope"), so a restored desk shows the same search,
// and others start a search by writing "q".
class ResearchTabView : public TabBody {
    Q_OBJECT
public:
    using Scope = desk::ResearchScope;
    static constexpr int debounceMilliseconds = 180;

    ResearchTabView(const PaneEnvironment& env, const layout_model::Pane& pane,
                    const layout_model::TabDescriptor& tab, QWidget* parent = nullptr);
    ~ResearchTabView() override;

    void refresh(const layout_model::Pane& pane, const layout_model::TabDescriptor& tab) override;

    QString query() const { return query_; }
    // As if typed: writes "q" and schedules the debounced search.
    void setQuery(const QString& query);
    Scope scope() const { return scope_; }
    void setScope(Scope scope);
    const desk::ResearchResults& results() const { return results_; }
    const QStringList& emphasis() const { return emphasis_; }

    // Asks the question and returns at once: the list keeps the last results until the answer
    // arrives (a newer question supersedes an unanswered one).
    void runSearch(const QString& query);
    // True while a question asked has not been answered yet.
    bool searching() const;
    void submitQuery();
    void clearQuery();
    void toggleScope(Scope scope);
    void openGoTo();
    void requestModules();

    qsizetype hitCount(Scope scope) const { return desk::hitCount(scope, results_); }
    QString countLabel(Scope scope) const { return desk::countLabel(scope, results_); }
    std::optional<desk::ResearchQueryText::Jump> referenceJump() const;
    QString bookName(std::int64_t book) const;
    QString commentatorName(const QString& source) const;
    // The summary (shown only with the setting "summarizeProbe" on).
    bool summaryOffered() const;
    void startSummary();
    void openCitedVerse(const desk::Summarize::Sentence& sentence);
    const std::optional<desk::Summarize::Draft>& draft() const { return draft_; }
    const std::optional<QString>& draftError() const { return draftError_; }
    bool drafting() const { return drafting_; }
    // Tests shorten the summary request's time-out.
    void setSummaryTimeout(int milliseconds) { summaryTimeout_ = milliseconds; }

    // The sections the list shows now.
    QList<desk::ResearchSections::Section> sections() const;

    // Tests shorten the debounce; the timer is the pending search.
    QTimer& debounceTimer() { return debounce_; }
    QLineEdit* field() const { return field_; }
    QToolButton* clearButton() const { return clear_; }
    QWidget* scopeBar() const { return scopeBar_; }
    QList<ScopeChip*> scopeChips() const;
    QWidget* list() const { return list_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSearchBar(double factor);
    QScrollArea* buildResultList();
    void restoreFromTab(const layout_model::TabDescriptor& tab);
    void resultsArrived(const QString& question, const desk::ResearchResults& results);
    void queryChanged(const QString& text);
    void tabQueryChanged(const std::optional<QString>& q);
    void activatePane();
    void writeScope();
    // The pane a hit opens in: the most recent other pane, or a new one with Ctrl held.
    QUuid targetPane();
    // The pane a person or place opens in: the desk's people tab, else beside this tab; a new pane
    // with Ctrl held.
    QUuid peoplePane();
    desk::ResearchCite cite() const;
    // Binds the result rows' requests to the controller and this tab's scope.
    void connectSections();
    double scaleFactor() const;
    double rowSize() const;
    void render();
    void tintClearButton();
    void applyAppearance();
    void renderScopeBar();
    void paintSearchIcon(bool focused);
    void renderList();
    QWidget* semanticStatusRow();
    QWidget* emptyState(const QString& trimmed);
    QWidget* summaryPanel();
    QWidget* sectionWidget(const desk::ResearchSections::Section& section, bool goTo = false);

    desk::LayoutController* controller_;
    desk::ResearchSections* sections_ = nullptr;
    platform::Settings* settings_;
    QUuid paneID_;
    QString query_;
    desk::ResearchResults results_;
    QStringList emphasis_;
    Scope scope_ = Scope::all;
    // The scope in place when the last question was asked.
    Scope askedScope_ = Scope::all;
    QTimer debounce_;
    QString pendingQuery_;
    Qt::KeyboardModifiers clickModifiers_;
    bool settingField_ = false;
    // The tab's state as last stored: what a typed question or a chosen scope is written over.
    QMap<QString, QString> storedState_;
    std::optional<desk::Summarize::Draft> draft_;
    std::optional<QString> draftError_;
    bool drafting_ = false;
    // Every search counts up: a summary that ends after a newer search is not shown.
    quint64 searchGeneration_ = 0;
    int summaryTimeout_ = desk::Summarize::timeoutMilliseconds;
    QNetworkAccessManager* network_ = nullptr;
    // Made at the first search; answers off the window's thread.
    std::unique_ptr<desk::ResearchRunner> runner_;

    QWidget* searchBar_;
    QLabel* icon_;
    QLineEdit* field_;
    QToolButton* clear_;
    QWidget* scopeBar_;
    FlowLayout* scopeFlow_;
    QScrollArea* scroll_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
};

}  // namespace app
