/*
 * Checks how notes are written to disk, which paths count as inside a vault, and how the vault
 * folder is remembered between launches. A save carries what the caller last saw of the file: a
 * time for save, a fuller stamp for write, or nullopt for a note that must not exist yet. Each
 * successful save returns the value the next one needs, and a mismatch throws and leaves the file
 * as it is. The tests work on real files in temporary folders, with times set by hand where a
 * conflict depends on them.
 */
#include "VaultKit/NoteWriter.h"
#include "VaultKit/VaultBookmark.h"
#include "VaultKit/VaultPath.h"
#include "VaultTestSupport.h"
#include "platform/SaveFile.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <unistd.h>

using namespace VaultKit;

namespace {

class NoteWriterTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString note() const { return dir.path() + "/Note.md"; }
};

}  // namespace

TEST_F(NoteWriterTest, ConflictOnlyBeyondTheTolerance) {
    // The half second leaves room for the 100 and 101 ns offsets on both sides without leaving the
    // second; the larger offsets do cross it.
    const FileTime disk{1'700'000'000, 500'000'000};
    const struct {
        std::int64_t offsetNs;
        bool conflict;
    } cases[] = {{0, false},   {100, false},      {-100, false},          {101, true},
                 {-101, true}, {1'000'000, true}, {-2'000'000'000, true}, {999'999'999'999, true}};
    for (const auto& c : cases) {
        // The file is written anew for each case because a save that passes changes both text and
        // time. The time is set last, since writing would move it.
        vaulttest::writeFile(note(), "on disk");
        vaulttest::setMTime(note(), disk.seconds, disk.nanoseconds);
        std::int64_t ns = disk.nanoseconds + c.offsetNs;
        // Division truncates toward zero, so a negative remainder takes one more second off. For
        // -2,000,000,000, ns is -1,500,000,000: the quotient -1 becomes -2 seconds, and the
        // remainder -500,000,000 becomes 500,000,000, exactly two seconds before the disk time.
        const FileTime expected{disk.seconds + ns / 1'000'000'000 - (ns % 1'000'000'000 < 0 ? 1 : 0),
                                ((ns % 1'000'000'000) + 1'000'000'000) % 1'000'000'000};
        // Both outcomes check c.conflict, so a missed conflict fails just as a false one does.
        try {
            NoteWriter::save("mine", note(), expected);
            EXPECT_FALSE(c.conflict) << c.offsetNs;
            EXPECT_EQ(vaulttest::readFile(note()), "mine");
        } catch (const NoteWriter::SaveError& e) {
            EXPECT_TRUE(c.conflict) << c.offsetNs;
            EXPECT_EQ(e.diskMtime(), disk);
            EXPECT_STREQ(e.what(), "The file changed on disk since it was opened (another app edited it).");
            EXPECT_EQ(vaulttest::readFile(note()), "on disk");
        }
    }
}

TEST_F(NoteWriterTest, ReturnedTimeMakesTheNextSaveConflictFree) {
    const FileTime created = NoteWriter::save("first", note(), std::nullopt);
    EXPECT_EQ(FileTime::of(note()), created);
    const FileTime second = NoteWriter::save("second", note(), created);
    const FileTime third = NoteWriter::save("third", note(), second);
    EXPECT_EQ(FileTime::of(note()), third);
    EXPECT_EQ(vaulttest::readFile(note()), "third");
    // Another application's save in between: the editor's next save conflicts.
    vaulttest::writeFile(note(), "theirs");
    // A fixed time far from the last save puts the gap beyond the 100 ns tolerance however fast
    // the test runs.
    vaulttest::setMTime(note(), 1'800'000'000, 0);
    EXPECT_THROW(NoteWriter::save("mine", note(), third), NoteWriter::SaveError);
    EXPECT_EQ(vaulttest::readFile(note()), "theirs");
}

TEST_F(NoteWriterTest, NewNoteNeverReplacesAFile) {
    vaulttest::writeFile(note(), "existing");
    try {
        NoteWriter::save("new", note(), std::nullopt);
        ADD_FAILURE();
    } catch (const NoteWriter::SaveError& e) {
        // No time was expected, so the error carries distantPast and not the time of the file in
        // the way.
        EXPECT_EQ(e.diskMtime(), FileTime::distantPast());
    }
    EXPECT_EQ(vaulttest::readFile(note()), "existing");
    // A dangling link counts as a file: it is not followed out of place.
    ::symlink("/nonexistent/target.md", QFile::encodeName(dir.path() + "/dangling.md").constData());
    // A plain existence check follows the link, finds no target and would report the name as free.
    EXPECT_THROW(NoteWriter::save("new", dir.path() + "/dangling.md", std::nullopt), NoteWriter::SaveError);
    // A new note in a folder that does not exist yet.
    NoteWriter::save("deep", dir.path() + "/a/b/New.md", std::nullopt);
    EXPECT_EQ(vaulttest::readFile(dir.path() + "/a/b/New.md"), "deep");
}

TEST_F(NoteWriterTest, DeletedFileIsNotRecreated) {
    const FileTime t = NoteWriter::save("x", note(), std::nullopt);
    QFile::remove(note());
    // With a time given the file must still be there; its absence is a FileError, not the
    // SaveError of a conflict.
    EXPECT_THROW(NoteWriter::save("y", note(), t), NoteWriter::FileError);
    EXPECT_FALSE(QFileInfo::exists(note()));
}

TEST_F(NoteWriterTest, LoadTakesTheTimeOfWhatItRead) {
    vaulttest::writeFile(note(), "caf\xc3\xa9\r\nline");
    vaulttest::setMTime(note(), 1'700'000'000, 123'456'789);
    const auto loaded = NoteWriter::load(note());
    EXPECT_EQ(loaded.text, QString::fromUtf8("café\r\nline"));
    EXPECT_EQ(loaded.mtime, (FileTime{1'700'000'000, 123'456'789}));
    EXPECT_NO_THROW(NoteWriter::save(loaded.text + "!", note(), loaded.mtime));

    // Bad UTF-8 is refused at load. Text with replacement characters would destroy the original
    // bytes at the next save.
    for (const char* bad : {"\xff", "caf\xc3", "\xed\xa0\x80"}) {  // invalid, cut short, a lone surrogate
        vaulttest::writeFile(dir.path() + "/bad.md", bad);
        EXPECT_THROW(NoteWriter::load(dir.path() + "/bad.md"), NoteWriter::FileError) << bad;
    }
    EXPECT_THROW(NoteWriter::load(dir.path() + "/missing.md"), NoteWriter::FileError);
}

TEST_F(NoteWriterTest, MoveNeverReplaces) {
    vaulttest::writeFile(dir.path() + "/a.md", "a");
    vaulttest::writeFile(dir.path() + "/b.md", "b");
    // The refusal comes as platform::FileWriteError, and both files keep their content.
    EXPECT_THROW(NoteWriter::move(dir.path() + "/a.md", dir.path() + "/b.md"), platform::FileWriteError);
    EXPECT_EQ(vaulttest::readFile(dir.path() + "/a.md"), "a");
    EXPECT_EQ(vaulttest::readFile(dir.path() + "/b.md"), "b");
    NoteWriter::move(dir.path() + "/a.md", dir.path() + "/sub/c.md");
    EXPECT_EQ(vaulttest::readFile(dir.path() + "/sub/c.md"), "a");
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/a.md"));
}

TEST_F(NoteWriterTest, TheFullExpectationCatchesWhatTimesMiss) {
    const auto loaded = [&] {
        NoteWriter::write("first", note(), std::nullopt);
        return NoteWriter::load(note());
    }();
    EXPECT_EQ(loaded.stamp.size, 5);
    EXPECT_EQ(loaded.stamp.sha256.size(), 32);
    // Another program's write that keeps the time: same size (content) and a new file (inode).
    const auto rewrite = [&](const QByteArray& text, bool replace) {
        const QString target = replace ? note() + ".new" : note();
        vaulttest::writeFile(target, text);
        if (replace) ::rename(QFile::encodeName(target).constData(), QFile::encodeName(note()).constData());
        // The old time is put back last, after the write or rename, so the time alone cannot
        // reveal the change.
        vaulttest::setMTime(note(), loaded.stamp.mtime.seconds, loaded.stamp.mtime.nanoseconds);
    };
    // FIRST has the same five bytes in length as first, so size does not give it away either.
    for (const bool replace : {false, true}) {
        rewrite("FIRST", replace);
        EXPECT_THROW(NoteWriter::write("mine", note(), loaded.stamp), NoteWriter::SaveError) << replace;
        EXPECT_EQ(vaulttest::readFile(note()), "FIRST") << replace;
    }
    // A note reached through a link is written where the link leads; the link stays a link.
    const auto again = NoteWriter::load(note());
    ASSERT_TRUE(QFile::link(note(), dir.path() + "/Link.md"));
    const auto stamp = NoteWriter::write("through the link", dir.path() + "/Link.md", again.stamp);
    // Renaming a new file over the link's own path would have left a regular file here.
    EXPECT_TRUE(QFileInfo(dir.path() + "/Link.md").isSymLink());
    EXPECT_EQ(vaulttest::readFile(note()), "through the link");
    // The stamp returned through the link describes the target, so it also fits a write by the
    // note's real path.
    EXPECT_NO_THROW(NoteWriter::write("next", note(), stamp));
}

TEST(VaultPath, ContainmentTable) {
    QTemporaryDir dir;
    const QString vault = dir.path() + "/vault";
    vaulttest::writeFile(vault + "/a.md", "a");
    vaulttest::writeFile(vault + "/sub/b.md", "b");
    vaulttest::writeFile(dir.path() + "/outside/o.md", "o");
    const auto link = [&](const QString& target, const QString& name) {
        ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(vault + "/" + name).constData());
    };
    link(dir.path() + "/outside", "out-folder");
    link(dir.path() + "/outside/o.md", "out.md");
    link(dir.path() + "/nowhere.md", "dangling.md");
    link(vault + "/sub", "in-folder");
    // The temporary folder may itself lie behind a link, so results are compared with the
    // canonical vault path.
    const QString canonicalVault = *VaultPath::canonical(vault);

    // New names and links that stay inside the vault are allowed. Refused are absolute paths, the
    // vault itself, links that lead out or dangle, and any \"..\", even in sub/../a.md, which
    // would end up inside.
    const struct {
        const char* rel;
        bool allowed;
    } cases[] = {
        {"a.md", true},
        {"sub/b.md", true},
        {"sub/new/deeper/n.md", true},
        {"./sub//b.md", true},
        {"in-folder/b.md", true},
        {"in-folder/new.md", true},
        {"", false},
        {".", false},
        {"/etc/passwd", false},
        {"../x.md", false},
        {"sub/../a.md", false},
        {"sub/..", false},
        {"out.md", false},
        {"out-folder/o.md", false},
        {"out-folder/new.md", false},
        {"dangling.md", false},
        {"dangling.md/x", false},
    };
    for (const auto& c : cases) {
        const auto path = VaultPath::resolve(vault, c.rel);
        EXPECT_EQ(path.has_value(), c.allowed) << c.rel;
        if (path) {
            // The slash keeps a sibling folder whose name merely begins like the vault's from
            // passing.
            EXPECT_TRUE(path->startsWith(canonicalVault + "/")) << qPrintable(*path);
        }
    }
    EXPECT_EQ(VaultPath::resolve(vault, "sub/b.md"), canonicalVault + "/sub/b.md");
    EXPECT_FALSE(VaultPath::resolve(dir.path() + "/missing-vault", "a.md"));
    // A C path ends at the first NUL, so system calls would see this name as a.
    EXPECT_FALSE(VaultPath::resolve(vault, QString("a") + QChar(0) + "b.md"));
    EXPECT_EQ(VaultPath::relativeTo("/v", "/v/a/b.md"), "a/b.md");
    // /vault begins with the characters of /v but is not beneath it; whole components have to
    // match.
    EXPECT_FALSE(VaultPath::relativeTo("/v", "/vault/a.md"));
    EXPECT_FALSE(VaultPath::relativeTo("/v", "/v"));
}

TEST(VaultBookmark, RemembersTheFolderPath) {
    QTemporaryDir dir;
    platform::Settings settings(dir.path() + "/settings.json");
    EXPECT_FALSE(VaultBookmark::resolve(settings));

    const QString vault = dir.path() + "/My Vault";
    // The folder must exist, since resolve gives nothing for a missing one.
    QDir().mkpath(vault);
    VaultBookmark::save(vault + "/./", settings);
    EXPECT_EQ(VaultBookmark::resolve(settings), vault);
    // Persisted: a later launch reads the same folder.
    platform::Settings relaunched(dir.path() + "/settings.json");
    // The first Settings object is still alive here, so save must have reached the file without
    // waiting for its destructor.
    EXPECT_EQ(relaunched.stringValue("vault.bookmark"), vault);

    // A folder that is gone gives nothing, and the value stays for the next launch.
    QDir(vault).removeRecursively();
    EXPECT_FALSE(VaultBookmark::resolve(settings));
    EXPECT_TRUE(settings.contains("vault.bookmark"));

    VaultBookmark::clear(settings);
    EXPECT_FALSE(settings.contains("vault.bookmark"));
}
