// An open note whose file another program swaps for a symbolic link (or whose folder it swaps for a
// link out of the vault) is treated as deleted: the file outside is never read into the note nor
// written, and the reader's text is kept in the recovery folder.
#include "VaultKit/NoteRecovery.h"
#include "VaultKit/VaultModel.h"
#include "VaultKit/VaultPath.h"
#include "VaultModelFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <functional>

using namespace VaultKit;

namespace {

void replaceWithLink(const QString& target, const QString& path) {
    const QString aside = path + ".link";
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(aside).constData()), 0);
    ASSERT_EQ(::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()), 0);
}

struct Swap {
    const char* name;
    const char* note;  // the open note's vault-relative path
    // Replaces the note (or a folder on its way) with a link; `outside` is a folder beside the vault.
    std::function<void(const QString& vault, const QString& outside)> apply;
};

const Swap swaps[] = {
    {"note swapped for a link out of the vault", "Note.md",
     [](const QString& v, const QString& o) { replaceWithLink(o + "/secret.md", v + "/Note.md"); }},
    {"note swapped for a link to another note", "Note.md",
     [](const QString& v, const QString&) { replaceWithLink(v + "/Other.md", v + "/Note.md"); }},
    {"folder swapped for a link out of the vault", "Studies/Note.md",
     [](const QString& v, const QString& o) {
         ASSERT_TRUE(QDir(v + "/Studies").removeRecursively());
         ASSERT_EQ(::symlink(QFile::encodeName(o).constData(), QFile::encodeName(v + "/Studies").constData()),
                   0);
     }},
};

class NoteLeftVaultTest : public vaulttest::VaultModelFixture {
protected:
    QTemporaryDir outside;
    const QByteArray secret = "# Note\n\nnot the reader's: a file outside the vault";

    void SetUp() override {
        VaultModelFixture::SetUp();
        vault->setAutosaveDelay(60'000);
    }
    void prepare(const Swap& swap) {
        for (const QString& name : QDir(vaultPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            QFileInfo info(vaultPath(name));
            if (info.isDir() && !info.isSymLink())
                QDir(vaultPath(name)).removeRecursively();
            else
                QFile::remove(vaultPath(name));
        }
        vaulttest::writeFile(outside.path() + "/secret.md", secret);
        vaulttest::writeFile(outside.path() + "/Note.md", secret);
        write(swap.note, "# Note\n\nthe reader's note");
        write("Other.md", "# Other\n\nanother note");
        if (!vault->vaultURL()) vault->openVault(vaultPath());
        pass();
        vault->loadOpenNote(*row(swap.note));
        ASSERT_TRUE(vault->openNote());
    }
    QStringList recovered() const {
        QDir folder(NoteRecovery::folder());
        QStringList texts;
        for (const QString& name : folder.entryList({"Note (recovered *.md"}, QDir::Files))
            texts.append(QString::fromUtf8(vaulttest::readFile(folder.filePath(name))));
        return texts;
    }
};

}  // namespace

TEST_F(NoteLeftVaultTest, ASwappedNoteIsTreatedAsDeletedAndNothingOutsideIsReadOrWritten) {
    for (const bool edited : {false, true}) {
        for (const Swap& swap : swaps) {
            SCOPED_TRACE(std::string(swap.name) + (edited ? ", with unsaved edits" : ", clean"));
            QDir(NoteRecovery::folder()).removeRecursively();
            prepare(swap);
            const QString mine =
                edited ? "# Note\n\nthe reader's note, edited" : "# Note\n\nthe reader's note";
            if (edited) vault->editOpenNote(mine);
            swap.apply(vaultPath(), outside.path());

            ASSERT_TRUE(testsupport::waitUntil([&] { return vault->openNote()->missing; }, 5000));
            // A pass over the vault is also a moment the open note is compared with its file.
            pass();
            EXPECT_EQ(vault->openNote()->text, mine);
            EXPECT_FALSE(vault->openNote()->isEdited());  // kept: nothing left to lose
            EXPECT_EQ(recovered(), QStringList{mine});
            ASSERT_TRUE(vault->conflictMessage());
            EXPECT_TRUE(vault->conflictMessage()->contains("treated as deleted"))
                << vault->conflictMessage()->toStdString();
            EXPECT_TRUE(vault->conflictMessage()->contains(NoteRecovery::folder()));
            vault->clearConflictMessage();

            // Whatever the reader does next, nothing reaches the file the link leads to.
            vault->editOpenNote(mine + "\nand a line typed after the swap");
            EXPECT_FALSE(vault->saveOpenNote());
            vault->resolveOpenNoteConflict(NoteConflict::Choice::keepMine);
            vault->resolveOpenNoteConflict(NoteConflict::Choice::reload);
            EXPECT_FALSE(vault->openNote()->text.contains("outside the vault"));
            EXPECT_EQ(vaulttest::readFile(outside.path() + "/secret.md"), secret);
            EXPECT_EQ(vaulttest::readFile(outside.path() + "/Note.md"), secret);
            EXPECT_EQ(read("Other.md"), "# Other\n\nanother note");
            EXPECT_FALSE(vault->conflictMessage());  // said once
            // Leaving it at quit keeps the last text in the recovery folder, not beside the link.
            vault->saveBeforeQuit();
            EXPECT_TRUE(recovered().contains(mine + "\nand a line typed after the swap"))
                << recovered().join(" | ").toStdString();
            EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files).size(), 2);
            vault->clearConflictMessage();
            vault->closeOpenNote();
        }
    }
}

TEST_F(NoteLeftVaultTest, ANoteThatIsALinkInsideTheVaultStaysOpenLikeAnyNote) {
    // Where the note leads is judged by its real place: a link inside the vault is the vault's own.
    const struct {
        const char* name;
        bool wasLink, isLink;
        bool outside;
        bool holds;
    } cases[] = {
        {"plain file", false, false, false, true},
        {"plain file became a link inside", false, true, false, false},
        {"link stayed a link inside", true, true, false, true},
        {"link now leads outside", true, true, true, false},
        {"nothing there", false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = vaultPath("Case.md");
        QFile::remove(path);
        write("Target.md", "# Target");
        if (c.isLink)
            ASSERT_TRUE(
                QFile::link(c.outside ? outside.path() + "/secret.md" : vaultPath("Target.md"), path));
        else if (std::string(c.name) != "nothing there")
            write("Case.md", "# Case");
        EXPECT_EQ(VaultPath::holdsNote(vaultPath(), path, c.wasLink), c.holds);
    }
}
