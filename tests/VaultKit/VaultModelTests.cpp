// The vault model's state, opening, passes, watching and publishing.
#include "VaultKit/VaultBookmark.h"
#include "VaultKit/VaultModel.h"
#include "VaultModelFixture.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QSignalSpy>

using namespace VaultKit;
using vaulttest::readFile;
using vaulttest::writeFile;

namespace {

using VaultModelTest = vaulttest::VaultModelFixture;

// Builds the item a pass is expected to publish for a note: the path serves both as the id, after
// "note:", and as the last field.
platform::SearchableItem noteItem(const QString& relPath, const QString& title) {
    return {"note:" + relPath, "notes", title, relPath};
}

}  // namespace

TEST_F(VaultModelTest, WithoutAVaultNothingIsFoundWrittenOrScanned) {
    EXPECT_FALSE(vault->vaultURL());
    EXPECT_EQ(vault->index(), nullptr);
    EXPECT_EQ(vault->existingNotePath(QString("Studies"), "John 3 Study"), std::nullopt);
    EXPECT_EQ(vault->createNote(QString("Studies"), "John 3 Study", "body"), std::nullopt);
    // Neither this append nor the rescan has a vault to act on. The empty folder, the revision of
    // 0 and the idle scanner below show that both did nothing.
    vault->appendStudyLog("\n## entry\n", "December 16, 2026", "2026-12-16");
    vault->rescan();
    EXPECT_FALSE(vault->isScanning());
    EXPECT_FALSE(vault->isWatching());
    EXPECT_EQ(vault->revision(), 0);
    EXPECT_TRUE(QDir(vaultDir.path()).isEmpty());
    // Nothing remembered: nothing opens.
    vault->openRememberedVault();
    EXPECT_FALSE(vault->vaultURL());
    EXPECT_EQ(vault->folderTree(), std::nullopt);
}

TEST_F(VaultModelTest, RequestsDuringAPassCoalesceIntoOneMore) {
    QSignalSpy revisions(vault.get(), &VaultModel::revisionChanged);
    vault->openVault(vaultDir.path());
    ASSERT_NE(vault->index(), nullptr);
    EXPECT_EQ(vault->indexPath(), home.supportDir() + "/vault-index.sqlite");
    EXPECT_TRUE(vault->isScanning());
    // Opening has already started the first pass. These three requests arrive while it runs and
    // share a single follow-up, so the revision ends at 2 and not at 4.
    vault->rescan();
    vault->rescan();
    vault->rescan();
    settle();
    // Give a (wrong) third pass the time to show itself.
    ASSERT_TRUE(testsupport::runTimersDueWithin(300));
    EXPECT_EQ(vault->revision(), 2);
    EXPECT_EQ(revisions.count(), 2);

    // A new note reaches the index after the pass its creation asked for.
    QSignalSpy counts(vault.get(), &VaultModel::noteCountChanged);
    // No rescan is requested here: creating the note asks for the third pass itself.
    ASSERT_TRUE(vault->createNote(QString("Studies"), "John 3 Study", "# John 3\n\nliving water"));
    settle();
    EXPECT_EQ(vault->revision(), 3);
    EXPECT_EQ(vault->noteCount(), 1);
    // The spy was attached after the first two passes, so it sees just the change from 0 notes to
    // 1.
    EXPECT_EQ(counts.count(), 1);
    const QList<NoteSearchHit> hits = vault->index()->search("living", 40);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].note.relPath, "Tovramere Study/Studies/John 3 Study.md");
}

TEST_F(VaultModelTest, AModelDestroyedDuringAPassNeitherCrashesNorCallsBack) {
    // Two hundred notes with links and references give the pass enough work to be still running
    // when the model is destroyed.
    for (int i = 0; i < 200; ++i) write(QString("n%1.md").arg(i), "# Note\n\n[[Other]] John 3:16");
    vault->openVault(vaultDir.path());
    ASSERT_TRUE(vault->isScanning());
    int calls = 0;
    QObject::connect(vault.get(), &VaultModel::revisionChanged, [&] { ++calls; });
    vault.reset();
    // The condition is never true, so this waits out the full 300 ms and gives a late callback
    // time to show itself.
    testsupport::waitUntil([] { return false; }, 300);
    EXPECT_EQ(calls, 0);
}

TEST_F(VaultModelTest, AChangeTwoFoldersDeepLeadsToAPass) {
    write("a/b/Deep.md", "# Deep\n\none");
    // Set before the vault opens, so the short delays are in place when watching begins.
    vault->setWatcherTiming({50, 100});
    openAndSettle();
    ASSERT_TRUE(vault->isWatching());
    const auto before = vault->revision();
    // Another program's write, through the file system (inotify) only.
    writeFile(vaultPath("a/b/Deep.md"), "# Deep\n\ntwo words");
    // Waits for a newer revision and for an idle scanner, because one write may lead to more than
    // one pass and the search below should see the settled index.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return vault->revision() > before && !vault->isScanning(); }, 10000));
    EXPECT_EQ(vault->index()->search("words", 40).size(), 1);
}

TEST_F(VaultModelTest, EveryPassReplacesTheNotesDomain) {
    // Seeds one item of another domain, which has to survive, and one note item with no file
    // behind it, which the pass has to remove.
    search->index({{"other:1", "elsewhere", "kept", ""}, noteItem("Gone.md", "Gone")});
    write("b.md", "# Beta");
    write("a.md", "# Alpha");
    openAndSettle();
    EXPECT_EQ(search->items(), (QList<platform::SearchableItem>{{"other:1", "elsewhere", "kept", ""},
                                                                noteItem("a.md", "Alpha"),
                                                                noteItem("b.md", "Beta")}));
    // An emptied vault empties the domain too.
    QFile::remove(vaultPath("a.md"));
    QFile::remove(vaultPath("b.md"));
    pass();
    EXPECT_EQ(search->items(), (QList<platform::SearchableItem>{{"other:1", "elsewhere", "kept", ""}}));
}

// A pass copies its write-ahead log back at its end (closing no longer does, so that the quit never
// waits for it): the index file alone holds what the pass wrote, and a new model finds it all.
TEST_F(VaultModelTest, APassLeavesItsNotesInTheIndexFileItself) {
    for (int i = 0; i < 30; ++i)
        write(QString("n%1.md").arg(i), QString("# Note %1\nOn John 3:16.\n").arg(i).toUtf8());
    openAndSettle();
    const QString index = vault->indexPath(), alone = home.path() + "/alone.sqlite";
    // Copies the main database file alone, without its write-ahead log, and while the model is
    // still open. Notes that were only in the log would be absent from the copy, and closing
    // cannot have been what moved them.
    ASSERT_TRUE(QFile::copy(index, alone));
    {
        auto copy = VaultIndex::openForReading(alone);
        EXPECT_EQ(copy->allNotes().size(), 30);
    }
    // The first model is destroyed before its successor is made, so the two never hold the same
    // index file at once.
    vault.reset();
    makeModel();
    openAndSettle();
    ASSERT_TRUE(vault->index());
    EXPECT_EQ(vault->index()->allNotes().size(), 30);
    // The range starts and ends at the same number, a single verse: the John 3:16 that each of the
    // 30 notes mentions.
    EXPECT_EQ(vault->index()->notesInRange(43003016, 43003016).size(), 30);
}

TEST_F(VaultModelTest, UnderUITestPassesRunButNothingIsPublished) {
    search->index({noteItem("Old.md", "Old")});
    vault->setUITest(true);
    write("a.md", "# Alpha");
    openAndSettle();
    EXPECT_EQ(vault->revision(), 1);
    EXPECT_EQ(vault->noteCount(), 1);
    // The old item is still there although the pass found another note: under UI test the domain
    // is neither filled nor cleared.
    EXPECT_EQ(search->items(), (QList<platform::SearchableItem>{noteItem("Old.md", "Old")}));
}

TEST_F(VaultModelTest, TheLegacyNotesFolderIsAdoptedOnceOnly) {
    // One row per state of the vault folder and of the stored flag. The legacy name is adopted
    // when it exists, even as a plain file, the current name does not, and the check has not been
    // made before.
    struct Case {
        const char* name;
        QStringList folders;      // made in the vault before it opens
        QStringList files;        // likewise, as plain files
        bool checkedBefore;       // "vault.notesFolderChecked" already true
        const char* notesFolder;  // afterwards
    };
    const Case cases[] = {
        {"legacy only", {"Velmaran Study"}, {}, false, "Velmaran Study"},
        {"neither", {}, {}, false, "Tovramere Study"},
        {"both", {"Velmaran Study", "Tovramere Study"}, {}, false, "Tovramere Study"},
        {"legacy as a file", {}, {"Velmaran Study"}, false, "Velmaran Study"},
        {"already checked", {"Velmaran Study"}, {}, true, "Tovramere Study"},
    };
    for (const Case& c : cases) {
        // Settings outlive each opening, so the folder name an earlier case stored has to go, and
        // the flag is set to what this case needs.
        platform::Settings::standard().remove("vault.notesFolder");
        platform::Settings::standard().setValue("vault.notesFolderChecked", c.checkedBefore);
        QTemporaryDir folder;
        for (const QString& f : c.folders) QDir().mkpath(folder.path() + "/" + f);
        for (const QString& f : c.files) writeFile(folder.path() + "/" + f, "x");
        vault->openVault(folder.path());
        EXPECT_EQ(vault->notesFolder(), c.notesFolder) << c.name;
        EXPECT_TRUE(vault->notesFolderChecked()) << c.name;
        // The temporary folder is deleted at the end of the iteration, so its pass has to finish
        // first.
        settle();
    }
    // A second vault after the check changes nothing, whatever it holds.
    platform::Settings::standard().remove("vault.notesFolder");
    QTemporaryDir second;
    QDir().mkpath(second.path() + "/Velmaran Study");
    vault->openVault(second.path());
    // The loop left the flag set, so the legacy folder in this vault is not looked for and the
    // default name applies.
    EXPECT_EQ(vault->notesFolder(), "Tovramere Study");
    settle();
}

TEST_F(VaultModelTest, TheRememberedFolderOpensAtStart) {
    // Stores the bookmark directly, as if an earlier run had chosen this folder.
    VaultBookmark::save(vaultDir.path(), platform::Settings::standard());
    vault->openRememberedVault();
    EXPECT_EQ(vault->vaultURL(), QDir::cleanPath(vaultDir.path()));
    EXPECT_TRUE(vault->isWatching());
    settle();
}

TEST_F(VaultModelTest, ChoosingAVault) {
    QList<VaultModel::ChooserRequest> asked;
    // The chooser captures this by reference: empty stands for a cancelled dialog, and filling it
    // in later makes the same chooser accept.
    std::optional<QString> answer;
    vault->setFolderChooser([&](const VaultModel::ChooserRequest& request) {
        asked.append(request);
        return answer;
    });
    vault->chooseVault();  // cancelled
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].message, "Choose the folder where your notes live (an existing vault works too)");
    EXPECT_EQ(asked[0].acceptLabel, "Use This Vault");
    EXPECT_FALSE(vault->vaultURL());
    // Cancelling must leave no bookmark, or the next start would try to open a folder nobody
    // chose.
    EXPECT_FALSE(platform::Settings::standard().contains("vault.bookmark"));

    answer = vaultDir.path();
    vault->chooseVault();
    EXPECT_EQ(vault->vaultURL(), QDir::cleanPath(vaultDir.path()));
    // Choosing a folder both opens it and remembers it for the next start.
    EXPECT_EQ(VaultBookmark::resolve(platform::Settings::standard()), QDir::cleanPath(vaultDir.path()));
    settle();
}

TEST_F(VaultModelTest, RelativePaths) {
    // With no vault open there is no root to measure from, so the bare file name is the answer.
    EXPECT_EQ(vault->relativePath("/elsewhere/Note.md"), "Note.md");
    openAndSettle();
    const QString root = *vault->vaultURL();
    EXPECT_EQ(vault->relativePath(root + "/a/b/Note.md"), "a/b/Note.md");
    EXPECT_EQ(vault->relativePath("/elsewhere/Note.md"), "Note.md");
    // The root has no path below itself, so its own folder name is returned.
    EXPECT_EQ(vault->relativePath(root), QFileInfo(root).fileName());
    EXPECT_EQ(vault->relativePath(root + "/"), "");  // the folder with a slash: its empty last part
    EXPECT_EQ(vault->relativePath(root + "x/Note.md"), "Note.md");  // a sibling sharing the prefix
}
