/*
 * Fills a notes tab with a single browser view, built from the pane's environment without margins.
 * Each refresh passes the new tab descriptor to that same view, and the layout makes the view a
 * child of the body.
 */
#include "app/notes/NotesTabBody.h"

#include "app/notes/NotesBrowserTabView.h"
#include "app/tabs/PaneEnvironment.h"
#include "desk/LayoutController.h"

#include <QVBoxLayout>

namespace app {

NotesTabBody::NotesTabBody(const PaneEnvironment& env, const layout_model::Pane& pane,
                           const layout_model::TabDescriptor& tab, QWidget* parent)
    : TabBody(tab.id, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new NotesBrowserTabView(env.controller, env.vaultModel(), pane.id, tab, this);
    layout->addWidget(view_);
}

void NotesTabBody::refresh(const layout_model::Pane&, const layout_model::TabDescriptor& tab) {
    view_->setTab(tab);
}

}  // namespace app
