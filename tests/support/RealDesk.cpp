/*
 * Builds a working desk for window tests in stages: the constructor redirects resources and
 * settings, open creates the models, and show puts them in a window. The show overloads that take
 * a layout or pane use the controller, so open must come first. The destructor takes the same
 * chain down again.
 */
#include "support/RealDesk.h"

#include "DodozadAre/Fonts.h"
#include "app/panes/StandardTabBodies.h"
#include "platform/Resources.h"
#include "platform/Settings.h"

#include <QTest>

namespace testsupport {

RealDesk::RealDesk() {
    DodozadAre::Fonts::registerBundledFonts(resourcesDir());
    platform::Resources::setFolderOverride(resourcesDir());
    platform::Settings::resetStandard(home_.settingsFile());
}

RealDesk::~RealDesk() {
    // Users go before what they use: the tree holds the controller's pointer, and the controller
    // was built on the reader and the stores.
    tree_.reset();
    controller_.reset();
    stores_.reset();
    reader_.reset();
    platform::Resources::setFolderOverride({});
}

platform::Settings& RealDesk::settings() { return platform::Settings::standard(); }

void RealDesk::open(bool uiTest, VaultKit::VaultModel* vault) {
    reader_ = std::make_unique<desk::ReaderModel>(resource("kjv_core.sqlite"), resource("Chapters"),
                                                  settings(), false);
    stores_ = std::make_unique<desk::StoreRegistry>(uiTest);
    controller_ = std::make_unique<desk::LayoutController>(*reader_, vault, *stores_, false);
}

app::LayoutTreeView* RealDesk::show(const layout_model::Layout& layout, QSize size) {
    controller_->replaceLayout(layout);
    return show(size);
}

app::LayoutTreeView* RealDesk::show(QSize size) {
    tree_ = std::make_unique<app::LayoutTreeView>(
        app::PaneEnvironment{controller_.get(), &settings(), app::standardTabBodies(), {}});
    tree_->setWindowTitle(QStringLiteral("Tovramere Study"));
    tree_->resize(size);
    tree_->move(0, 0);
    tree_->show();
    // On a timeout the caller gets null, but the tree stays owned here and tree() still returns
    // it.
    return QTest::qWaitForWindowExposed(tree_.get()) ? tree_.get() : nullptr;
}

app::LayoutTreeView* RealDesk::show(const layout_model::Pane& pane, QSize size) {
    return show(layout_model::Layout(layout_model::LayoutNode(pane)), size);
}

}  // namespace testsupport
