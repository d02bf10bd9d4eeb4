/*
 * Supplies what panes share when they build their tab bodies: a table from tab kind to factory
 * function, and fallbacks for settings and vault that may be absent. PaneView looks up the active
 * tab's kind in its environment's table and calls the maker found there with the pane, the tab and
 * a parent widget.
 */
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
#include "platform/Settings.h"

namespace app {

namespace {

// The body of a kind whose view is built from the pane's environment, the pane and the tab.
template <typename View>
TabBodyMaker viewOf() {
    // Captures nothing, so one maker can serve any number of panes; all it needs arrives as
    // arguments.
    return
        [](const PaneEnvironment& env, const layout_model::Pane& pane, const layout_model::TabDescriptor& tab,
           QWidget* parent) -> TabBody* { return new View(env, pane, tab, parent); };
}

}  // namespace

// Never fails for lack of settings, unlike code that reads the pointer itself:
// PaneToolbar::bodySize, for one, then uses a built-in default.
platform::Settings& PaneEnvironment::settingsOrStandard() const {
    return settings ? *settings : platform::Settings::standard();
}

QHash<layout_model::TabKind, TabBodyMaker> PaneEnvironment::standardBodies() {
    using layout_model::TabKind;
    // A kind left out of this table still shows: PaneView gets an empty maker for it and puts up a
    // PlaceholderTabBody.
    QHash<TabKind, TabBodyMaker> bodies;
    bodies.insert(TabKind::canvas, [](const PaneEnvironment&, const layout_model::Pane&,
                                      const layout_model::TabDescriptor& tab,
                                      QWidget* parent) { return new TabBody(tab.id, parent); });
    bodies.insert(TabKind::scripture, viewOf<ScriptureTabView>());
    bodies.insert(TabKind::topics, viewOf<TopicsTabView>());
    bodies.insert(TabKind::commentary, viewOf<CommentaryTabView>());
    bodies.insert(TabKind::dictionary, viewOf<DictionaryTabView>());
    bodies.insert(TabKind::library, viewOf<LibraryTabView>());
    bodies.insert(TabKind::workbench, viewOf<WorkbenchTabView>());
    bodies.insert(TabKind::map, viewOf<MapTabView>());
    bodies.insert(TabKind::note, [](const PaneEnvironment& env, const layout_model::Pane&,
                                    const layout_model::TabDescriptor& tab,
                                    QWidget* parent) { return new NoteTabBody(env, tab, parent); });
    bodies.insert(TabKind::notes, viewOf<NotesTabBody>());
    bodies.insert(TabKind::search, viewOf<ResearchTabView>());
    bodies.insert(TabKind::people, viewOf<PeopleTabBody>());
    return bodies;
}

// Null without a controller; callers must check the result before use.
VaultKit::VaultModel* PaneEnvironment::vaultModel() const {
    return controller ? controller->vault() : nullptr;
}

}  // namespace app
