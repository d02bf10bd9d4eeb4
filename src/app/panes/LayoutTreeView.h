#pragma once
#include "app/tabs/PaneEnvironment.h"
#include "layout_model/Layout.h"
#include "layout_model/LayoutNode.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

namespace app {

class PaneView;
class SplitView;

// The desk's layout tree on screen: the controller's layout rendered as nested split views with
// a pane view at every leaf. It observes the controller's layout and active pane (and the reader,
// which the tab bodies read) and renders again after each change of them; a change only of what a
// view keeps for itself (a settled scroll offset) renders nothing, and neither does a setting: the
// panes and the bodies that show one observe the settings themselves.
//
// Rendering reconciles instead of rebuilding: a burst of changes is coalesced into one pass on the
// next turn of the event loop (the first one waits until the tree is shown, unless the loop comes
// first); a split view is kept for as long as a split stands at its path, a
// pane view for as long as a pane with its id is anywhere in the tree (moved along when the tree
// around it changes), so a pane's body and its scroll position survive every change that leaves its
// active tab in place. Views no longer in the tree are removed with deleteLater.
class LayoutTreeView : public QWidget {
    Q_OBJECT
public:
    explicit LayoutTreeView(PaneEnvironment env, QWidget* parent = nullptr);
    ~LayoutTreeView() override;

    const PaneEnvironment& environment() const { return env_; }

    // Renders the controller's current state now (a pending pass is then dropped).
    void renderNow();
    bool isRenderPending() const { return renderPending_; }
    // Passes run so far.
    int renderCount() const { return renderCount_; }

    // The view of the root node (a split or a pane view).
    QWidget* rootView() const { return root_; }
    PaneView* paneView(const QUuid& paneID) const;
    QList<PaneView*> paneViews() const;
    // The split view at a path (true = first child); none when no split stands there.
    SplitView* splitView(const QList<bool>& path) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void scheduleRender();
    QWidget* realize(const layout_model::LayoutNode& node, const QList<bool>& path,
                     QHash<QUuid, QPointer<PaneView>>& panes, QHash<QString, QPointer<SplitView>>& splits);

    PaneEnvironment env_;
    QPointer<QWidget> root_;
    QHash<QUuid, QPointer<PaneView>> panes_;
    QHash<QString, QPointer<SplitView>> splits_;
    // Views made for a pane id met twice in one tree (never in a valid layout); dropped next pass.
    QList<QPointer<PaneView>> duplicates_;
    // The layout of the last pass.
    layout_model::Layout rendered_;
    bool renderPending_ = false;
    int renderCount_ = 0;
};

}  // namespace app
