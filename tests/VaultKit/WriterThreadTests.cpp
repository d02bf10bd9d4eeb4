// Every note write of the vault model runs on the writer thread, never on the window's: the
// autosave, an explicit save, a switch of note, the study log, a new note, a conflict.
#include "VaultKit/VaultModel.h"
#include "VaultModelFixture.h"
#include "platform/FileWriteQueue.h"
#include "platform/SaveFile.h"

#include <gtest/gtest.h>

#include <chrono>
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
// the writer thread, and reported as an explicit save's conflict is.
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
    ASSERT_TRUE(vault->conflictMessage());
    EXPECT_TRUE(vault->conflictMessage()->contains("changed on disk while you were editing"));
    EXPECT_TRUE(vault->openNote()->isEdited());
    EXPECT_EQ(platform::SaveFile::forbiddenWrites(), 0);
}
