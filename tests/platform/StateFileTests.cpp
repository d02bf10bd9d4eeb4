/*
 * Checks that state files keep the reader's data when they are damaged, reached through a link or
 * left over from an interrupted write, and that a debouncer cannot be held off for ever. Settings
 * are opened on prepared files, changed and saved, and the folder is then inspected directly, so
 * each check follows a flush or the end of the object's scope. The notices live in one shared
 * object, so they are cleared before each count.
 */
#include "platform/Debouncer.h"
#include "platform/SaveFile.h"
#include "platform/Settings.h"
#include "platform/StateFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using platform::Settings;
using platform::StateFile;
using platform::StateNotices;

namespace {

// Empty bytes stand for both an empty file and one that cannot be opened.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function returning void, and its failure leaves only this helper: the
// calling test goes on. The bytes are complete on disk once the file object closes on return.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Every file of the folder whose name begins with `prefix`, with its bytes.
QMap<QString, QByteArray> filesStartingWith(const QString& folder, const QString& prefix) {
    // Hidden files are listed too, so a prefix beginning with a dot would also match.
    QMap<QString, QByteArray> out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (name.startsWith(prefix)) out.insert(name, readAll(folder + "/" + name));
    return out;
}

}  // namespace

// A settings file the reader had, in each way it can be damaged: the app starts on what it can
// read, says so once, and the original bytes survive a save (in place or in the damaged copy).
TEST(SettingsFile, DamagedFilesSurviveAndAreReportedOnce) {
    // Ten megabytes of a fixed pattern with values 0 to 250: the first byte is 0, the second 7919
    // % 251 = 138. It is no JSON, and being repeatable it can be compared byte for byte with the
    // copy.
    const QByteArray junk = [] {
        QByteArray bytes(10 * 1024 * 1024, '\0');
        for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7919) % 251);
        return bytes;
    }();
    // The three outcomes: "kept" saves in place and preserves the other entries, "movedAside"
    // renames the original and starts a new file, and "untouched" leaves the path alone and makes
    // the settings unwritable.
    enum class Expect { kept, movedAside, untouched };
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
        Expect expect;
        const char* keptKey;  // a key still read back from the damaged file, if any
    };
    const Case cases[] = {
        {"malformed", [](const QString& p) { writeAll(p, "{\"vault.path\": \"/home/r/Notes\", \"x\": "); },
         Expect::movedAside, nullptr},
        {"junk", [&](const QString& p) { writeAll(p, junk); }, Expect::movedAside, nullptr},
        {"not an object", [](const QString& p) { writeAll(p, "[1, 2, 3]"); }, Expect::movedAside, nullptr},
        // One number beyond a double's range: the rest of the file is still the reader's.
        {"huge number",
         [](const QString& p) { writeAll(p, "{\"bodySize\": 1e999, \"vault.path\": \"/home/r/Notes\"}"); },
         Expect::kept, "vault.path"},
        {"wrong type",
         [](const QString& p) {
             // This is well-formed JSON, so only the one value is unusable: asking for a number
             // gives the fallback, and the text stays in the file.
             writeAll(p, "{\"bodySize\": \"large\", \"vault.path\": \"/home/r/Notes\"}");
         },
         Expect::kept, "vault.path"},
        {"directory", [](const QString& p) { QDir().mkpath(p); }, Expect::untouched, nullptr},
        {"fifo", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         Expect::untouched, nullptr},
        {"unreadable",
         [](const QString& p) {
             writeAll(p, "{\"vault.path\": \"/home/r/Notes\"}");
             // Empty permissions mean mode 0000: the file exists, but its content cannot be
             // examined.
             QFile::setPermissions(p, {});
         },
         Expect::untouched, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (QString(c.name) == "unreadable" && ::geteuid() == 0) continue;  // root reads it anyway
        QTemporaryDir home;
        const QString path = home.path() + "/settings.json";
        c.make(path);
        // The state is taken before Settings opens the path, so the inode and type can be compared
        // afterwards; lstat describes the entry itself without following a link.
        struct stat before {};
        ::lstat(QFile::encodeName(path).constData(), &before);
        // Only a regular file with its owner read bit is read here. Opening a fifo for reading
        // would block until a writer appeared.
        const QByteArray original =
            S_ISREG(before.st_mode) && (before.st_mode & 0400) ? readAll(path) : QByteArray();

        StateNotices::shared().clear();
        // The spy has to exist before the Settings object, or a report made while loading would be
        // missed.
        QSignalSpy told(&StateNotices::shared(), &StateNotices::reported);
        Settings settings(path);  // starts, whatever it found
        // In every case bodySize is absent, unreadable or not a usable number, so the caller's 14
        // comes back.
        EXPECT_EQ(settings.doubleValue("bodySize", 14), 14);
        if (c.keptKey) {
            EXPECT_EQ(settings.stringValue(c.keptKey), "/home/r/Notes");
        }
        settings.setValue("readingFont", "EB Garamond");
        // A second change after the first shows that further saves neither repeat the notice nor
        // make another damaged copy.
        settings.setValue("showNotes", true);
        settings.flush();  // the file is read directly below
        EXPECT_EQ(told.count(), c.expect == Expect::kept ? 0 : 1);

        switch (c.expect) {
            case Expect::kept: {
                const QByteArray now = readAll(path);
                EXPECT_TRUE(now.contains("\"readingFont\": \"EB Garamond\""));
                EXPECT_TRUE(now.contains("\"vault.path\": \"/home/r/Notes\""));
                // The value that does not decode is written back as it was.
                EXPECT_TRUE(now.contains("1e999") || now.contains("\"large\"")) << now.constData();
                break;
            }
            case Expect::movedAside: {
                const auto aside = filesStartingWith(home.path(), "settings.json.damaged-");
                // Exactly one copy is required before first() is used, and its bytes must equal
                // the original, including the junk.
                ASSERT_EQ(aside.size(), 1);
                EXPECT_EQ(aside.first(), original);
                EXPECT_TRUE(readAll(path).contains("EB Garamond"));
                break;
            }
            case Expect::untouched: {
                struct stat after {};
                ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &after), 0);
                // Saving by replacement would give the path a new inode, so the same inode and
                // file type show the entry was not swapped.
                EXPECT_EQ(after.st_ino, before.st_ino);
                EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
                EXPECT_FALSE(settings.isWritable());
                EXPECT_TRUE(filesStartingWith(home.path(), "settings.json.damaged-").isEmpty());
                // The unreadable file needs its read bit back before its content can be compared.
                QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
                if (S_ISREG(after.st_mode)) {
                    EXPECT_EQ(readAll(path), "{\"vault.path\": \"/home/r/Notes\"}");
                }
                break;
            }
        }
        // Reading again reports again only for a file still damaged; the message was posted once.
        EXPECT_EQ(StateNotices::shared().messages().size(), c.expect == Expect::kept ? 0 : 1);
    }
}

TEST(SettingsFile, ASymbolicLinkStaysALinkToItsTarget) {
    QTemporaryDir home;
    QDir().mkpath(home.path() + "/dotfiles");
    const QString target = home.path() + "/dotfiles/settings.json";
    const QString link = home.path() + "/settings.json";
    writeAll(target, "{\"vault.path\": \"/home/r/Notes\"}");
    // The link text is relative, so it resolves against the folder holding the link, not the
    // working directory.
    ASSERT_TRUE(QFile::link("dotfiles/settings.json", link));
    {
        Settings settings(link);
        EXPECT_EQ(settings.stringValue("vault.path"), "/home/r/Notes");
        settings.setValue("showNotes", true);
    }
    // Renaming a new file over the link's own path would turn it into a plain file; the save has
    // to replace the target instead.
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
    EXPECT_TRUE(readAll(target).contains("\"showNotes\": true"));
    EXPECT_TRUE(readAll(target).contains("/home/r/Notes"));

    // A damaged target is moved aside beside the target; the link keeps pointing at the new file.
    writeAll(target, "{oops");
    StateNotices::shared().clear();
    {
        Settings settings(link);
        settings.setValue("showNotes", false);
    }
    EXPECT_EQ(StateNotices::shared().messages().size(), 1);
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
    // The copy is looked for in the target's folder, not beside the link.
    const auto aside = filesStartingWith(home.path() + "/dotfiles", "settings.json.damaged-");
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(aside.first(), "{oops");
    EXPECT_TRUE(readAll(target).contains("\"showNotes\": false"));
}

TEST(StateFile, ObjectMembersRoundTripAndRefuseWhatIsNoObject) {
    // The sample holds a closing brace inside a string, an escaped quote, a number too large for a
    // double and a repeated key, so splitting members by counting braces alone would fail.
    const auto members =
        StateFile::parseObjectMembers(R"({ "b": [1, {"x": "}"}], "a": "q\"uote", "n": -1e999, "a": 2 })");
    ASSERT_TRUE(members.has_value());
    // Four members go in and three come out: the first "a" is dropped and the later one keeps its
    // own place, giving the order b, n, a.
    ASSERT_EQ(members->size(), 3);
    EXPECT_EQ(members->at(0).key, "b");
    EXPECT_EQ(members->at(1).key, "n");
    // A number that does not decode has no value, but its source text is retained, which is how
    // -1e999 reappears in the encoded output.
    EXPECT_FALSE(members->at(1).value.has_value());
    EXPECT_EQ(members->at(2).value->toInt(), 2);  // the later "a" wins
    // Encoding sorts by key, so b, n, a is written as a, b, n, one member to a line.
    EXPECT_EQ(StateFile::encodeObjectMembers(*members),
              "{\n    \"a\": 2,\n    \"b\": [1,{\"x\":\"}\"}],\n    \"n\": -1e999\n}\n");
    for (const char* broken :
         {"", "[]", "{", "{\"a\"}", "{\"a\": }", "{\"a\": 1,}", "{\"a\": [1}", "{} x", "{a: 1}"})
        EXPECT_FALSE(StateFile::parseObjectMembers(broken).has_value()) << broken;
    // An empty object is a valid result with no members, unlike the missing result for broken
    // text.
    EXPECT_EQ(StateFile::parseObjectMembers("{}")->size(), 0);
}

TEST(StateFile, StaleTemporariesOfAKilledWriteAreRemoved) {
    QTemporaryDir dir;
    writeAll(dir.path() + "/layout.json", "{}");
    // A temporary is recognised by a leading dot, a state file's name and a random suffix. The
    // settings one counts although no settings.json is present, while .keep-me and the undotted
    // notes.json.Ab12Cd stay.
    writeAll(dir.path() + "/.layout.json.Ab12Cd", "half");
    writeAll(dir.path() + "/.settings.json.zzzzzz", "half");
    writeAll(dir.path() + "/.keep-me", "x");
    writeAll(dir.path() + "/notes.json.Ab12Cd", "x");
    EXPECT_EQ(StateFile::removeStaleTemporaries(dir.path()), 2);
    // Five files less the two temporaries leave three.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    EXPECT_TRUE(QFile::exists(dir.path() + "/layout.json"));
}

TEST(Debouncer, ALongBurstStillRunsAtTheLongestWait) {
    // Changes come every 50 ms, well inside the 200 ms delay, so the ordinary wait keeps
    // restarting and only the 500 ms limit can trigger a run.
    platform::Debouncer d(200);
    d.setLongestWait(500);
    int runs = 0;
    QElapsedTimer clock;
    clock.start();
    // A change every 50 ms for 1.3 s: without a longest wait nothing would run until it stops.
    while (clock.elapsed() < 1300) {
        d.schedule([&] { ++runs; });
        testsupport::waitUntil([] { return false; }, 50);
    }
    // With a limit of 500 ms, runs fall near 500 and 1050 ms, so at least two fit into the 1300 ms
    // burst.
    EXPECT_GE(runs, 2);
    // The last schedule may still be waiting; flushing settles it, so nothing is pending
    // afterwards.
    d.flush();
    EXPECT_FALSE(d.isPending());
}
