/*
 * Gives the pane tests short builders for layouts, synthetic mouse input and a fixture that shows
 * a layout in real widgets. SetUp redirects the process-wide resource folder and settings and
 * fills the databases before the reader opens them. A test then calls show(), which makes the
 * controller if there is none, gives it the layout and builds a new tree over it. The tree works
 * through raw pointers to the controller and the settings, so it has to go before the controller
 * does. Rendering and saving are deferred, which is why show() flushes the save and settles the
 * tree before it returns.
 */
#pragma once
// The pane tree's test bench: a temporary home, fixture scripture (with a few more books than the
// shared fixture: Romans 1 and Matthew 5 among them) and apparatus databases, the desk models over
// them and a layout tree view of the controller.
#include "app/panes/LayoutTreeView.h"
#include "app/panes/PaneView.h"
#include "app/panes/SplitDivider.h"
#include "app/panes/SplitView.h"
#include "app/panes/StandardTabBodies.h"
#include "app/panes/TabChip.h"
#include "app/scripture/ScriptureTabView.h"
#include "app/tabs/TabBody.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "layout_model/Layout.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

namespace panestest {

using layout_model::Axis;
using layout_model::Layout;
using layout_model::LayoutNode;
using layout_model::Pane;
using layout_model::Split;
using layout_model::TabDescriptor;
using layout_model::TabKind;

// The save delay show() gives the controller. A change made after show() may reach the layout file
// only after this pause, so a test that reads the file has to flush or wait.
constexpr int kSaveIntervalMs = 200;

inline TabDescriptor tab(TabKind kind, std::optional<QString> position = std::nullopt,
                         QMap<QString, QString> state = {}) {
    return TabDescriptor::make(kind, {}, std::move(position), std::move(state));
}

// Each call makes a new id, so two panes built from the same tabs are still different panes. Keep
// the returned value: view() finds the widget by that id.
inline Pane pane(QList<TabDescriptor> tabs, std::int64_t active = 0) {
    return Pane(QUuid::createUuid(), std::move(tabs), active);
}

inline LayoutNode split(LayoutNode first, LayoutNode second, Axis axis = Axis::horizontal,
                        double ratio = 0.5) {
    return LayoutNode(Split{axis, ratio, std::move(first), std::move(second)});
}

// The verses and books the scripture tab needs beyond the shared fixture.
inline const char* kExtraScripture = R"SQL(
INSERT INTO books VALUES (2, 'Exodus', 'exodus', 40, 'Exod'), (40, 'Matthew', 'matthew', 28, 'Matt'),
                         (45, 'Romans', 'romans', 16, 'Rom');
INSERT INTO verses VALUES
 (1050026, 1, 50, 26, 'So Joseph died, being an hundred and ten years old.'),
 (40005001, 40, 5, 1, 'And seeing the multitudes, he went up into a mountain.'),
 (40005003, 40, 5, 3, 'Blessed are the poor in spirit: for theirs is the kingdom of heaven.'),
 (43004010, 43, 4, 10, 'Jesus answered and said unto her, If thou knewest the gift of God.'),
 (45001001, 45, 1, 1, 'Paul, a servant of Jesus Christ, called to be an apostle.'),
 (45001016, 45, 1, 16, 'For I am not ashamed of the gospel of Christ.'),
 (45001017, 45, 1, 17, 'For therein is the righteousness of God revealed from faith to faith.');
INSERT INTO verses WITH RECURSIVE n(v) AS (SELECT 2 UNION ALL SELECT v + 1 FROM n WHERE v < 32)
 SELECT 45001000 + v, 45, 1, v, 'Verse ' || v || ' of the chapter: because that which may be known of God '
        || 'is manifest in them; for God hath shewed it unto them, and they became vain in their imaginations.'
 FROM n WHERE v NOT IN (16, 17);
INSERT INTO red_spans VALUES (40005003, 0, 66), (43004010, 0, 64);
)SQL";

// The position is in the widget's own coordinates and the global one is derived from it, so the
// two agree. `buttons` is the state after the event: the left button for a press or a drag, none
// for the release. Delivery is synchronous, so the event can live on the stack.
inline void sendMouse(QWidget* widget, QEvent::Type type, QPointF position, Qt::MouseButtons buttons) {
    QMouseEvent event(type, position, widget->mapToGlobal(position), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A press on a divider, moves to the given points of its split, and a release.
inline void dragDivider(app::SplitDivider* divider, const QList<QPointF>& pointsInSplit,
                        bool release = true) {
    QWidget* split = divider->parentWidget();
    const QPointF start(divider->width() / 2.0, divider->height() / 2.0);
    sendMouse(divider, QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Mapped afresh for each move, because the divider may have moved under the pointer since the
    // last one. With the divider's left edge at 500, a point at 600 is 100 in its coordinates;
    // once the edge is at 600, the same point is 0.
    for (const QPointF& point : pointsInSplit)
        sendMouse(divider, QEvent::MouseMove, divider->mapFrom(split, point), Qt::LeftButton);
    // Without the release the button stays down, so a test can look at the split in the middle of
    // a drag. With no points, press and release fall on the same spot.
    if (release) {
        const QPointF last = pointsInSplit.isEmpty() ? start : divider->mapFrom(split, pointsInSplit.last());
        sendMouse(divider, QEvent::MouseButtonRelease, last, Qt::NoButton);
    }
}

inline void flushDeletes() {
    // processEvents() alone does not carry out deleteLater(), so the deferred deletes are sent by
    // hand. Otherwise findChildren() could still return widgets that have already been replaced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

struct PanesTest : ::testing::Test {
    // Members are destroyed in reverse order, so both temporary folders outlive the reader and the
    // stores that are declared after them.
    testsupport::TempHome home;
    QTemporaryDir resources;
    std::unique_ptr<desk::ReaderModel> reader;
    std::unique_ptr<desk::StoreRegistry> stores;
    std::unique_ptr<desk::LayoutController> controller;
    std::unique_ptr<app::LayoutTreeView> tree;

    void SetUp() override {
        platform::Resources::setFolderOverride(resources.path());
        // Has to come before the first use of settings(), which returns whatever the standard
        // settings are at that moment.
        platform::Settings::resetStandard(home.settingsFile());
        // The paged chapter: the continuous column has tests of its own.
        settings().setValue("readingFlow", "paged");
        const QString kjv = resources.path() + "/kjv_core.sqlite";
        testsupport::buildDatabase(kjv, "kjv_core.sql");
        testsupport::runSQL(kjv, kExtraScripture);
        testsupport::buildDatabase(resources.path() + "/apparatus.sqlite", "apparatus.sql");
        // Opened only now, when the extra books and verses are already in the file.
        reader = std::make_unique<desk::ReaderModel>(kjv, chaptersFolder(), settings(), false);
        stores = std::make_unique<desk::StoreRegistry>(false);
    }
    void TearDown() override {
        // The tree goes first, since its environment points to the controller. The controller goes
        // next, while the reader and the stores it refers to still exist.
        tree.reset();
        controller.reset();
        platform::Resources::setFolderOverride({});
    }

    // Where typeset chapters are read from; none by default.
    virtual QString chaptersFolder() const { return resources.path() + "/no-chapters"; }
    platform::Settings& settings() { return platform::Settings::standard(); }

    // Called by showTree() for each new tree, so the controller must exist by then. A fixture can
    // override it to change what the panes are given.
    virtual app::PaneEnvironment environment() {
        app::PaneEnvironment env;
        env.controller = controller.get();
        env.settings = &settings();
        env.bodies = app::standardTabBodies();
        env.timing = DodozadAre::ReadingTiming{5, 30, 40};
        return env;
    }

    // A controller with `root` as its layout and the tree view over it, laid out at the size.
    void show(const LayoutNode& root, QSize size = {1000, 600}) {
        // A second show() keeps the controller and only replaces its layout. A test that has reset
        // the controller gets a new one here, over the current reader and stores.
        if (!controller) {
            controller = std::make_unique<desk::LayoutController>(*reader, nullptr, *stores, false);
            controller->persistence().setDebounceInterval(kSaveIntervalMs);
        }
        controller->replaceLayout(Layout(root));
        // Writes out any save the new layout has scheduled, so that a later save comes from the
        // test's own changes.
        controller->persistence().flush();
        showTree(size);
    }
    void showTree(QSize size = {1000, 600}) {
        // The new tree is built before the assignment destroys the old one. Pointers taken from
        // the earlier tree's views dangle from here on.
        tree = std::make_unique<app::LayoutTreeView>(environment());
        tree->resize(size);
        tree->show();
        settle();
    }
    // Runs the pending render pass and whatever it posted.
    void settle() {
        QCoreApplication::processEvents();
        // The events just processed may have rendered already, so this renders only what is still
        // pending. Timers that are not yet due are not waited for.
        if (tree && tree->isRenderPending()) tree->renderNow();
        QCoreApplication::processEvents();
    }

    // Only the id is used, so the copy a test kept still finds its pane after the tabs have
    // changed.
    app::PaneView* view(const Pane& p) const { return tree->paneView(p.id); }
    QString layoutFile() const { return home.supportDir() + "/layout.json"; }
};

}  // namespace panestest
