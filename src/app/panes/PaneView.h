#pragma once
#include "app/panes/PaneDropDelegate.h"
#include "app/tabs/TabBody.h"
#include "layout_model/Pane.h"
#include "layout_model/TabDescriptor.h"
#include "layout_model/TabKind.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QMimeData;
class QScrollArea;

namespace desk {
class LayoutController;
}

namespace app {

struct PaneEnvironment;
class DropHighlight;
class PaneToolbar;
class TabChip;
class TabStripLayout;

// One pane of the desk: its top row (the tab strip in a scroll area, a gap and the pane toolbar), a
// separator line, and the body of its active tab, with the active-pane marker drawn over the top
// edge. The pane is a drop target for tabs and modules and shows where a drag would land.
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
    // One chip per tab in tab order. A chip lives as long as its tab stays in the pane: a publish
    // that changes a title or the active tab updates the chips in place.
    QList<TabChip*> tabChips() const { return chips_; }
    QScrollArea* tabStripArea() const { return stripArea_; }
    PaneToolbar* toolbar() const { return toolbar_; }

    // The tab whose chip is under the pointer. Leaving a chip clears it only when it still names that
    // chip's tab, so entering the next chip before the last one reports its exit keeps the new one.
    std::optional<QUuid> hoveredTab() const { return hoveredTab_; }
    void onTabHover(bool inside, const QUuid& tabID);
    // The drag item of a chip: the tab's id as upper-case UUID text, nothing else.
    static QMimeData* tabDragItem(const layout_model::TabDescriptor& tab);

    // The drop side: the zone under a drag (absent while none hovers), the pane's measured size (zero
    // until laid out) and the delegate that handles the drag events.
    std::optional<DropZone> dropZone() const { return dropZone_; }
    void setDropZone(std::optional<DropZone> zone);
    QSizeF paneSize() const { return paneSize_; }
    PaneDropDelegate dropDelegate();
    DropHighlight* dropHighlight() const { return highlight_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QString title(const layout_model::TabDescriptor& tab) const;
    void updateTopRow();
    void updateChipLooks();
    // Scrolls the strip to the active tab's chip once it is laid out, when the active tab or the row of
    // chips changed (a title change leaves where the reader scrolled the strip).
    void revealActiveChip(bool chipsChanged);
    TabChip* makeChip(const QUuid& tabID);
    void updateBody(bool activeIndexChanged);
    void takeKeyboardIfChosen();
    void updateMarker();
    void fadeIn(QWidget* widget);

    const PaneEnvironment& env_;
    layout_model::Pane pane_;
    bool hasPane_ = false;
    bool active_ = false;

    QWidget* topRow_;
    QHBoxLayout* topLayout_;
    QScrollArea* stripArea_;
    QWidget* strip_;
    TabStripLayout* chipRow_;
    QList<TabChip*> chips_;
    PaneToolbar* toolbar_;
    std::optional<QUuid> hoveredTab_;
    std::optional<QUuid> revealedTab_;
    std::optional<DropZone> dropZone_;
    QSizeF paneSize_;
    DropHighlight* highlight_;
    QWidget* content_;
    QPointer<TabBody> body_;
    // The tab whose chip the reader clicked, until its body is shown and takes the keyboard.
    std::optional<QUuid> chosenTab_;
    QWidget* marker_;
};

}  // namespace app
