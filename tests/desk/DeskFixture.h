#pragma once
// The desk controller's test bench: a temporary home, fixture scripture and Strong's databases, a
// writable vocabulary database, and a reader over them.
#include "VaultKit/VaultModel.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "layout_model/Layout.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

namespace desktest {

using layout_model::Axis;
using layout_model::Layout;
using layout_model::LayoutNode;
using layout_model::Pane;
using layout_model::Split;
using layout_model::TabDescriptor;
using layout_model::TabKind;

// Short enough to keep the suite quick, long enough that a burst of changes fits inside it.
constexpr int kSaveIntervalMs = 250;

inline TabDescriptor tab(TabKind kind, std::optional<QString> position = std::nullopt) {
    return TabDescriptor::make(kind, {}, std::move(position));
}

inline Pane pane(QList<TabDescriptor> tabs, std::optional<QString> linkSet = std::nullopt,
                 std::int64_t active = 0) {
    return Pane(QUuid::createUuid(), std::move(tabs), active, std::move(linkSet));
}

inline LayoutNode split(LayoutNode first, LayoutNode second, Axis axis = Axis::horizontal,
                        double ratio = 0.5) {
    return LayoutNode(Split{axis, ratio, std::move(first), std::move(second)});
}

// A layout with its ids left out: kinds, resources, positions, states, link sets, shown tabs, axes and
// ratios, so desks built at different times can be compared.
inline QString shape(const LayoutNode& node) {
    if (const Split* s = node.asSplit())
        return QString("(%1 %2 %3 | %4)")
            .arg(rawValue(s->axis))
            .arg(s->ratio)
            .arg(shape(s->first), shape(s->second));
    const Pane* p = node.asPane();
    QStringList tabs;
    for (const TabDescriptor& t : p->tabs) {
        QStringList state;
        for (auto it = t.state.cbegin(); it != t.state.cend(); ++it) state << it.key() + "=" + it.value();
        tabs << QString("%1:%2@%3{%4}")
                    .arg(rawValue(t.kind), t.resourceID, t.position.value_or("-"), state.join(","));
    }
    return QString("[%1 #%2 %3]").arg(p->linkSet.value_or("-")).arg(p->activeTab).arg(tabs.join(" "));
}
inline QString shape(const Layout& layout) {
    return QString::number(layout.schemaVersion) + shape(layout.root);
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

struct DeskTest : ::testing::Test {
    testsupport::TempHome home;
    QTemporaryDir resources;
    std::unique_ptr<platform::Settings> settings;
    std::unique_ptr<desk::ReaderModel> reader;
    std::unique_ptr<desk::StoreRegistry> stores;

    // `withStrongs` false leaves the registry without a Strong's store.
    void SetUp() override { setUpDesk(true); }
    void TearDown() override { platform::Resources::setFolderOverride({}); }

    void setUpDesk(bool withStrongs) {
        platform::Resources::setFolderOverride(resources.path());
        testsupport::buildDatabase(resources.path() + "/kjv_core.sqlite", "kjv_core.sql");
        if (withStrongs) testsupport::buildDatabase(resources.path() + "/strongs.sqlite", "strongs.sql");
        settings = std::make_unique<platform::Settings>(home.settingsFile());
        reader = std::make_unique<desk::ReaderModel>(resources.path() + "/kjv_core.sqlite",
                                                     resources.path() + "/no-chapters", *settings, false);
        stores = std::make_unique<desk::StoreRegistry>(false);
    }

    std::unique_ptr<desk::LayoutController> make(bool uiTest = false) {
        auto controller = std::make_unique<desk::LayoutController>(*reader, nullptr, *stores, uiTest);
        controller->persistence().setDebounceInterval(kSaveIntervalMs);
        return controller;
    }

    QString layoutFile() const { return home.supportDir() + "/layout.json"; }
    QString studyDeskFile() const { return home.supportDir() + "/studydesk.json"; }
};

// A desk with a vault model over a temporary vault folder, opened by the tests with openVault().
struct VaultDeskTest : DeskTest {
    QTemporaryDir vaultDir;
    std::unique_ptr<VaultKit::VaultModel> vault;
    std::unique_ptr<desk::LayoutController> desk;

    void SetUp() override {
        DeskTest::SetUp();
        // The vault's index passes read references with the shipped book table.
        ASSERT_TRUE(
            QFile::copy(testsupport::resourcesDir() + "/books.json", resources.path() + "/books.json"));
        vault = std::make_unique<VaultKit::VaultModel>(platform::Settings::standard());
        desk = std::make_unique<desk::LayoutController>(*reader, vault.get(), *stores, false);
        desk->persistence().setDebounceInterval(kSaveIntervalMs);
    }
    void TearDown() override {
        settleVault();
        desk.reset();
        vault.reset();  // waits for a running pass
        DeskTest::TearDown();
    }
    void openVault() {
        vault->openVault(vaultDir.path());
        settleVault();
    }
    void settleVault() {
        if (vault) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return !vault->isScanning(); }, 20000));
        }
    }
    QString vaultFile(const QString& relPath) const {
        return QString::fromUtf8(readFile(vaultDir.path() + "/" + relPath));
    }
};

// A desk with its controller made in SetUp.
struct ControllerTest : DeskTest {
    std::unique_ptr<desk::LayoutController> desk;
    void SetUp() override {
        DeskTest::SetUp();
        desk = make();
    }
    // Puts `layout` on the desk with its first pane active, and lets the pending save go.
    void install(const layout_model::Layout& layout) {
        desk->replaceLayout(layout);
        desk->persistence().flush();
    }
};

}  // namespace desktest
