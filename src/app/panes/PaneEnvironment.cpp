#include "app/panes/PaneEnvironment.h"

#include "app/panes/CommentaryTabView.h"
#include "app/panes/MapTabView.h"
#include "app/panes/NoteTabBody.h"
#include "app/panes/NotesTabBody.h"
#include "app/panes/PeopleTabBody.h"
#include "app/panes/ResearchTabView.h"
#include "app/panes/ScriptureTabView.h"
#include "app/panes/TabBody.h"
#include "app/panes/TopicsTabView.h"
#include "app/panes/reference/DictionaryTabView.h"
#include "app/panes/reference/LibraryTabView.h"
#include "app/panes/reference/WorkbenchTabView.h"
#include "desk/LayoutController.h"

namespace app {

QHash<layout_model::TabKind, TabBodyMaker> PaneEnvironment::standardBodies() {
    QHash<layout_model::TabKind, TabBodyMaker> bodies;
    bodies.insert(layout_model::TabKind::canvas, [](const PaneEnvironment&, const layout_model::Pane&,
                                                    const layout_model::TabDescriptor& tab,
                                                    QWidget* parent) { return new TabBody(tab.id, parent); });
    bodies.insert(
        layout_model::TabKind::scripture,
        [](const PaneEnvironment& env, const layout_model::Pane& pane, const layout_model::TabDescriptor& tab,
           QWidget* parent) { return new ScriptureTabView(env, pane, tab, parent); });
    bodies.insert(
        layout_model::TabKind::topics,
        [](const PaneEnvironment& env, const layout_model::Pane& pane, const layout_model::TabDescriptor& tab,
           QWidget* parent) { return new TopicsTabView(env, pane, tab, parent); });
    bodies.insert(
        layout_model::TabKind::commentary,
        [](const PaneEnvironment& env, const layout_model::Pane& pane, const layout_model::TabDescriptor& tab,
           QWidget* parent) { return new CommentaryTabView(env, pane, tab, parent); });
    bodies.insert(
        layout_model::TabKind::dictionary,
        [](const PaneEnvironment& env, const layout_model::Pane& pane, const layout_model::TabDescriptor& tab,
           QWidget* parent) { return new DictionaryTabView(env, pane, tab, parent); });
    bodies.insert(
        layout_model::TabKind::library,
        [](const PaneEnvironment& env, const layout_model::Pane& pane, const layout_model::TabDescriptor& tab,
           QWidget* parent) { return new LibraryTabView(env, pane, tab, parent); });
    bodies.insert(
        layout_model::TabKind::workbench,
        [](const PaneEnvironment& env, const layout_model::Pane& pane, const layout_model::TabDescriptor& tab,
           QWidget* parent) { return new WorkbenchTabView(env, pane, tab, parent); });
    bodies.insert(layout_model::TabKind::map, [](const PaneEnvironment& env, const layout_model::Pane& pane,
                                                 const layout_model::TabDescriptor& tab, QWidget* parent) {
        return new MapTabView(env, pane, tab, parent);
    });
    bodies.insert(layout_model::TabKind::note, [](const PaneEnvironment& env, const layout_model::Pane&,
                                                  const layout_model::TabDescriptor& tab, QWidget* parent) {
        return new NoteTabBody(env, tab, parent);
    });
    bodies.insert(layout_model::TabKind::notes, [](const PaneEnvironment& env, const layout_model::Pane& pane,
                                                   const layout_model::TabDescriptor& tab, QWidget* parent) {
        return new NotesTabBody(env, pane, tab, parent);
    });
    bodies.insert(
        layout_model::TabKind::search,
        [](const PaneEnvironment& env, const layout_model::Pane& pane, const layout_model::TabDescriptor& tab,
           QWidget* parent) { return new ResearchTabView(env, pane, tab, parent); });
    bodies.insert(
        layout_model::TabKind::people,
        [](const PaneEnvironment& env, const layout_model::Pane& pane, const layout_model::TabDescriptor& tab,
           QWidget* parent) { return new PeopleTabBody(env, pane, tab, parent); });
    return bodies;
}

VaultKit::VaultModel* PaneEnvironment::vaultModel() const {
    return controller ? controller->vault() : nullptr;
}

}  // namespace app
