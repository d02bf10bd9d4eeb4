#pragma once
#include "app/panes/TabBody.h"
#include "layout_model/Pane.h"
#include "layout_model/TabDescriptor.h"
#include "layout_model/TabKind.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

namespace desk {
class LayoutController;
}

namespace app {

struct PaneEnvironment;

// One pane of the desk: its top row (the tab strip), a separator line, and the body of its active
// tab, with the active-pane marker drawn over the top edge.
//
// The pane is re-given its state on every published change of the desk, but keeps its body as long
// as the active tab's id stays the same and only hands the new state to the body; a different tab
// (or none) discards the body and builds the new one, fading it in when the active index changed.
// Two tabs therefore never share a body's view state. Nothing here deletes a widget from inside its
// own event handler: the chips ask the controller on the next turn of the event loop.
class PaneView : public QWidget {
    Q_OBJECT
public:
    static constexpr int markerHeight = 2;
    static constexpr int fadeMs = 100;

    // `env` must outlive the view (the tree owns it).
    explicit PaneView(const PaneEnvironment& env, QWidget* parent = nullptr);
    ~PaneView() override;

    void setPane(const layout_model::Pane& pane);
    const layout_model::Pane& pane() const { return pane_; }

    // Whether the marker is drawn: the controller's active pane is this one.
    bool showsActiveMarker() const { return active_; }
    // The active tab's body; none when the pane has no active tab.
    TabBody* body() const { return body_; }
    QWidget* topRow() const { return topRow_; }
    QWidget* contentArea() const { return content_; }
    QList<QToolButton*> tabChips() const { return chips_; }

    // The title that names a tab everywhere in the window.
    static QString tabTitle(const desk::LayoutController& controller, const layout_model::TabDescriptor& tab);
    // The symbol name of a kind's icon.
    static QString tabIcon(layout_model::TabKind kind);
    // The interface text scale factor for the setting's text: 1, 1.12, 1.25 or 1.4.
    static double textScaleFactor(const QString& raw);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateTopRow();
    void updateBody(bool activeIndexChanged);
    void updateMarker();
    void fadeIn(QWidget* widget);

    const PaneEnvironment& env_;
    layout_model::Pane pane_;
    bool hasPane_ = false;
    bool active_ = false;

    QWidget* topRow_;
    QHBoxLayout* chipRow_;
    QList<QToolButton*> chips_;
    QStringList chipKey_;
    QWidget* content_;
    QPointer<TabBody> body_;
    QWidget* marker_;
};

}  // namespace app
