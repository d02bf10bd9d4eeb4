#pragma once
#include "VaultKit/VaultModel.h"
#include "VaultTestSupport.h"
#include "platform/Settings.h"
#include "platform/SystemSearch.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace vaulttest {

// A vault model over a temporary vault folder, with its index and settings in a temporary home.
class VaultModelFixture : public ::testing::Test {
protected:
    testsupport::TempHome home;
    QTemporaryDir vaultDir;
    platform::RecordingSystemSearch* search = nullptr;  // owned by the model
    std::unique_ptr<VaultKit::VaultModel> vault;

    void SetUp() override {
        bookTable();  // the passes parse references with the shipped book table
        makeModel();
    }
    void makeModel() {
        auto recording = std::make_unique<platform::RecordingSystemSearch>();
        search = recording.get();
        vault = std::make_unique<VaultKit::VaultModel>(platform::Settings::standard(), std::move(recording));
        vault->setUITest(false);
    }
    QString vaultPath(const QString& relPath = {}) const {
        return relPath.isEmpty() ? vaultDir.path() : vaultDir.path() + "/" + relPath;
    }
    void write(const QString& relPath, const QByteArray& bytes) { writeFile(vaultPath(relPath), bytes); }
    QByteArray read(const QString& relPath) const { return readFile(vaultPath(relPath)); }
    bool exists(const QString& relPath) const { return QFileInfo::exists(vaultPath(relPath)); }
    // Opens the vault and lets the pass it asked for end.
    void openAndSettle() {
        vault->openVault(vaultDir.path());
        settle();
    }
    void settle() {
        ASSERT_TRUE(testsupport::waitUntil([&] { return !vault->isScanning(); }, 20000));
    }
    // Asks for a pass and waits for its end.
    void pass() {
        const auto before = vault->revision();
        vault->rescan();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !vault->isScanning() && vault->revision() > before; },
                                           20000));
    }
    std::optional<VaultKit::NoteRow> row(const QString& relPath) const {
        return vault->index() ? vault->index()->note(relPath) : std::nullopt;
    }
};

}  // namespace vaulttest
