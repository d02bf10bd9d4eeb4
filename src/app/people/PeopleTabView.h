#pragma once
#include "desk/PeopleModel.h"
#include "layout_model/TabDescriptor.h"

#include <QUuid>
#include <QWidget>
#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QVBoxLayout;

namespace desk {
class LayoutController;
}
namespace platform {
class Settings;
}

namespace app {

class EmptyStateView;

// The body of a people tab: the mode picker over either the people or places list beside the
// selected one's detail, or the dated chapters of the reader's book. The tab's position selects a
// person or place when the view is shown and whenever the desk re-points it; everything else is
// the model's and lasts as long as the view.
class PeopleTabView : public QWidget {
    Q_OBJECT
public:
    // At the standard interface text; they grow with it. The ideal width holds a same-named person's
    // row whole ("Abihail · 2 Chronicles 11:18").
    static constexpr int listMinimumWidth = 150;
    static constexpr int listIdealWidth = 250;
    static constexpr int listMaximumWidth = 380;

    PeopleTabView(desk::LayoutController& controller, platform::Settings& settings, const QUuid& paneID,
                  const layout_model::TabDescriptor& tab, QWidget* parent = nullptr);

    // A change of the tab: a new position is read again.
    void setTab(const layout_model::TabDescriptor& tab);

    desk::PeopleModel& model() { return model_; }
    const QUuid& paneID() const { return paneID_; }

    // --- What the view shows now (tests) ---
    QString searchPlaceholder() const;
    bool showsTimeline() const;
    QStringList listTitles() const;
    // The list's row of the selection; null when the list does not hold it.
    QPushButton* selectedRow() const;
    // The text of every label of the detail (or the empty state), top to bottom.
    QStringList detailTexts() const;
    QStringList timelineTexts() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildModePicker();
    QWidget* buildListPage();
    void connectModels();
    void rebuild();
    void rebuildList();
    void revealSelectedRow();
    void rebuildDetail();
    void rebuildTimeline();
    QWidget* personDetail(const corpus::Person& person);
    QWidget* placeDetail(const corpus::Place& place);
    QWidget* studyNoteButton();
    QWidget* verseList();
    QWidget* header(const QString& title, QList<QWidget*> buttons);
    double scale() const;
    double readingSize() const;

    desk::LayoutController& controller_;
    platform::Settings& settings_;
    QUuid paneID_;
    std::optional<QString> position_;
    desk::PeopleModel model_;

    QButtonGroup* modes_;
    QStackedWidget* pages_;
    QLineEdit* search_;
    QSplitter* split_;
    QScrollArea* listScroll_;
    QWidget* listContent_;
    QVBoxLayout* listLayout_;
    QStackedWidget* detailStack_;
    EmptyStateView* emptyState_ = nullptr;
    QScrollArea* detailScroll_;
    QScrollArea* timelineScroll_;
};

}  // namespace app
