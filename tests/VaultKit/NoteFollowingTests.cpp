// The open note follows its file: another program's change (written in place, renamed over it,
// deleted, or a symbolic link pointed elsewhere) is taken over at once by a clean note; under
// unsaved edits it waits for the reader's choice, and every choice keeps both texts on disk.
#include "VaultKit/NoteConflict.h"
#include "VaultKit/VaultModel.h"
#include "VaultModelFixture.h"

#include <gtest/gtest.h>
#include <QDirIterator>

#include <unistd.h>
#include <functional>

using namespace VaultKit;

namespace {

struct DiskChange {
    const char* name;
    bool linked;  // the note is a symbolic link to "A.txt"
    std::function<void(const QString& vault)> apply;
    const char* theirs;  // what the note reads afterwards; null when it is gone
};

void rawWrite(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));  // same inode
    file.write(bytes);
}

void renameOver(const QString& from, const QString& to) {
    ASSERT_EQ(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
}

const DiskChange changes[] = {
    {"in-place edit", false, [](const QString& v) { rawWrite(v + "/Note.md", "# Note\n\ntheirs in place"); },
     "# Note\n\ntheirs in place"},
    {"rename-over", false,
     [](const QString& v) {
         vaulttest::writeFile(v + "/Note.md.tmp", "# Note\n\ntheirs renamed");
         renameOver(v + "/Note.md.tmp", v + "/Note.md");
     },
     "# Note\n\ntheirs renamed"},
    {"delete", false, [](const QString& v) { ASSERT_TRUE(QFile::remove(v + "/Note.md")); }, nullptr},
    {"symlink swap", true,
     [](const QString& v) {
         ASSERT_TRUE(QFile::link("B.txt", v + "/Note.link"));
         renameOver(v + "/Note.link", v + "/Note.md");
     },
     "# Note\n\ntheirs behind the link"},
};

class NoteFollowingTest : public vaulttest::VaultModelFixture {
protected:
    void SetUp() override {
        VaultModelFixture::SetUp();
        // The index's own pass comes far too late to matter: only the prompt look can follow.
        vault->setWatcherTiming({60'000, 60'000});
        vault->setAutosaveDelay(60'000);
        vault->setClock([] { return QDateTime(QDate(2026, 12, 17), QTime(6, 30)); });
    }
    void prepare(const DiskChange& change) {
        // The folder itself stays (the watcher watches it); only its files go.
        for (const QString& name : QDir(vaultPath()).entryList(QDir::Files | QDir::System | QDir::Hidden))
            QFile::remove(vaultPath(name));
        if (change.linked) {
            write("A.txt", "# Note\n\nfirst");
            write("B.txt", "# Note\n\ntheirs behind the link");
            ASSERT_TRUE(QFile::link("A.txt", vaultPath("Note.md")));
        } else {
            write("Note.md", "# Note\n\nfirst");
        }
        if (!vault->vaultURL()) vault->openVault(vaultPath());
        pass();
        // A linked note is not in the index (links are not followed there); the panel opens it all the same.
        vault->loadOpenNote(row("Note.md").value_or(NoteRow{0, "Note.md", "Note", 0}));
        ASSERT_TRUE(vault->openNote());
    }
    // Every text in the vault's files.
    QSet<QString> texts() const {
        QSet<QString> out;
        QDirIterator it(vaultPath(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) out.insert(QString::fromUtf8(vaulttest::readFile(it.next())));
        return out;
    }
};

}  // namespace

TEST_F(NoteFollowingTest, ACleanNoteFollowsItsFile) {
    for (const DiskChange& change : changes) {
        SCOPED_TRACE(change.name);
        prepare(change);
        change.apply(vaultPath());
        if (change.theirs) {
            ASSERT_TRUE(
                testsupport::waitUntil([&] { return vault->openNote()->text == change.theirs; }, 5000));
            EXPECT_FALSE(vault->openNote()->isEdited());
            EXPECT_FALSE(vault->openNote()->missing);
            // The next save is checked against the file now there: no false conflict.
            vault->editOpenNote(QString(change.theirs) + " and mine");
            EXPECT_TRUE(vault->saveOpenNote());
            EXPECT_TRUE(texts().contains(QString(change.theirs) + " and mine"));
        } else {
            ASSERT_TRUE(testsupport::waitUntil([&] { return vault->openNote()->missing; }, 5000));
            EXPECT_EQ(vault->openNote()->text, "# Note\n\nfirst");  // still readable, not re-created
            EXPECT_FALSE(exists("Note.md"));
        }
        EXPECT_FALSE(vault->conflictMessage());
        vault->closeOpenNote();
    }
}

TEST_F(NoteFollowingTest, UnderEditsEveryChoiceKeepsBothTexts) {
    using Choice = NoteConflict::Choice;
    const struct {
        const char* name;
        Choice choice;
    } choices[] = {
        {"Reload", Choice::reload}, {"Keep Mine", Choice::keepMine}, {"Save as Copy", Choice::saveAsCopy}};
    for (const DiskChange& change : changes) {
        for (const auto& c : choices) {
            SCOPED_TRACE(std::string(change.name) + " / " + c.name);
            prepare(change);
            vault->editOpenNote("# Note\n\nmine");
            change.apply(vaultPath());
            ASSERT_TRUE(testsupport::waitUntil([&] { return vault->openNote()->diskChanged; }, 5000));
            EXPECT_EQ(vault->openNote()->text, "# Note\n\nmine");  // nothing taken over the edits
            EXPECT_FALSE(vault->saveOpenNote());                   // and nothing written meanwhile
            EXPECT_FALSE(vault->conflictMessage());                // the bar asks, no alert

            QString copy;
            ASSERT_TRUE(vault->resolveOpenNoteConflict(c.choice, &copy));
            EXPECT_FALSE(vault->openNote()->diskChanged);
            const QSet<QString> now = texts();
            EXPECT_TRUE(now.contains("# Note\n\nmine"));
            if (change.theirs) {
                EXPECT_TRUE(now.contains(change.theirs));
            }
            switch (c.choice) {
                case Choice::reload:
                    EXPECT_EQ(read(copy), "# Note\n\nmine");
                    if (change.theirs) {
                        EXPECT_EQ(vault->openNote()->text, change.theirs);
                    }
                    EXPECT_EQ(vault->openNote()->missing, !change.theirs);
                    break;
                case Choice::keepMine:
                    EXPECT_EQ(read("Note.md"), "# Note\n\nmine");
                    if (change.theirs) {
                        EXPECT_EQ(read(copy), change.theirs);
                    }
                    EXPECT_FALSE(vault->openNote()->isEdited());
                    break;
                case Choice::saveAsCopy:
                    EXPECT_EQ(vault->openNote()->relPath, copy);  // the reader goes on in the copy
                    EXPECT_EQ(read(copy), "# Note\n\nmine");
                    if (change.theirs) {
                        EXPECT_EQ(read("Note.md"), change.theirs);
                    }
                    break;
            }
            if (change.theirs || c.choice != Choice::keepMine) {  // a deleted file leaves nothing to copy
                EXPECT_TRUE(copy.startsWith("Note (conflict 2026-12-17 0630")) << copy.toStdString();
            }
            vault->closeOpenNote();
            settle();
        }
    }
}

TEST_F(NoteFollowingTest, LeavingAConflictedNoteKeepsTheEditsAndNeverLoops) {
    const struct {
        const char* name;
        std::function<void(VaultModel&)> act;
    } leaves[] = {
        {"close", [](VaultModel& m) { EXPECT_TRUE(m.closeOpenNote()); }},
        {"another note", [&](VaultModel& m) { m.loadOpenNote(*row("Other.md")); }},
        {"passage note", [](VaultModel& m) { m.createPassageNote("Ruth", 1); }},
        {"trash", [](VaultModel& m) { EXPECT_TRUE(m.trashNote("Note.md")); }},
    };
    for (const auto& leave : leaves) {
        SCOPED_TRACE(leave.name);
        prepare(changes[1]);
        write("Other.md", "# Other");
        pass();
        vault->editOpenNote("# Note\n\nmine before leaving");
        changes[1].apply(vaultPath());
        ASSERT_TRUE(testsupport::waitUntil([&] { return vault->openNote()->diskChanged; }, 5000));
        leave.act(*vault);
        // Left at the first try; the edits are in a copy and the reader is told once, where it is.
        EXPECT_TRUE(!vault->openNote() || vault->openNote()->relPath != "Note.md");
        EXPECT_TRUE(texts().contains("# Note\n\nmine before leaving"));
        ASSERT_TRUE(vault->conflictMessage());
        EXPECT_TRUE(vault->conflictMessage()->contains("Note (conflict 2026-12-17 0630).md"))
            << vault->conflictMessage()->toStdString();
        vault->clearConflictMessage();
        settle();
    }
}

TEST_F(NoteFollowingTest, AnAppendReachesTheOpenNoteAndAFailureSaysSo) {
    prepare(changes[0]);
    vault->editOpenNote("# Note\n\ntyping");
    vault->appendToNote("Note.md", "\n[[Link]]\n");
    // Into the text being edited (nothing lost under it), and written with it.
    EXPECT_EQ(vault->openNote()->text, "# Note\n\ntyping\n[[Link]]\n");
    EXPECT_EQ(read("Note.md"), "# Note\n\ntyping\n[[Link]]\n");
    vault->appendToNote("Gone.md", "\n[[Link]]\n");
    ASSERT_TRUE(vault->conflictMessage());
    EXPECT_TRUE(vault->conflictMessage()->startsWith("Couldn't add to “Gone.md”"));
}
