// Creating, moving, renaming and trashing notes through the vault model.
#include "VaultKit/NoteWriter.h"
#include "VaultKit/VaultModel.h"
#include "VaultModelFixture.h"

#include <gtest/gtest.h>
#include <QDirIterator>

#include <cstdlib>

using namespace VaultKit;

namespace {

using VaultModelNoteTest = vaulttest::VaultModelFixture;

// Every file below `folder`, relative to it.
QStringList filesBelow(const QString& folder) {
    // Hidden and system entries are listed too, so a leftover temporary dotfile or a dangling link
    // would show up in a comparison. Without the FollowSymlinks flag the iterator does not descend
    // into linked folders.
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) out.append(QDir(folder).relativeFilePath(it.next()));
    // QDirIterator promises no order, and the callers compare whole lists.
    out.sort();
    return out;
}

}  // namespace

TEST_F(VaultModelNoteTest, NewNotesTakeTheFirstFreeName) {
    openAndSettle();
    EXPECT_EQ(vault->notesFolder(), "Tovramere Study");
    // The folder argument is taken below the notes folder. Neither folder exists yet, so
    // createNote has to make both.
    EXPECT_EQ(vault->createNote(QString("Research"), "Title", "one"), "Tovramere Study/Research/Title.md");
    EXPECT_EQ(read("Tovramere Study/Research/Title.md"), "one");

    EXPECT_EQ(vault->createNote(std::nullopt, "Romans 8", "a"), "Tovramere Study/Romans 8.md");
    EXPECT_EQ(vault->createNote(std::nullopt, "Romans 8", "b"), "Tovramere Study/Romans 8 2.md");
    // “Romans 8”, “Romans 8 2” and now “Romans 8 3” are taken, so the next note gets 4. A check
    // for regular files alone would have picked 3.
    QDir().mkpath(vaultPath("Tovramere Study/Romans 8 3.md"));  // a folder takes the name as well
    EXPECT_EQ(vault->createNote(std::nullopt, "Romans 8", "c"), "Tovramere Study/Romans 8 4.md");
    EXPECT_EQ(read("Tovramere Study/Romans 8.md"), "a");

    // existingNotePath only looks: asking about “Words” must not leave that folder behind, unlike
    // createNote, which makes the folders it needs.
    EXPECT_EQ(vault->existingNotePath(std::nullopt, "Romans 8"), "Tovramere Study/Romans 8.md");
    EXPECT_EQ(vault->existingNotePath(std::nullopt, "Romans 9"), std::nullopt);
    EXPECT_EQ(vault->existingNotePath(QString("Words"), "Romans 8"), std::nullopt);
    EXPECT_FALSE(exists("Tovramere Study/Words"));

    // createNoteInFolder counts its path from the vault root, not from the notes folder, and an
    // empty path is the root itself.
    EXPECT_EQ(vault->createNoteInFolder("", "Title", "root"), "Title.md");
    EXPECT_EQ(vault->createNoteInFolder("a/b", "Title", "deep"), "a/b/Title.md");
    EXPECT_EQ(vault->createNoteInFolder("a/b", "Title", "again"), "a/b/Title 2.md");
    EXPECT_EQ(vault->noteText("a/b/Title 2.md"), "again");
    EXPECT_EQ(vault->noteText("a/b/Missing.md"), std::nullopt);

    // The new notes folder holds from the next call on. None of its levels exists, so Notes, Bible
    // and Studies are all made for this one note.
    vault->setNotesFolder("Notes/Bible");
    EXPECT_EQ(vault->createNote(QString("Studies"), "John 3 Study", "x"),
              "Notes/Bible/Studies/John 3 Study.md");
}

TEST_F(VaultModelNoteTest, PassageAndVerseNotes) {
    openAndSettle();
    // createPassageNote returns nothing. It leaves the new note open, so the checks go through
    // openNote().
    vault->createPassageNote("Genesis", 1);
    EXPECT_EQ(read("Tovramere Study/Genesis 1.md"), "---\nrefs: [Genesis 1]\n---\n");
    ASSERT_TRUE(vault->openNote());
    // The note is opened before it has a row in the index, hence the id -1. Its title is the file
    // name without the extension, which is why the second note below is titled “Genesis 1 2”
    // although it covers the same passage.
    EXPECT_EQ(vault->openNote()->id, -1);
    EXPECT_EQ(vault->openNote()->title, "Genesis 1");
    EXPECT_EQ(vault->openNote()->relPath, "Tovramere Study/Genesis 1.md");
    EXPECT_FALSE(vault->openNote()->isEdited());
    vault->createPassageNote("Genesis", 1);
    EXPECT_EQ(vault->openNote()->title, "Genesis 1 2");
    EXPECT_EQ(vault->openNote()->relPath, "Tovramere Study/Genesis 1 2.md");

    // The file name has a dot between chapter and verse because note names may not contain “:”.
    // The reference in the front matter keeps the colon.
    EXPECT_EQ(vault->createVerseNote("John", 3, 16, std::nullopt), "Tovramere Study/John 3.16.md");
    EXPECT_EQ(read("Tovramere Study/John 3.16.md"), "---\nrefs: [John 3:16]\n---\n\n");
    EXPECT_EQ(vault->createVerseNote("John", 3, 16, QString("For God so loved")),
              "Tovramere Study/John 3.16 2.md");
    EXPECT_TRUE(read("Tovramere Study/John 3.16 2.md").contains("> For God so loved\n> — [[John 3:16]]\n"));
}

TEST_F(VaultModelNoteTest, AppendingAddsExactlyTheText) {
    write("Note.md", "start");
    openAndSettle();
    // The count is taken after the opening pass has ended, so the check further down sees only the
    // passes that the appends ask for.
    const auto revision = vault->revision();
    vault->appendToNote("Note.md", "\nmore\n");
    EXPECT_EQ(read("Note.md"), "start\nmore\n");
    EXPECT_TRUE(vault->isScanning());
    settle();
    // Appending never creates a note. Since nothing was written, no pass is asked for either, and
    // the revision has grown by one for the first append alone.
    vault->appendToNote("Missing.md", "x");
    EXPECT_FALSE(exists("Missing.md"));
    EXPECT_FALSE(vault->isScanning());
    EXPECT_EQ(vault->revision(), revision + 1);
    // Not silently dropped: the reader is told.
    ASSERT_TRUE(vault->conflictMessage());
    EXPECT_TRUE(vault->conflictMessage()->startsWith("Couldn't add to “Missing.md”"));
    vault->clearConflictMessage();

    // Another program's write during the append: read again and appended to theirs.
    int writes = 0;
    // The hook runs just before the file is replaced. It interferes only on the first try, so the
    // second try reads “theirs” and can add “ + mine” to it.
    NoteWriter::beforeReplaceHook() = [&](const QString& path) {
        if (writes++ == 0) vaulttest::writeFile(path, "theirs");
    };
    vault->appendToNote("Note.md", " + mine");
    EXPECT_EQ(read("Note.md"), "theirs + mine");
    EXPECT_FALSE(vault->conflictMessage());
    // Twice: the append is refused and said so.
    writes = 0;
    // Now every try meets a fresh change: the first leaves “theirs 1”, the second “theirs 2”. The
    // final content therefore also shows that the append gives up after two tries.
    NoteWriter::beforeReplaceHook() = [&](const QString& path) {
        vaulttest::writeFile(path, "theirs " + QByteArray::number(++writes));
    };
    vault->appendToNote("Note.md", " + lost");
    // The hook is shared by all writers and captures the local counter by reference, so it has to
    // be cleared before this test returns.
    NoteWriter::beforeReplaceHook() = nullptr;
    EXPECT_EQ(read("Note.md"), "theirs 2");
    EXPECT_EQ(vault->conflictMessage(),
              "Couldn't add to “Note.md”: it kept changing on disk. Nothing was added; try again.");
    settle();
}

TEST_F(VaultModelNoteTest, Folders) {
    QDir().mkpath(vaultPath("Existing"));
    openAndSettle();
    const auto revision = vault->revision();
    // A name with a slash, an empty one and one with a leading dot are refused before anything
    // reaches the disk, so no pass starts. “a/b” must not leave a half-made “a” either.
    for (const QString name : {"a/b", "", ".hidden"}) {
        vault->createFolder("", name);
        EXPECT_FALSE(vault->isScanning()) << name.toStdString();
    }
    EXPECT_FALSE(exists("a"));
    EXPECT_FALSE(exists(".hidden"));
    vault->createFolder("", "Existing");
    EXPECT_TRUE(vault->isScanning());  // nothing changed, still a pass
    settle();
    vault->createFolder("Existing", "Sub");
    EXPECT_TRUE(QFileInfo(vaultPath("Existing/Sub")).isDir());
    settle();
    // Two passes: one for “Existing”, which was already there, and one for “Sub”. The three
    // refused names add none.
    EXPECT_EQ(vault->revision(), revision + 2);
}

TEST_F(VaultModelNoteTest, Moving) {
    write("Note.md", "root");
    write("Folder/Note.md", "in folder");
    write("Folder/Other.md", "other");
    QDir().mkpath(vaultPath("Dest"));
    openAndSettle();

    // Moving a note to the folder it is in returns nullopt like a failure, but without a message.
    // A caller has to look at the message to tell the two apart.
    EXPECT_EQ(vault->moveNote("Folder/Note.md", "Folder"), std::nullopt);  // its own folder
    EXPECT_FALSE(vault->conflictMessage());
    EXPECT_EQ(vault->moveNote("Folder/Note.md", ""), std::nullopt);
    EXPECT_EQ(vault->conflictMessage(), "“Note.md” already exists in the vault root.");
    vault->clearConflictMessage();
    EXPECT_EQ(vault->moveNote("Note.md", "Folder"), std::nullopt);
    EXPECT_EQ(vault->conflictMessage(), "“Note.md” already exists in Folder.");
    vault->clearConflictMessage();
    // moveNote does not create its destination, unlike the calls that create notes. The failed
    // move has to leave the source where it was.
    EXPECT_EQ(vault->moveNote("Folder/Other.md", "Missing"), std::nullopt);
    EXPECT_TRUE(vault->conflictMessage()->startsWith("Couldn't move “Other.md”: "));
    EXPECT_EQ(read("Folder/Other.md"), "other");

    // The open note follows its file.
    vault->loadOpenNote(*row("Folder/Other.md"));
    // The open note's path changes together with the file. Otherwise the save below would still
    // aim at Folder/Other.md, which is gone.
    EXPECT_EQ(vault->moveNote("Folder/Other.md", "Dest"), "Dest/Other.md");
    EXPECT_EQ(read("Dest/Other.md"), "other");
    EXPECT_EQ(vault->openNote()->relPath, "Dest/Other.md");
    vault->editOpenNote("edited after the move");
    EXPECT_TRUE(vault->saveOpenNote());
    EXPECT_EQ(read("Dest/Other.md"), "edited after the move");
    EXPECT_EQ(vault->moveNote("Dest/Other.md", ""), "Other.md");
    settle();
}

TEST_F(VaultModelNoteTest, RenamingRewritesLinks) {
    write("Folder/Old.md", "# Old\n\nSee [[Old]] here.");
    // The links cover a different case, an alias and a heading. Only the target part may change,
    // so “[[old|see]]” becomes “[[New name|see]]”, while “[[Other]]” stays as it is.
    write("Linker.md", "[[old|see]] and [[Old#Part 2]] and [[Other]]");
    write("Plain.md", "no links");
    openAndSettle();

    const struct {
        const char* name;
        const char* message;
    } refused[] = {
        {"a/b", "Note names can't be empty or contain “/” or “:”."},
        {"a:b", "Note names can't be empty or contain “/” or “:”."},
        {"   ", "Note names can't be empty or contain “/” or “:”."},
        {".hidden", "Note names can't start with “.” or contain “[”, “]”, “|”, “#”, “^” or a line break."},
        {"a]]b", "Note names can't start with “.” or contain “[”, “]”, “|”, “#”, “^” or a line break."},
        {"a#b", "Note names can't start with “.” or contain “[”, “]”, “|”, “#”, “^” or a line break."},
        {"a^b", "Note names can't start with “.” or contain “[”, “]”, “|”, “#”, “^” or a line break."},
        {"Plain", nullptr},  // a clash is reported below
    };
    for (const auto& c : refused) {
        // Clearing first makes sure that the message compared below comes from this round and not
        // from the one before.
        vault->clearConflictMessage();
        if (!c.message) continue;
        EXPECT_EQ(vault->renameNote("Folder/Old.md", c.name), std::nullopt) << c.name;
        EXPECT_EQ(vault->conflictMessage(), QString(c.message)) << c.name;
    }
    // The file is written after the pass has ended and no new pass is awaited, so the clash has to
    // be found on disk rather than in the index.
    write("Folder/Taken.md", "taken");
    EXPECT_EQ(vault->renameNote("Folder/Old.md", "Taken"), std::nullopt);
    EXPECT_EQ(vault->conflictMessage(), "“Taken.md” already exists in that folder.");
    // Renaming to the current name succeeds and returns the unchanged path, where moving to the
    // current folder returns nullopt.
    EXPECT_EQ(vault->renameNote("Folder/Old.md", "Old"), "Folder/Old.md");
    EXPECT_EQ(vault->renameNote("Folder/Unindexed.md", "Else"), std::nullopt);
    EXPECT_TRUE(exists("Folder/Old.md"));
    vault->clearConflictMessage();

    vault->loadOpenNote(*row("Folder/Old.md"));
    // Outer tabs and spaces are trimmed, the inner space stays. The new path is returned once the
    // file is moved. The links may still be being rewritten, so the test waits for isRenaming() to
    // end before it reads them.
    EXPECT_EQ(vault->renameNote("Folder/Old.md", "\t New name  "), "Folder/New name.md");
    EXPECT_FALSE(exists("Folder/Old.md"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !vault->isRenaming(); }, 5000));
    // Only links are rewritten: the heading “# Old” stays, and the note's link to itself changes.
    EXPECT_EQ(read("Folder/New name.md"), "# Old\n\nSee [[New name]] here.");
    EXPECT_EQ(read("Linker.md"), "[[New name|see]] and [[New name#Part 2]] and [[Other]]");
    EXPECT_FALSE(vault->conflictMessage());
    // The open note names the new file and holds its rewritten text, ready to save without a conflict.
    EXPECT_EQ(vault->openNote()->relPath, "Folder/New name.md");
    EXPECT_EQ(vault->openNote()->text, "# Old\n\nSee [[New name]] here.");
    vault->editOpenNote(vault->openNote()->text + "\nmore");
    EXPECT_TRUE(vault->saveOpenNote());
    settle();
}

TEST_F(VaultModelNoteTest, ALinkingNoteChangedDuringTheRenameIsNamed) {
    write("Old.md", "# Old");
    write("Linker.md", "[[Old]]");
    write("Calm.md", "[[Old]] too");
    openAndSettle();
    // Only Linker.md is disturbed. Its failure must neither undo the rename nor keep Calm.md from
    // being updated, and the other program's text has to survive.
    NoteWriter::beforeReplaceHook() = [&](const QString& path) {
        if (path.endsWith("/Linker.md")) vaulttest::writeFile(path, "[[Old]] changed elsewhere");
    };
    EXPECT_EQ(vault->renameNote("Old.md", "New"), "New.md");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !vault->isRenaming(); }, 5000));
    // The hook is cleared only after the rename has ended, because links are still being rewritten
    // after renameNote returns.
    NoteWriter::beforeReplaceHook() = nullptr;
    EXPECT_EQ(vault->conflictMessage(),
              "Renamed, but links could not be updated in: Linker.md. Those files changed "
              "while renaming — update them manually.");
    EXPECT_EQ(read("Linker.md"), "[[Old]] changed elsewhere");
    EXPECT_EQ(read("Calm.md"), "[[New]] too");
    EXPECT_TRUE(exists("New.md"));
    settle();
}

TEST_F(VaultModelNoteTest, PathsOutsideTheVaultAreRefusedByEveryOperation) {
    write("Note.md", "note");
    openAndSettle();
    QTemporaryDir outside;
    vaulttest::writeFile(outside.path() + "/Secret.md", "secret");
    // “Linked/Secret.md” looks like a path inside the vault. Only following the link shows that it
    // leads out, so comparing path text is not enough.
    ASSERT_TRUE(QFile::link(outside.path(), vaultPath("Linked")));
    const QString up = "../" + QFileInfo(outside.path()).fileName();
    // The list mixes ways of climbing out, an absolute path and the link with “.hidden.md”, which
    // lies inside the vault but is refused for its leading dot.
    const QStringList bad = {"../x.md", "/etc/passwd",     "a/../../x.md", "Linked/Secret.md", "Linked",
                             up,        up + "/Secret.md", ".hidden.md"};
    for (const QString& path : bad) {
        const std::string p = path.toStdString();
        EXPECT_EQ(vault->noteText(path), std::nullopt) << p;
        EXPECT_EQ(vault->createNoteInFolder(path, "T", "x"), std::nullopt) << p;
        vault->appendToNote(path, "x");
        EXPECT_FALSE(vault->trashNote(path)) << p;
        vault->createFolder(path, "F");
        EXPECT_EQ(vault->moveNote(path, ""), std::nullopt) << p;
        EXPECT_EQ(vault->moveNote("Note.md", path), std::nullopt) << p;
        EXPECT_EQ(vault->renameNote(path, "New"), std::nullopt) << p;
        // The row is made by hand, so loadOpenNote has to check the path itself and not rely on
        // the index having produced it.
        vault->loadOpenNote(NoteRow{1, path, "T", 0});
        EXPECT_FALSE(vault->openNote()) << p;
        // The calls below build their paths from the notes folder, so each of them must refuse
        // when that folder is a bad one.
        vault->setNotesFolder(path);
        EXPECT_EQ(vault->createNote(QString("Sub"), "T", "x"), std::nullopt) << p;
        vault->appendStudyLog("x", "d", "2026-12-16");
        vault->captureToStudyLog("h", "b");
        EXPECT_EQ(vault->openTodaysNote(), std::nullopt) << p;
        vault->createPassageNote("John", 3);
        EXPECT_FALSE(vault->openNote()) << p;
    }
    // Several calls above return nothing. Comparing the complete file lists on both sides shows
    // that they wrote nothing, temporary files included.
    EXPECT_EQ(filesBelow(outside.path()), QStringList{"Secret.md"});
    EXPECT_EQ(vaulttest::readFile(outside.path() + "/Secret.md"), "secret");
    EXPECT_EQ(filesBelow(vaultPath()), QStringList{"Note.md"});
    settle();
}

TEST_F(VaultModelNoteTest, TrashingGoesToTheUsersTrashEvenWhenItIsMissing) {
    QTemporaryDir xdgHome;
    const QByteArray oldHome = qgetenv("HOME"), oldData = qgetenv("XDG_DATA_HOME");
    // Both variables point into a temporary folder, so the real trash is not touched. The “data”
    // folder does not exist, which makes trashNote create the trash first.
    qputenv("HOME", QFile::encodeName(xdgHome.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(xdgHome.path() + "/data"));
    write("Open.md", "open");
    write("Other.md", "other");
    openAndSettle();
    vault->loadOpenNote(*row("Open.md"));

    EXPECT_TRUE(vault->trashNote("Other.md"));
    EXPECT_TRUE(vault->openNote());  // another note: the open one stays
    // The edit is still unsaved when the note is trashed. It has to be written first, so the trash
    // holds “last words” and not “open”.
    vault->editOpenNote("last words");
    EXPECT_TRUE(vault->trashNote("Open.md"));
    EXPECT_FALSE(vault->openNote());
    EXPECT_FALSE(exists("Open.md"));
    EXPECT_EQ(vaulttest::readFile(xdgHome.path() + "/data/Trash/files/Open.md"), "last words");
    EXPECT_TRUE(QFileInfo::exists(xdgHome.path() + "/data/Trash/info/Other.md.trashinfo"));
    EXPECT_FALSE(vault->trashNote("Open.md"));  // gone already
    settle();
    qputenv("HOME", oldHome);
    // qgetenv gives an empty value for an unset variable too, so an empty one is unset again
    // instead of being set to nothing.
    if (oldData.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldData);
}
