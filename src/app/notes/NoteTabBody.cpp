/*
 * Fills a tab with one NoteTabView and passes calls on to it: a refresh hands over the tab's
 * descriptor and ignores the pane, and a request for the keyboard goes straight through.
 */
#include "app/notes/NoteTabBody.h"

#include "app/notes/NoteTabView.h"
#include "app/tabs/PaneEnvironment.h"

#include <QVBoxLayout>

namespace app {

NoteTabBody::NoteTabBody(const PaneEnvironment& env, const layout_model::TabDescriptor& tab, QWidget* parent)
    : TabBody(tab.id, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new NoteTabView(env.controller, tab, this);
    layout->addWidget(view_);
}

void NoteTabBody::takeKeyboard() { view_->takeKeyboard(); }

void NoteTabBody::refresh(const layout_model::Pane&, const layout_model::TabDescriptor& tab) {
    view_->setTab(tab);
}

}  // namespace app
