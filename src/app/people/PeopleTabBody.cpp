/*
 * Hosts the people view in a pane's tab and hands it each new tab state. Without a controller the
 * constructor stops early and `view_` stays null, so the body is an empty layout and refresh()
 * does nothing.
 */
#include "app/people/PeopleTabBody.h"

#include "app/people/PeopleTabView.h"
#include "app/tabs/PaneEnvironment.h"
#include "platform/Settings.h"

#include <QVBoxLayout>

namespace app {

PeopleTabBody::PeopleTabBody(const PaneEnvironment& env, const layout_model::Pane& pane,
                             const layout_model::TabDescriptor& tab, QWidget* parent)
    : TabBody(tab.id, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!env.controller) return;  // no desk, nothing to browse
    platform::Settings& settings = env.settingsOrStandard();
    view_ = new PeopleTabView(*env.controller, settings, pane.id, tab, this);
    layout->addWidget(view_);
}

void PeopleTabBody::refresh(const layout_model::Pane&, const layout_model::TabDescriptor& tab) {
    if (view_) view_->setTab(tab);
}

}  // namespace app
