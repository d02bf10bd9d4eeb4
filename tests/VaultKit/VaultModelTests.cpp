#include "VaultKit/NoteScaffold.h"
#include "VaultKit/VaultBookmark.h"
#include "VaultKit/VaultModel.h"
#include "VaultTestSupport.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace VaultKit;
using vaulttest::readFile;
using vaulttest::writeFile;

namespace {

class VaultModelTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
    QTemporaryDir vaultDir;
    std::unique_ptr<VaultModel> vault;

    void SetUp() override {
        vaulttest::bookTable();  // the passes parse references with the shipped book table
        vault = std::make_unique<VaultModel>(platform::Settings::standard());
    }
    QString vaultPath(const QString& relPath) const { return vaultDir.path() + "/" + relPath; }
    // Opens the vault and lets the pass it asked for end.
    void openAndSettle() {
        vault->openVault(vaultDir.path());
        settle();
    }
    void settle() {
        ASSERT_TRUE(testsupport::waitUntil([&] { return !vault->isScanning(); }, 20000));
    }
};

}  // namespace

TEST_F(VaultModelTest, WithoutAVaultNothingIsFoundWrittenOrScanned) {
    EXPECT_FALSE(vault->vaultURL());
    EXPECT_EQ(vault->index(), nullptr);
    EXPECT_EQ(vault->existingNotePath(QString("Studies"), "John 3 Study"), std::nullopt);
    EXPECT_EQ(vault->createNote(QString("Studies"), "John 3 Study", "body"), std::nullopt);
    vault->appendStudyLog("\n## entry\n", "December 16, 2026", "2026-12-16");
    vault->rescan();
    EXPECT_FALSE(vault->isScanning());
    EXPECT_TRUE(QDir(vaultDir.path()).isEmpty());
    // Nothing remembered: nothing opens.
    vault->openRememberedVault();
    EXPECT_FALSE(vault->vaultURL());
}

TEST_F(VaultModelTest, NewNotesTakeTheFirstFreeNameInTheNotesFolder) {
    openAndSettle();
    EXPECT_EQ(vault->notesFolder(), "Tovramere Study");
    // The notes folder and the subfolder are created on the way.
    EXPECT_EQ(vault->createNote(QString("Research"), "Title", "one"), "Tovramere Study/Research/Title.md");
    EXPECT_EQ(readFile(vaultPath("Tovramere Study/Research/Title.md")), "one");

    EXPECT_EQ(vault->createNote(std::nullopt, "Romans 8", "a"), "Tovramere Study/Romans 8.md");
    EXPECT_EQ(vault->createNote(std::nullopt, "Romans 8", "b"), "Tovramere Study/Romans 8 2.md");
    QDir().mkpath(vaultPath("Tovramere Study/Romans 8 3.md"));  // a folder takes the name as well
    EXPECT_EQ(vault->createNote(std::nullopt, "Romans 8", "c"), "Tovramere Study/Romans 8 4.md");
    EXPECT_EQ(readFile(vaultPath("Tovramere Study/Romans 8.md")), "a");
    EXPECT_EQ(readFile(vaultPath("Tovramere Study/Romans 8 4.md")), "c");

    // Finding never numbers and never creates folders.
    EXPECT_EQ(vault->existingNotePath(std::nullopt, "Romans 8"), "Tovramere Study/Romans 8.md");
    EXPECT_EQ(vault->existingNotePath(std::nullopt, "Romans 9"), std::nullopt);
    EXPECT_EQ(vault->existingNotePath(QString("Words"), "Romans 8"), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(vaultPath("Tovramere Study/Words")));

    // The notes folder is the reader's setting.
    vault->setNotesFolder("Notes/Bible");
    EXPECT_EQ(platform::Settings::standard().stringValue("vault.notesFolder"), "Notes/Bible");
    EXPECT_EQ(vault->createNote(QString("Studies"), "John 3 Study", "x"),
              "Notes/Bible/Studies/John 3 Study.md");
    EXPECT_EQ(vault->existingNotePath(QString("Studies"), "John 3 Study"),
              "Notes/Bible/Studies/John 3 Study.md");
}

TEST_F(VaultModelTest, NothingIsWrittenOutsideTheVault) {
    openAndSettle();
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.path(), vaultPath("Linked")));
    const struct {
        const char* notesFolder;
        const char* subfolder;
        const char* title;
    } cases[] = {
        {"../escape", "Studies", "Note"},
        {"Tovramere Study", "../../..", "Note"},
        {"Tovramere Study", "Studies", "../../../Note"},
        {"Linked", "Studies", "Note"},
        {"", "", "Linked/Note"},
    };
    for (const auto& c : cases) {
        vault->setNotesFolder(c.notesFolder);
        EXPECT_EQ(vault->createNote(QString(c.subfolder), c.title, "body"), std::nullopt) << c.title;
        EXPECT_EQ(vault->existingNotePath(QString(c.subfolder), c.title), std::nullopt) << c.title;
        vault->appendStudyLog("entry", "date", c.title);
    }
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(vaultDir.path()).dir().filePath("escape")));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(vaultDir.path()).dir().filePath("Note.md")));
}

TEST_F(VaultModelTest, TheStudyLogGetsAHeaderOnceThenEntriesAppended) {
    openAndSettle();
    const QString day = vaultPath("Tovramere Study/Study Log/2026-12-16.md");
    vault->appendStudyLog("\n## 9:00 AM · 1 hr\n\n", "December 16, 2026", "2026-12-16");
    EXPECT_EQ(readFile(day), "# Study Log — December 16, 2026\n\n## 9:00 AM · 1 hr\n\n");
    vault->appendStudyLog("\n## 3:00 PM · 5 min\n\nRead: [[John 3]]\n", "ignored", "2026-12-16");
    EXPECT_EQ(
        readFile(day),
        "# Study Log — December 16, 2026\n\n## 9:00 AM · 1 hr\n\n\n## 3:00 PM · 5 min\n\nRead: [[John 3]]\n");

    // A note that cannot be read as text is left alone.
    const QString broken = vaultPath("Tovramere Study/Study Log/2026-12-17.md");
    writeFile(broken, QByteArray("\xff\xfe broken"));
    vault->appendStudyLog("entry", "December 17, 2026", "2026-12-17");
    EXPECT_EQ(readFile(broken), QByteArray("\xff\xfe broken"));
}

TEST_F(VaultModelTest, WritesAskForPassesAndRequestsDuringAPassCoalesce) {
    QSignalSpy revisions(vault.get(), &VaultModel::revisionChanged);
    vault->openVault(vaultDir.path());
    ASSERT_NE(vault->index(), nullptr);
    EXPECT_TRUE(vault->isScanning());
    vault->rescan();
    vault->rescan();
    vault->rescan();
    settle();
    // Give a (wrong) third pass the time to show itself.
    testsupport::waitUntil([] { return false; }, 300);
    EXPECT_EQ(vault->revision(), 2);
    EXPECT_EQ(revisions.count(), 2);

    // A new note reaches the index after the pass its creation asked for.
    ASSERT_TRUE(vault->createNote(QString("Studies"), "John 3 Study", "# John 3\n\nliving water"));
    settle();
    EXPECT_EQ(vault->revision(), 3);
    const QList<NoteSearchHit> hits = vault->index()->search("living", 40);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].note.relPath, "Tovramere Study/Studies/John 3 Study.md");
}

TEST_F(VaultModelTest, TheRememberedFolderOpensAtStart) {
    VaultBookmark::save(vaultDir.path(), platform::Settings::standard());
    vault->openRememberedVault();
    EXPECT_EQ(vault->vaultURL(), QDir::cleanPath(vaultDir.path()));
    settle();
}
