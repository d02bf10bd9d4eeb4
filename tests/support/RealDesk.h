#pragma once
#include "app/panes/LayoutTreeView.h"
#include "app/panes/PaneView.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "layout_model/Layout.h"
#include "support/Artifacts.h"
#include "support/TestSupport.h"

#include <QSize>
#include <memory>

namespace platform {
class Settings;
}
namespace VaultKit {
class VaultModel;
}

namespace testsupport {

// A desk on the build's real databases for window tests. Construction registers the bundled fonts, points
// the resource folder at the build's and gives the standard settings a file in a temporary home; `open`
// then builds the reader, the store registry and the desk controller, so a test first sets what the reader
// reads at start. Everything is undone on destruction, also when an assertion ended the test early (the
// resource folder override would otherwise leak into the next test of the process).
class RealDesk {
public:
    RealDesk();
    ~RealDesk();
    RealDesk(const RealDesk&) = delete;
    RealDesk& operator=(const RealDesk&) = delete;

    static QString resource(const QString& name) { return resourcesDir() + "/" + name; }
    QString homePath() const { return home_.path(); }
    platform::Settings& settings();

    // `uiTest` is the store registry's (no semantic search); the vault, when given, outlives the desk.
    void open(bool uiTest = false, VaultKit::VaultModel* vault = nullptr);
    desk::ReaderModel& reader() { return *reader_; }
    desk::StoreRegistry& stores() { return *stores_; }
    desk::LayoutController& controller() { return *controller_; }

    // Shows the desk's pane tree in a window of `size` at the screen's origin; null when the window system
    // never exposed it.
    app::LayoutTreeView* show(QSize size);
    // The same after putting `layout` (or a layout of the one pane) on the desk.
    app::LayoutTreeView* show(const layout_model::Layout& layout, QSize size);
    app::LayoutTreeView* show(const layout_model::Pane& pane, QSize size);
    app::LayoutTreeView* tree() { return tree_.get(); }
    // The body of the pane `id` in the shown tree, cast to its view type (null when it is another).
    template <typename Body>
    Body* body(const QUuid& id) {
        app::PaneView* pane = tree_ ? tree_->paneView(id) : nullptr;
        return pane ? qobject_cast<Body*>(pane->body()) : nullptr;
    }

private:
    TempHome home_;
    std::unique_ptr<desk::ReaderModel> reader_;
    std::unique_ptr<desk::StoreRegistry> stores_;
    std::unique_ptr<desk::LayoutController> controller_;
    std::unique_ptr<app::LayoutTreeView> tree_;
};

}  // namespace testsupport
