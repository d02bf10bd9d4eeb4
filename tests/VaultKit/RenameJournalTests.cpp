// A rename that rewrites the links of many notes runs off the window's thread and is written down
// first: a run that ends midway (a quit, a kill) leaves its journal, and the next opening of the
// vault finishes the rewriting and clears what a killed write left beside the notes.
#include "VaultKit/NoteRenamer.h"
#include "VaultKit/NoteWriter.h"
#include "VaultKit/VaultModel.h"
#include "VaultModelFixture.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>

using namespace VaultKit;

namespace {

constexpr int linkingNotes = 60;

QString linker(int i) { return QString("Links/Linker %1.md").arg(i, 3, 10, QChar('0')); }

class RenameJournalTest : public vaulttest::VaultModelFixture {
protected:
    void SetUp() override {
        VaultModelFixture::SetUp();
        write("Old.md", "# Old\n\nSee [[Old]] here.");
        for (int i = 0; i < linkingNotes; ++i)
            write(linker(i),
                  QString("# Linker %1\n\n[[Old|the old one]] and [[old#Part 2]]\n").arg(i).toUtf8());
        openAndSettle();
        ASSERT_TRUE(row("Old.md"));
    }
    void TearDown() override {
        NoteWriter::beforeReplaceHook() = nullptr;
        VaultModelFixture::TearDown();
    }
    int rewritten() const {
        int n = 0;
        for (int i = 0; i < linkingNotes; ++i)
            if (read(linker(i)).contains("[[New|the old one]] and [[New#Part 2]]")) ++n;
        return n;
    }
};

}  // namespace

TEST_F(RenameJournalTest, AnInterruptedRenameIsFinishedAtTheNextOpening) {
    // Each write takes a while, so the quit finds the rewriting midway.
    std::atomic<int> writes = 0;
    NoteWriter::beforeReplaceHook() = [&](const QString&) {
        ++writes;
        QThread::msleep(20);
    };
    EXPECT_EQ(vault->renameNote("Old.md", "New"), "New.md");
    EXPECT_TRUE(vault->isRenaming());  // the rewriting goes on without the window's thread
    ASSERT_TRUE(testsupport::waitUntil([&] { return writes >= 5; }, 5000));
    vault->stopBackgroundWork();  // ends after the note being written
    const int before = rewritten();
    EXPECT_GT(before, 0);
    EXPECT_LT(before, linkingNotes);
    ASSERT_EQ(NoteRenamer::readJournals().size(), 1);
    vault.reset();
    NoteWriter::beforeReplaceHook() = nullptr;
    // What a write killed between its temporary file and the exchange leaves beside a note.
    write("Links/.Linker 059.md.Ab3xYz", QByteArray(100 * 1024, 'x'));

    makeModel();
    vault->openVault(vaultPath());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !vault->isRenaming() && !vault->isScanning(); }, 20000));
    EXPECT_EQ(rewritten(), linkingNotes);
    EXPECT_EQ(read("New.md"), "# Old\n\nSee [[New]] here.");
    EXPECT_TRUE(NoteRenamer::readJournals().isEmpty());
    EXPECT_TRUE(QDir(vaultPath("Links")).entryList(QDir::Hidden | QDir::Files).filter(".md.").isEmpty());
    EXPECT_FALSE(vault->conflictMessage());
}

TEST_F(RenameJournalTest, AJournalWhoseNoteNeverMovedChangesNothing) {
    NoteRenamer::Journal journal{vaultPath(), "Old.md", "New.md", {"Old", "old"}, "New", {linker(0)}, {}};
    NoteRenamer::writeJournal(journal);
    vault.reset();
    makeModel();
    openAndSettle();
    EXPECT_FALSE(vault->isRenaming());
    EXPECT_EQ(rewritten(), 0);
    EXPECT_TRUE(exists("Old.md"));
    EXPECT_TRUE(NoteRenamer::readJournals().isEmpty());
}
