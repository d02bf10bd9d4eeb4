/*
 * Builds the table that pairs tab kinds with functions creating their body widgets. Filling the
 * table creates no widget: a body comes into being only when its maker is called with an
 * environment, a pane, a tab and a parent. Kinds whose view takes all four arguments go through
 * viewOf, while canvas and note have their own lambdas because their constructors take fewer.
 */
#include "app/panes/StandardTabBodies.h"

#include "app/tabs/PaneEnvironment.h"

#include "app/atlas/MapTabView.h"
#include "app/commentary/CommentaryTabView.h"
#include "app/notes/NoteTabBody.h"
#include "app/notes/NotesTabBody.h"
#include "app/people/PeopleTabBody.h"
#include "app/reference/DictionaryTabView.h"
#include "app/reference/LibraryTabView.h"
#include "app/reference/WorkbenchTabView.h"
#include "app/research/ResearchTabView.h"
#include "app/scripture/ScriptureTabView.h"
#include "app/tabs/TabBody.h"
#include "app/topics/TopicsTabView.h"

namespace app {

namespace {

// The body of a kind whose view is built from the pane's environment, the pane and the tab.
template <typename View>
TabBodyMaker viewOf() {
    // View must derive from TabBody and accept these four arguments in this order, or the
    // instantiation does not compile. The stated return type gives every instantiation the same
    // signature.
    return
        [](const PaneEnvironment& env, const layout_model::Pane& pane, const layout_model::TabDescriptor& tab,
           QWidget* parent) -> TabBody* { return new View(env, pane, tab, parent); };
}

}  // namespace

QHash<layout_model::TabKind, TabBodyMaker> standardTabBodies() {
    using layout_model::TabKind;
    // Inserting a kind a second time would replace its earlier maker, so each kind is inserted
    // once.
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

}  // namespace app
