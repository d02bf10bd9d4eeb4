/*
 * Builds a complete, throwaway setting for one test: redirected home variables, a small scripture
 * database, a vault folder, and the reader, stores, vault model and controller that work over
 * them. A test writes notes to disk, has the model read them through openVault or pass, then lays
 * out a desk or shows views. Those two calls wait for the scan and then for the index queries, so
 * that checks look at settled state. Views take the controller as a plain pointer, so a derived
 * fixture must drop its views before the base TearDown.
 */
#pragma once
// The vault views' test bench: a temporary home (with its own desktop trash), fixture scripture,
// a vault model over a temporary vault folder with its real index, and the desk controller over
// both.
#include "VaultKit/BookTable.h"
#include "VaultKit/VaultModel.h"
#include "app/notes/NoteTabView.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "layout_model/Layout.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace vaultviews {

using layout_model::Layout;
using layout_model::LayoutNode;
using layout_model::Pane;
using layout_model::TabDescriptor;
using layout_model::TabKind;

// The ids are book * 1000000 + chapter * 1000 + verse: 45008028 is book 45, chapter 8, verse 28,
// the same numbers as in the next three columns.
inline const char* kExtraScripture = R"SQL(
INSERT INTO books VALUES (45, 'Romans', 'romans', 16, 'Rom');
INSERT INTO verses VALUES (45008001, 45, 8, 1, 'There is therefore now no condemnation to them which are in Christ Jesus.'),
 (45008028, 45, 8, 28, 'And we know that all things work together for good to them that love God.');
)SQL";

struct VaultViewsTest : ::testing::Test {
    testsupport::TempHome home;
    QTemporaryDir resources;
    QTemporaryDir vaultDir;
    QTemporaryDir xdg;
    QByteArray oldHome, oldData;
    // Declared in the order they depend on each other. TearDown resets the controller before the
    // vault it points to; the reader and stores last until the fixture itself is destroyed.
    std::unique_ptr<desk::ReaderModel> reader;
    std::unique_ptr<desk::StoreRegistry> stores;
    std::unique_ptr<VaultKit::VaultModel> vault;
    std::unique_ptr<desk::LayoutController> controller;

    void SetUp() override {
        // Asked for before the folder override below: the temporary resource folder gets no more
        // than kjv_core.sqlite.
        VaultKit::BookTable::shared();  // the passes parse references with the shipped table
        oldHome = qgetenv("HOME");
        oldData = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", QFile::encodeName(xdg.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(xdg.path() + "/data"));
        platform::Resources::setFolderOverride(resources.path());
        platform::Settings::resetStandard(home.settingsFile());
        const QString kjv = resources.path() + "/kjv_core.sqlite";
        // The base script goes first, since the extra rows need its books and verses tables.
        testsupport::buildDatabase(kjv, "kjv_core.sql");
        testsupport::runSQL(kjv, kExtraScripture);
        reader = std::make_unique<desk::ReaderModel>(kjv, resources.path() + "/no-chapters",
                                                     platform::Settings::standard(), false);
        stores = std::make_unique<desk::StoreRegistry>(false);
        vault = std::make_unique<VaultKit::VaultModel>(platform::Settings::standard());
        controller = std::make_unique<desk::LayoutController>(*reader, vault.get(), *stores, false);
    }
    void TearDown() override {
        // A dialog or menu left open could still refer to the models. deleteLater keeps this
        // loop's pointers valid when one dialog owns another, and sending the DeferredDelete
        // events destroys them now, before the controller and vault go.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(widget) || qobject_cast<QMenu*>(widget)) widget->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        controller.reset();
        vault.reset();
        platform::Resources::setFolderOverride({});
        qputenv("HOME", oldHome);
        // A null array means the variable was not set at all, which differs from set but empty, so
        // it is unset again here.
        if (oldData.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", oldData);
    }

    QString vaultPath(const QString& relPath = {}) const {
        return relPath.isEmpty() ? vaultDir.path() : vaultDir.path() + "/" + relPath;
    }
    // Changes the disk and not the model, so call pass afterwards when the vault is already open.
    // A failed ASSERT here leaves this helper but not the calling test.
    void write(const QString& relPath, const QByteArray& text) {
        QDir().mkpath(QFileInfo(vaultPath(relPath)).absolutePath());
        QFile file(vaultPath(relPath));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // A missing file and an empty one both give an empty array; exists tells them apart.
    QByteArray read(const QString& relPath) const {
        QFile file(vaultPath(relPath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool exists(const QString& relPath) const { return QFileInfo::exists(vaultPath(relPath)); }
    void openVault() {
        vault->openVault(vaultDir.path());
        settle();
    }
    void settle() {
        // The scan is waited for first, because views may ask the index again when it ends.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !vault->isScanning(); }, 20000));
        answered();
    }
    // The views ask the index off the window's thread: their answers are in.
    void answered() {
        ASSERT_TRUE(testsupport::waitUntil([&] { return vault->queries().waiting() == 0; }, 20000));
        QCoreApplication::processEvents();
    }
    // A pass after files changed under the model's feet.
    void pass() {
        // Taken before the rescan: isScanning may still be false just after the request, so a
        // higher revision is what proves that a pass has finished.
        const auto before = vault->revision();
        vault->rescan();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !vault->isScanning() && vault->revision() > before; },
                                           20000));
        answered();
    }
    // A missing index or note fails the test but returns an empty row, so the caller goes on
    // without dereferencing nothing.
    VaultKit::NoteRow row(const QString& relPath) const {
        const auto found = vault->index() ? vault->index()->note(relPath) : std::nullopt;
        EXPECT_TRUE(found.has_value()) << relPath.toStdString();
        return found.value_or(VaultKit::NoteRow{});
    }
    // A desk of the given panes.
    void desk(const LayoutNode& root) { controller->replaceLayout(Layout(root)); }
    static Pane pane(QList<TabDescriptor> tabs) { return Pane(QUuid::createUuid(), std::move(tabs), 0); }
    static TabDescriptor noteTab(const QString& relPath) {
        return TabDescriptor::make(TabKind::note, relPath);
    }
    QStringList noteTabPaths() const {
        QStringList paths;
        for (const Pane& p : controller->layout().panes())
            for (const TabDescriptor& t : p.tabs)
                if (t.kind == TabKind::note) paths.append(t.resourceID);
        return paths;
    }

    // The visible dialog of that object name, once it is shown.
    template <typename T = QDialog>
    static T* dialog(const QString& objectName) {
        // Stays null when the wait runs out, so callers must check it. When several widgets match,
        // the last one visited is returned.
        T* found = nullptr;
        testsupport::waitUntil(
            [&] {
                for (QWidget* widget : QApplication::allWidgets())
                    if (auto* d = qobject_cast<T*>(widget);
                        d && d->objectName() == objectName && d->isVisible())
                        found = d;
                return found != nullptr;
            },
            2000);
        return found;
    }
    static QStringList actionTexts(const QMenu* menu) {
        QStringList texts;
        for (QAction* action : menu->actions()) texts.append(action->isSeparator() ? "—" : action->text());
        return texts;
    }
    static QAction* action(const QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text) return a;
        return nullptr;
    }
};

// Note tabs shown in windows of their own, closed before the desk goes.
struct NoteTabViewsTest : VaultViewsTest {
    std::vector<std::unique_ptr<app::NoteTabView>> views;

    void TearDown() override {
        views.clear();
        VaultViewsTest::TearDown();
    }
    // The fixture owns the view. Growth of the vector moves the owning pointers and not the views,
    // so earlier results stay valid until TearDown.
    app::NoteTabView* show(const layout_model::TabDescriptor& tab) {
        views.push_back(std::make_unique<app::NoteTabView>(controller.get(), tab));
        views.back()->resize(700, 500);
        views.back()->show();
        QCoreApplication::processEvents();
        return views.back().get();
    }
};

}  // namespace vaultviews
