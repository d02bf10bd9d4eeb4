#pragma once
#include "app/tabs/TabBody.h"
#include "app/topics/TopicDetailView.h"
#include "corpus/ApparatusTypes.h"

#include <QPointer>
#include <optional>

class QLineEdit;
class QListView;
class QSplitter;
class QStackedWidget;
class QLabel;

namespace desk {
class LayoutController;
}
namespace platform {
class Settings;
}

namespace app {

struct PaneEnvironment;
class TopicListModel;

// The body of a topics tab: every topical thread of the apparatus store in a filterable list, and
// the selected one walked through Scripture beside it. The tab's position names the topic to show
// (others set it through the controller); the selection is kept in the tab's state, so that the tab
// shows it again after a visit to another tab; the filter is this view's own. A selected topic stays
// shown while the filter hides its row.
class TopicsTabView : public TabBody {
    Q_OBJECT
public:
    TopicsTabView(const PaneEnvironment& env, const layout_model::Pane& pane,
                  const layout_model::TabDescriptor& tab, QWidget* parent = nullptr);
    ~TopicsTabView() override;

    void refresh(const layout_model::Pane& pane, const layout_model::TabDescriptor& tab) override;

    // Every topic of the apparatus store by name; empty without a store or when the query fails.
    static QList<corpus::TopicSummary> allTopics(const desk::LayoutController& controller);
    // The topics whose name holds `query` in any letter case (untrimmed), in the given order.
    static QList<corpus::TopicSummary> filteredTopics(const QList<corpus::TopicSummary>& topics,
                                                      const QString& query);
    // The placeholder's first line: how many threads (`count`) the open store holds, and from where.
    static QString placeholderSummary(const desk::LayoutController& controller, qsizetype count);

    QString query() const;
    void setQuery(const QString& query);
    std::optional<QString> selectedID() const { return selectedID_; }
    void select(const QString& topicID);
    // The rows the list shows now.
    QList<corpus::TopicSummary> shownTopics() const;
    TopicDetailView* detail() const { return detail_; }
    QWidget* placeholder() const { return placeholder_; }
    QLineEdit* filterField() const { return filter_; }
    QListView* list() const { return list_; }

private:
    QWidget* buildTopicList(double factor);
    QWidget* buildPlaceholder(double factor);
    void selectOnAppear();
    void adoptTabPosition(const std::optional<QString>& position);
    // The selection written to the tab's state, so a view made again for the tab shows it.
    void keepSelection();
    void renderList();
    void renderDetail();

    desk::LayoutController* controller_;
    platform::Settings* settings_;
    QUuid paneID_;
    std::optional<QString> position_;
    layout_model::TabDescriptor tab_;
    std::optional<QString> kept_;  // the topic the tab's state keeps
    std::optional<QString> selectedID_;
    QList<corpus::TopicSummary> all_;
    QSplitter* split_;
    QLineEdit* filter_;
    QListView* list_;
    TopicListModel* model_;
    QStackedWidget* right_;
    QWidget* placeholder_;
    QLabel* summary_;
    QPointer<TopicDetailView> detail_;
};

}  // namespace app
