#include "app/panes/LayoutTreeView.h"
#include "desk/SplitRatios.h"

#include "app/panes/PaneView.h"
#include "app/panes/SplitView.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/TabKindPolicy.h"

#include <QTimer>
#include <utility>

namespace app {

using layout_model::LayoutNode;

LayoutTreeView::LayoutTreeView(PaneEnvironment env, QWidget* parent) : QWidget(parent), env_(std::move(env)) {
    setObjectName(QStringLiteral("layoutTreeView"));
    desk::LayoutController* controller = env_.controller;
    // The tree renders again for the layout, the active pane and the reader only. A layout that
    // changed only in what a view keeps for itself (a settled scroll) is saved but not drawn again:
    // that would re-run the chapter's queries for nothing. A setting changes no tree: the panes and
    // bodies that show one observe the settings themselves.
    connect(controller, &desk::LayoutController::layoutChanged, this, [this] {
        if (!renderPending_ &&
            desk::TabKindPolicy::differsOnlyInViewOwnState(rendered_, env_.controller->layout()))
            return;
        scheduleRender();
    });
    connect(controller, &desk::LayoutController::activePaneIDChanged, this, &LayoutTreeView::scheduleRender);
    connect(&controller->reader(), &desk::ReaderModel::changed, this, &LayoutTreeView::scheduleRender);
    // The first pass waits for the size the tree is shown at: a chapter laid out at a stand-in width
    // would be laid out again at once.
    scheduleRender();
}

void LayoutTreeView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (renderPending_) renderNow();
}

LayoutTreeView::~LayoutTreeView() = default;

void LayoutTreeView::scheduleRender() {
    if (renderPending_) return;
    renderPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (renderPending_) renderNow();
    });
}

void LayoutTreeView::renderNow() {
    renderPending_ = false;
    ++renderCount_;
    rendered_ = env_.controller->layout();
    const QList<QPointer<PaneView>> duplicates = std::exchange(duplicates_, {});
    QHash<QUuid, QPointer<PaneView>> panes;
    QHash<QString, QPointer<SplitView>> splits;
    QWidget* root = realize(env_.controller->layout().root, {}, panes, splits);
    if (root != root_) {
        root->setParent(this);
        root->setGeometry(rect());
        root->show();
        root_ = root;
    }
    // Whatever was not taken again has left the tree.
    for (const QPointer<PaneView>& view : std::as_const(panes_))
        if (view && !panes.contains(view->pane().id)) {
            view->hide();
            view->deleteLater();
        }
    for (auto it = splits_.cbegin(); it != splits_.cend(); ++it)
        if (it.value() && splits.value(it.key()) != it.value()) {
            it.value()->hide();
            it.value()->deleteLater();
        }
    for (const QPointer<PaneView>& view : duplicates)
        if (view) {
            view->hide();
            view->deleteLater();
        }
    panes_ = std::move(panes);
    splits_ = std::move(splits);
}

QWidget* LayoutTreeView::realize(const LayoutNode& node, const QList<bool>& path,
                                 QHash<QUuid, QPointer<PaneView>>& panes,
                                 QHash<QString, QPointer<SplitView>>& splits) {
    if (const layout_model::Split* split = node.asSplit()) {
        const QString name = desk::SplitRatios::spaceName(path);
        SplitView* view = splits_.value(name);
        if (!view) view = new SplitView(*env_.controller, this);
        splits.insert(name, view);
        view->setSplit(split->axis, split->ratio, path);
        QWidget* first = realize(split->first, path + QList<bool>{true}, panes, splits);
        QWidget* second = realize(split->second, path + QList<bool>{false}, panes, splits);
        view->setChildren(first, second);
        return view;
    }
    const layout_model::Pane& pane = *node.asPane();
    PaneView* view = panes_.value(pane.id);
    // Pane ids are unique in a valid tree; a repeated id still gets a view of its own.
    if (panes.contains(pane.id)) {
        view = new PaneView(env_, this);
        duplicates_.append(view);
    } else {
        if (!view) view = new PaneView(env_, this);
        panes.insert(pane.id, view);
    }
    view->setPane(pane);
    return view;
}

PaneView* LayoutTreeView::paneView(const QUuid& paneID) const { return panes_.value(paneID); }

QList<PaneView*> LayoutTreeView::paneViews() const {
    QList<PaneView*> views;
    for (const layout_model::Pane& pane : env_.controller->layout().panes())
        if (PaneView* view = panes_.value(pane.id)) views.append(view);
    return views;
}

SplitView* LayoutTreeView::splitView(const QList<bool>& path) const {
    return splits_.value(desk::SplitRatios::spaceName(path));
}

void LayoutTreeView::resizeEvent(QResizeEvent*) {
    if (root_) root_->setGeometry(rect());
}

}  // namespace app
