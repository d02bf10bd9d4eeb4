#include "app/panes/PaneEnvironment.h"

#include "app/panes/ScriptureTabView.h"
#include "app/panes/TabBody.h"
#include "app/panes/TopicsTabView.h"
#include "app/tabs/DictionaryTabView.h"
#include "app/tabs/LibraryTabView.h"
#include "app/tabs/WorkbenchTabView.h"

namespace app {

QHash<layout_model::TabKind, TabBodyMaker> PaneEnvironment::standardBodies() {
    QHash<layout_model::TabKind, TabBodyMaker> bodies;
    bodies.insert(layout_model::TabKind::canvas,
                  [](const PaneEnvironment&, const layout_model::Pane&,
                     const layout_model::TabDescriptor& tab) { return new TabBody(tab.id); });
    bodies.insert(
        layout_model::TabKind::scripture,
        [](const PaneEnvironment& env, const layout_model::Pane& pane,
           const layout_model::TabDescriptor& tab) { return new ScriptureTabView(env, pane, tab); });
    bodies.insert(layout_model::TabKind::topics,
                  [](const PaneEnvironment& env, const layout_model::Pane& pane,
                     const layout_model::TabDescriptor& tab) { return new TopicsTabView(env, pane, tab); });
    bodies.insert(
        layout_model::TabKind::dictionary,
        [](const PaneEnvironment& env, const layout_model::Pane& pane,
           const layout_model::TabDescriptor& tab) { return new DictionaryTabView(env, pane, tab); });
    bodies.insert(layout_model::TabKind::library,
                  [](const PaneEnvironment& env, const layout_model::Pane& pane,
                     const layout_model::TabDescriptor& tab) { return new LibraryTabView(env, pane, tab); });
    bodies.insert(layout_model::TabKind::workbench,
                  [](const PaneEnvironment& env, const layout_model::Pane& pane,
                     const layout_model::TabDescriptor& tab) { return new WorkbenchTabView(env, pane, tab); });
    return bodies;
}

}  // namespace app
