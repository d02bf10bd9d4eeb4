// The note open beside the reader: loading, autosave, reload, and edits that are never lost.
#include "VaultKit/NoteWriter.h"
#include "VaultKit/VaultModel.h"
#include "VaultModelFixture.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include <sys/stat.h>
#include <functional>

using namespace VaultKit;

namespace {

class OpenNoteTest : public vaulttest::VaultModelFixture {
protected:
    void SetUp() override {
        VaultModelFixture::SetUp();
        vault->setAutosaveDelay(40);
        write("Note.md", "# Note\n\nfirst");
        write("Other.md", "# Other\n\nsecond");
        openAndSettle();
    }
    void open(const QString& relPath) {
        const auto r = row(relPath);
        ASSERT_TRUE(r);
        vault->loadOpenNote(*r);
        ASSERT_TRUE(vault->openNote());
        ASSERT_EQ(vault->openNote()->relPath, relPath);
    }
    // Another program saves the note the way editors do: a new file renamed over it.
    void otherProgramReplaces(const QString& relPath, const QByteArray& text) {
        vaulttest::writeFile(vaultPath(relPath + ".tmp"), text);
        ASSERT_TRUE(::rename(QFile::encodeName(vaultPath(relPath + ".tmp")).constData(),
                             QFile::encodeName(vaultPath(relPath)).constData()) == 0);
    }
};

}  // namespace

TEST_F(OpenNoteTest, TenEditsOneWriteAfterTheLast) {
    vault->setAutosaveDelay(400);  // edits come 20 ms apart, well inside the wait
    open("Note.md");
    int writes = 0;
    NoteWriter::beforeReplaceHook() = [&](const QString&) { ++writes; };
    for (int i = 1; i <= 10; ++i) {
        vault->editOpenNote(QString("# Note\n\nedit %1").arg(i));
        testsupport::waitUntil([] { return false; }, 20);
        EXPECT_EQ(writes, 0) << i;
    }
    // The write runs on the writer thread; its outcome comes back to the model after it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return writes == 1 && !vault->isAutosavePending(); }, 5000));
    NoteWriter::beforeReplaceHook() = nullptr;
    EXPECT_EQ(read("Note.md"), "# Note\n\nedit 10");
    EXPECT_FALSE(vault->openNote()->isEdited());
    settle();
    // The pass after the save finds the disk equal to the saved text: no reload, still clean.
    EXPECT_EQ(vault->openNote()->text, "# Note\n\nedit 10");

    // Nothing to save: no write, no pass.
    const auto revision = vault->revision();
    vault->scheduleAutosave();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !vault->isAutosavePending(); }));
    EXPECT_TRUE(vault->saveOpenNote());
    EXPECT_FALSE(vault->isScanning());
    EXPECT_EQ(vault->revision(), revision);
}

TEST_F(OpenNoteTest, AChangedFileIsReloadedWhenCleanAndLeftAloneWhenEdited) {
    open("Note.md");
    otherProgramReplaces("Note.md", "# Note\n\nfrom elsewhere");
    pass();
    EXPECT_EQ(vault->openNote()->text, "# Note\n\nfrom elsewhere");
    EXPECT_FALSE(vault->openNote()->isEdited());
    vault->editOpenNote("# Note\n\nmine");
    EXPECT_TRUE(vault->saveOpenNote());  // against the reloaded state: no conflict
    EXPECT_EQ(read("Note.md"), "# Note\n\nmine");

    vault->editOpenNote("# Note\n\nmine again");
    otherProgramReplaces("Note.md", "# Note\n\ntheirs");
    pass();
    EXPECT_EQ(vault->openNote()->text, "# Note\n\nmine again");  // edited: untouched
    EXPECT_FALSE(vault->saveOpenNote());
    EXPECT_TRUE(vault->openNote()->diskChanged);  // the reader chooses in the bar
    EXPECT_FALSE(vault->conflictMessage());
    EXPECT_EQ(read("Note.md"), "# Note\n\ntheirs");
    EXPECT_EQ(vault->openNote()->text, "# Note\n\nmine again");
}

TEST_F(OpenNoteTest, SameSizeRewriteInTheSameTickIsAConflict) {
    open("Note.md");
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(vaultPath("Note.md")).constData(), &before), 0);
    // Another program writes in place and keeps the time (as a coarse clock tick would).
    vaulttest::writeFile(vaultPath("Note.md"), "# Note\n\nFIRST");
    vaulttest::setMTime(vaultPath("Note.md"), before.st_mtim.tv_sec, before.st_mtim.tv_nsec);
    vault->editOpenNote("# Note\n\nmine");
    EXPECT_FALSE(vault->saveOpenNote());
    EXPECT_TRUE(vault->openNote()->diskChanged);
    EXPECT_EQ(read("Note.md"), "# Note\n\nFIRST");
    // And between check and replace: the other program's file is put back.
    vault->resolveOpenNoteConflict(NoteConflict::Choice::reload);
    vault->closeOpenNote();
    vault->clearConflictMessage();
    open("Note.md");
    vault->editOpenNote("# Note\n\nmine later");
    NoteWriter::beforeReplaceHook() = [&](const QString& path) {
        vaulttest::writeFile(path, "# Note\n\ninside");
    };
    EXPECT_FALSE(vault->saveOpenNote());
    NoteWriter::beforeReplaceHook() = nullptr;
    EXPECT_EQ(read("Note.md"), "# Note\n\ninside");
    EXPECT_TRUE(vault->openNote()->diskChanged);
}

TEST_F(OpenNoteTest, ANonUTF8FileOpensWithReplacementsAndIsWrittenOnlyOnceEdited) {
    open("Note.md");
    const QByteArray bytes("# Caf\xe9\n\nold bytes \xff\xfe kept");
    write("Latin.md", bytes);
    pass();
    // The index may leave such a file out; the row a reader clicked still names it.
    const NoteRow latin = row("Latin.md").value_or(NoteRow{99, "Latin.md", "Latin", 0});
    vault->loadOpenNote(latin);
    ASSERT_TRUE(vault->openNote());
    EXPECT_EQ(vault->openNote()->relPath, "Latin.md");
    EXPECT_TRUE(vault->openNote()->text.contains(QChar::ReplacementCharacter));
    EXPECT_FALSE(vault->openNote()->isEdited());
    // Opening, an autosave tick, leaving and a pass write nothing: the file keeps its bytes.
    vault->scheduleAutosave();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !vault->isAutosavePending(); }));
    EXPECT_TRUE(vault->saveOpenNote());
    open("Note.md");
    settle();
    EXPECT_EQ(read("Latin.md"), bytes);
    // An edit is the reader's text: written as UTF-8.
    vault->loadOpenNote(latin);
    vault->editOpenNote("# Caf\u00e9\n\nmended");
    EXPECT_TRUE(vault->saveOpenNote());
    EXPECT_EQ(read("Latin.md"), QString("# Caf\u00e9\n\nmended").toUtf8());
}

TEST_F(OpenNoteTest, EditsAreWrittenBeforeTheNoteIsReplacedOrClosed) {
    const struct {
        const char* name;
        std::function<void(VaultModel&)> act;
    } cases[] = {
        {"switch", [&](VaultModel& m) { m.loadOpenNote(*row("Other.md")); }},
        {"close", [](VaultModel& m) { m.closeOpenNote(); }},
        {"passage note", [](VaultModel& m) { m.createPassageNote("Ruth", 1); }},
    };
    for (const auto& c : cases) {
        open("Note.md");
        vault->editOpenNote(QString("# Note\n\n") + c.name);
        c.act(*vault);
        EXPECT_EQ(read("Note.md"), QString("# Note\n\n%1").arg(c.name).toUtf8()) << c.name;
        EXPECT_TRUE(!vault->openNote() || vault->openNote()->relPath != "Note.md") << c.name;
        EXPECT_FALSE(vault->conflictMessage()) << c.name;
    }
    // A file changed under the edits stops none of them: the edits go to a copy beside the note
    // (NoteFollowingTests); a write refused for another reason still keeps the note open.
    settle();
}

TEST_F(OpenNoteTest, AtQuitEditsThatCannotBeSavedGoToAConflictCopy) {
    vault->setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(14, 5)); });
    open("Note.md");
    vault->editOpenNote("# Note\n\npending");
    EXPECT_TRUE(vault->isAutosavePending());
    EXPECT_EQ(vault->saveBeforeQuit(), std::nullopt);  // the pending autosave is written
    EXPECT_EQ(read("Note.md"), "# Note\n\npending");

    vault->editOpenNote("# Note\n\nlast words");
    otherProgramReplaces("Note.md", "# Note\n\nother program");
    EXPECT_EQ(vault->saveBeforeQuit(), "Note (conflict 2026-12-16 1405).md");
    EXPECT_EQ(read("Note (conflict 2026-12-16 1405).md"), "# Note\n\nlast words");
    EXPECT_EQ(read("Note.md"), "# Note\n\nother program");
    EXPECT_TRUE(vault->conflictMessage()->contains("Note (conflict 2026-12-16 1405).md"));
    settle();
}

TEST_F(OpenNoteTest, ADeletedFileUnderEditsIsNotRecreatedBehindTheReader) {
    open("Note.md");
    vault->editOpenNote("# Note\n\nedited");
    QFile::remove(vaultPath("Note.md"));
    EXPECT_FALSE(vault->saveOpenNote());
    EXPECT_TRUE(vault->openNote()->diskChanged);  // the reader chooses: Keep Mine writes it again
    EXPECT_FALSE(exists("Note.md"));
    EXPECT_EQ(vault->openNote()->text, "# Note\n\nedited");
}
