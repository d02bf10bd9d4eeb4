// Every note write of the vault model runs on the writer thread, never on the window's: the
// autosave, an explicit save, a switch of note, the study log, a new note, a conflict.
#include "VaultKit/NoteWriter.h"
#include "VaultKit/VaultModel.h"
#include "VaultModelFixture.h"
#include "platform/FileWriteQueue.h"
#include "platform/SaveFile.h"

#include <gtest/gtest.h>
#include <QDirIterator>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

using namespace VaultKit;

namespace {

class WriterThreadTest : public vaulttest::VaultModelFixture {
protected:
    void SetUp() override {
        VaultModelFixture::SetUp();
        vault->setAutosaveDelay(20);
        write("Note.md", "# Note\n\nfirst");
        write("Other.md", "# Other\n\nsecond");
        openAndSettle();
        platform::SaveFile::forbidThread(std::this_thread::get_id());
    }
    void TearDown() override {
        platform::SaveFile::forbidThread(std::nullopt);
        VaultModelFixture::TearDown();
    }
    void open(const QString& relPath) {
        const auto r = row(relPath);
        ASSERT_TRUE(r);
        vault->loadOpenNote(*r);
        ASSERT_TRUE(vault->openNote());
    }
};

}  // namespace

TEST_F(WriterThreadTest, TheCheckSeesAWriteOnTheWindowsThread) {
    platform::SaveFile::write(vaultPath("direct.txt"), "x");
    EXPECT_GT(platform::SaveFile::forbiddenWrites(), 0);
}

TEST_F(WriterThreadTest, NoteWritesLeaveTheWindowsThread) {
    open("Note.md");
    // The autosave: the window goes on while the note is written, and takes the outcome in later.
    vault->editOpenNote("# Note\n\nautosaved");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !vault->isAutosavePending(); }, 5000));
    EXPECT_EQ(read("Note.md"), "# Note\n\nautosaved");
    EXPECT_FALSE(vault->openNote()->isEdited());

    // An explicit save right after an edit whose autosave is on its way.
    vault->editOpenNote("# Note\n\nsaved");
    EXPECT_TRUE(vault->saveOpenNote());
    EXPECT_EQ(read("Note.md"), "# Note\n\nsaved");

    // A switch of note writes the edits first.
    vault->editOpenNote("# Note\n\nswitched");
    open("Other.md");
    EXPECT_EQ(read("Note.md"), "# Note\n\nswitched");

    vault->captureToStudyLog("Heading", "a captured line");
    vault->createPassageNote("John", 3);
    platform::FileWriteQueue::shared().waitForAll();
    EXPECT_EQ(platform::SaveFile::forbiddenWrites(), 0);
}

// A note changed by another program between the autosave's queueing and its write is refused on
// the writer thread, and handled as an explicit save's conflict is: the reader chooses in the bar.
TEST_F(WriterThreadTest, AQueuedAutosaveDecidesTheConflictAtWriteTime) {
    open("Note.md");
    vault->setAutosaveDelay(60000);
    vault->editOpenNote("# Note\n\nmine");
    // Another program's write waits in the queue ahead of the autosave, as if it came just before.
    std::promise<void> release;
    platform::FileWriteQueue::shared().post(vaultPath("Note.md"), [&, gate = release.get_future().share()] {
        gate.wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        vaulttest::writeFile(vaultPath("Note.md"), "# Note\n\ntheirs");
    });
    vault->scheduleAutosave();
    vault->setAutosaveDelay(1);
    vault->scheduleAutosave();
    testsupport::waitUntil([] { return false; }, 30);
    release.set_value();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !vault->isAutosavePending(); }, 5000));
    EXPECT_EQ(read("Note.md"), "# Note\n\ntheirs");
    ASSERT_TRUE(vault->openNote());
    EXPECT_TRUE(vault->openNote()->diskChanged);
    EXPECT_TRUE(vault->openNote()->isEdited());
    EXPECT_EQ(platform::SaveFile::forbiddenWrites(), 0);
}

// The autosave lands, and another program writes the note before the window hears of the write.
// Taken in as a plain success, the note would turn clean and follow the other text, and the typed
// text would be nowhere. Each way the outcome is taken in must keep it.
TEST_F(WriterThreadTest, AnAutosaveOverwrittenBeforeTheWindowHearsOfItKeepsTheEdits) {
    struct Case {
        const char* name;
        std::function<void()> takeIn;
    };
    const Case cases[] = {
        {"closing the note", [&] { vault->closeOpenNote(); }},
        {"switching note", [&] { open("Other.md"); }},
        {"following the file", [&] { vault->followOpenNote(); }},
        {"the write's own report", [&] { testsupport::waitUntil([] { return false; }, 50); }},
    };
    for (const Case& c : cases) {
        write("Note.md", "# Note\n\nfirst");
        // The watcher's report of that write is followed now, not while the autosave waits below.
        testsupport::waitUntil([] { return false; }, 250);
        open("Note.md");
        vault->setAutosaveDelay(1);
        std::promise<void> release;
        platform::FileWriteQueue::shared().post(vaultPath("Note.md"),
                                                [gate = release.get_future().share()] { gate.wait(); });
        const QString mine = QString("# Note\n\nmine, %1").arg(c.name);
        vault->editOpenNote(mine);
        testsupport::waitUntil([] { return false; }, 30);  // the autosave queues its write behind the gate
        release.set_value();
        NoteWriter::waitForWrites(vaultPath("Note.md"));  // written; the window has not heard yet
        ASSERT_EQ(read("Note.md"), mine.toUtf8()) << c.name;
        vaulttest::writeFile(vaultPath("Note.md"), "# Note\n\ntheirs");
        c.takeIn();
        ASSERT_FALSE(vault->isAutosavePending()) << c.name;

        bool kept = vault->openNote() && vault->openNote()->text == mine;
        QDirIterator it(vaultPath(), {"*.md"}, QDir::Files);
        while (it.hasNext())
            if (vaulttest::readFile(it.next()) == mine.toUtf8()) kept = true;
        EXPECT_TRUE(kept) << c.name;
        EXPECT_EQ(read("Note.md"), "# Note\n\ntheirs") << c.name;
        if (vault->openNote() && vault->openNote()->relPath == "Note.md") {
            EXPECT_TRUE(vault->openNote()->diskChanged) << c.name;
            EXPECT_TRUE(vault->openNote()->isEdited()) << c.name;
            vault->resolveOpenNoteConflict(NoteConflict::Choice::reload);
        }
        vault->closeOpenNote();
        for (const QString& name : QDir(vaultPath()).entryList({"*conflict*"}, QDir::Files))
            QFile::remove(vaultPath(name));
        settle();
    }
}

// Moving the open note while its autosave is on the way: the note's own write is not taken for
// another program's change (no conflict, no copy).
TEST_F(WriterThreadTest, MovingTheOpenNoteUnderItsAutosaveIsNoConflict) {
    QDir().mkpath(vaultPath("Folder"));
    open("Note.md");
    vault->setAutosaveDelay(1);
    std::promise<void> release;
    platform::FileWriteQueue::shared().post(vaultPath("Note.md"),
                                            [gate = release.get_future().share()] { gate.wait(); });
    vault->editOpenNote("# Note\n\nmoved along");
    testsupport::waitUntil([] { return false; }, 30);
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        release.set_value();
    });
    const auto moved = vault->moveNote("Note.md", "Folder");
    opener.join();
    ASSERT_EQ(moved, "Folder/Note.md");
    vault->followOpenNote();
    ASSERT_TRUE(vault->openNote());
    EXPECT_FALSE(vault->openNote()->diskChanged);
    EXPECT_FALSE(vault->openNote()->isEdited());
    EXPECT_EQ(read("Folder/Note.md"), "# Note\n\nmoved along");
    EXPECT_EQ(QDir(vaultPath("Folder")).entryList({"*conflict*"}, QDir::Files), QStringList());
}
