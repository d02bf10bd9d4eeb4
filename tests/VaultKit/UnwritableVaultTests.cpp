// A vault that cannot take a write (a full disk, a read-only folder): the reader is told what
// happened, the typed text stays, and at quit it goes to the recovery folder, announced at the
// next launch. Over a real 2 MB tmpfs (filled, or remounted read-only) where the test may mount
// one, else with the failure injected into SaveFile.
#include "VaultKit/NoteRecovery.h"
#include "VaultKit/VaultModel.h"
#include "VaultModelFixture.h"
#include "platform/AppPaths.h"
#include "platform/SaveFile.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QProcess>

#include <cerrno>

using namespace VaultKit;

namespace {

// A 2 MB tmpfs at `path` while this lives; none when mounting is not allowed here.
class SmallDisk {
public:
    explicit SmallDisk(const QString& path) : path_(path) {
        mounted_ = run({"mount", "-t", "tmpfs", "-o", "size=2m", "tmpfs", path});
    }
    ~SmallDisk() {
        if (mounted_) run({"umount", "-l", path_});
    }
    bool mounted() const { return mounted_; }
    // Fills the disk so the next write meets ENOSPC.
    void fill() {
        QFile filler(path_ + "/.filler");
        filler.open(QIODevice::WriteOnly);
        const QByteArray block(64 * 1024, 'x');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        // The last partial block may leave a few bytes; a byte-sized file takes them.
        for (int i = 0; i < 64; ++i) {
            QFile crumb(path_ + QString("/.crumb%1").arg(i));
            if (!crumb.open(QIODevice::WriteOnly) || crumb.write(block) <= 0) break;
        }
    }
    void makeReadOnly() { run({"mount", "-o", "remount,ro", path_}); }

private:
    static bool run(QStringList command) {
        QProcess process;
        process.start(command.takeFirst(), command);
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }
    QString path_;
    bool mounted_ = false;
};

class UnwritableVaultTest : public vaulttest::VaultModelFixture {
protected:
    void SetUp() override {
        VaultModelFixture::SetUp();
        vault->setAutosaveDelay(20);
        vault->setClock([] { return QDateTime(QDate(2026, 12, 17), QTime(9, 30)); });
    }
    void TearDown() override {
        platform::SaveFile::injectFailure(0);
        vault.reset();
        VaultModelFixture::TearDown();
    }
    void openNote(const QString& folder) {
        vault->openVault(folder);
        settle();
        const auto r = row("Note.md");
        ASSERT_TRUE(r);
        vault->loadOpenNote(*r);
        ASSERT_TRUE(vault->openNote());
    }
};

struct Failure {
    const char* name;
    int error;
    const char* sentence;
};
const Failure failures[] = {
    {"full disk", ENOSPC, "The disk is full"},
    {"read-only mount", EROFS, "The folder is read-only"},
    {"no permission", EACCES, "The folder is read-only"},
};

}  // namespace

TEST(SaveFileFailureText, EachErrorSaysWhatHappenedWithThePath) {
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {ENOSPC, "The disk is full (/v/Note.md)."},
        {EDQUOT, "The disk is full (/v/Note.md)."},
        {EROFS, "The folder is read-only (/v/Note.md)."},
        {EACCES, "The folder is read-only (/v/Note.md)."},
        {EPERM, "The folder is read-only (/v/Note.md)."},
        {EIO, "The file could not be written: Input/output error (/v/Note.md)."},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::SaveFile::failureText(c.error, "/v/Note.md"), c.text);
}

// Each failure: the autosave says what happened (once, however often it retries), never blames
// another program, keeps the text; quit asks (unwritableEdits) and then keeps the text in the
// recovery folder; the next launch is told, once.
TEST_F(UnwritableVaultTest, TheTypedTextSurvivesQuitInTheRecoveryFolder) {
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        QTemporaryDir mountPoint;
        SmallDisk disk(mountPoint.path());
        const bool real = disk.mounted() && f.error != EACCES;  // root is never refused a permission
        vaulttest::writeFile(mountPoint.path() + "/Note.md", "# Note\n\nbefore");
        openNote(mountPoint.path());
        if (real && f.error == ENOSPC) disk.fill();
        if (real && f.error == EROFS) disk.makeReadOnly();
        if (!real) platform::SaveFile::injectFailure(f.error, mountPoint.path());
        std::fprintf(stderr, "%s: %s\n", f.name, real ? "real tmpfs" : "injected");

        const QString typed = QString("# Note\n\ntyped on a %1 — ä").arg(f.name);
        vault->editOpenNote(typed);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !vault->isAutosavePending(); }, 5000));
        ASSERT_TRUE(vault->conflictMessage());
        const QString message = *vault->conflictMessage();
        EXPECT_TRUE(message.contains(f.sentence)) << message.toStdString();
        EXPECT_TRUE(message.contains(mountPoint.path() + "/Note.md")) << message.toStdString();
        EXPECT_FALSE(message.contains("another")) << message.toStdString();
        EXPECT_FALSE(message.contains("changed on disk")) << message.toStdString();
        EXPECT_EQ(vault->openNote()->text, typed);
        EXPECT_FALSE(vault->openNote()->diskChanged);

        // The next autosave fails the same way and says nothing new.
        vault->clearConflictMessage();
        vault->editOpenNote(typed + "!");
        ASSERT_TRUE(testsupport::waitUntil([&] { return !vault->isAutosavePending(); }, 5000));
        EXPECT_FALSE(vault->conflictMessage());

        const auto reason = vault->unwritableEdits();
        ASSERT_TRUE(reason);
        EXPECT_TRUE(reason->contains(f.sentence)) << reason->toStdString();

        const auto kept = vault->saveBeforeQuit();
        ASSERT_TRUE(kept);
        EXPECT_EQ(*kept, platform::AppPaths::applicationSupport() +
                             "/Recovered Notes/Note (recovered 2026-12-17 0930)" +
                             (f.error == ENOSPC  ? ""
                              : f.error == EROFS ? " 2"
                                                 : " 3") +
                             ".md");
        EXPECT_EQ(vaulttest::readFile(*kept), (typed + "!").toUtf8());
        EXPECT_EQ(vaulttest::readFile(mountPoint.path() + "/Note.md"), "# Note\n\nbefore");

        const auto recorded = NoteRecovery::takeRecorded();
        ASSERT_EQ(recorded.size(), 1);
        EXPECT_EQ(recorded[0], (NoteRecovery::Entry{NoteRecovery::Entry::Kind::recovered,
                                                    mountPoint.path() + "/Note.md", *kept}));
        const QString announcement = NoteRecovery::announcement(recorded);
        EXPECT_TRUE(announcement.contains(NoteRecovery::folder())) << announcement.toStdString();
        EXPECT_TRUE(announcement.contains("“Note.md”")) << announcement.toStdString();
        EXPECT_TRUE(NoteRecovery::takeRecorded().isEmpty());  // told once

        platform::SaveFile::injectFailure(0);
        vault->closeOpenNote();
        settle();
    }
}

// Edits under a change on disk go to a conflict copy beside the note at quit, and the next launch
// says where; when the folder refuses the copy too, the recovery folder takes them.
TEST_F(UnwritableVaultTest, AtQuitAConflictCopyIsAnnouncedAndARefusedOneIsRecovered) {
    write("Note.md", "# Note\n\nbefore");
    openNote(vaultPath());
    vault->editOpenNote("# Note\n\nmine");
    vaulttest::writeFile(vaultPath("Note.md"), "# Note\n\ntheirs, longer");
    const auto copy = vault->saveBeforeQuit();
    ASSERT_EQ(copy, "Note (conflict 2026-12-17 0930).md");
    auto recorded = NoteRecovery::takeRecorded();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded[0].kind, NoteRecovery::Entry::Kind::conflictCopy);
    EXPECT_EQ(vaulttest::readFile(recorded[0].keptAt), "# Note\n\nmine");
    EXPECT_TRUE(NoteRecovery::announcement(recorded).contains("Note (conflict 2026-12-17 0930).md"));

    vault->editOpenNote("# Note\n\nmine again");
    vaulttest::writeFile(vaultPath("Note.md"), "# Note\n\ntheirs, once more");
    platform::SaveFile::injectFailure(EROFS, vaultPath());
    const auto kept = vault->saveBeforeQuit();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->startsWith(NoteRecovery::folder())) << kept->toStdString();
    EXPECT_EQ(vaulttest::readFile(*kept), "# Note\n\nmine again");
    recorded = NoteRecovery::takeRecorded();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded[0].kind, NoteRecovery::Entry::Kind::recovered);
}

// Typing that never pauses for the autosave's two seconds (a key every 150 ms) is still written
// within the longest wait; without it nothing would be written until the reader stops.
TEST_F(UnwritableVaultTest, SteadyTypingAutosavesWithinTheLongestWait) {
    vault->setAutosaveDelay(VaultModel::autosaveDelayMs);
    write("Note.md", "# Note\n\n");
    openNote(vaultPath());
    QString text = "# Note\n\n";
    QElapsedTimer clock;
    clock.start();
    std::optional<qint64> firstWrite;
    while (clock.elapsed() < VaultModel::autosaveLongestWaitMs + 1500) {
        text += QChar(char16_t(u'a' + (clock.elapsed() / 150) % 26));
        vault->editOpenNote(text);
        testsupport::waitUntil([] { return false; }, 150);
        if (!firstWrite && read("Note.md") != "# Note\n\n") firstWrite = clock.elapsed();
    }
    ASSERT_TRUE(firstWrite) << "nothing written in " << clock.elapsed() << " ms of steady typing";
    // The deadline, one key's wait and a loaded machine's slack.
    EXPECT_LE(*firstWrite, VaultModel::autosaveLongestWaitMs + 1000);
    EXPECT_GE(*firstWrite, VaultModel::autosaveLongestWaitMs - 200);  // not a write per key either
    EXPECT_TRUE(QString::fromUtf8(read("Note.md")).startsWith("# Note\n\na"));
}
