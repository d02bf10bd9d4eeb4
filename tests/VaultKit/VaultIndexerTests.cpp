/*
 * Checks what repeated indexing passes leave in the SQLite index as notes are added, edited,
 * renamed, broken or deleted, and how titles, tags and hashes are derived from text. The fixture
 * builds a small vault before each test; a test opens an index, calls pass(), changes files and
 * calls pass() again. Results are compared as text rows from dump(), often as a snapshot taken
 * before and after. Tests that rewrite an indexed note also set its modification time, so that the
 * next pass sees a change. The parsing tests at the end call the static functions directly,
 * without a vault.
 */
#include "VaultKit/FileTime.h"
#include "VaultKit/VaultIndexer.h"
#include "VaultTestSupport.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <future>

using namespace VaultKit;

namespace {

// Joins the cells of each row with "|" and spells a null as NULL, so an unresolved link reads
// "Missing|NULL".
QStringList dump(VaultIndex& index, const QString& sql) {
    return index.rows<QString>(sql, {}, [](const VaultIndex::Row& r) {
        QStringList cells;
        for (int i = 0; i < r.columnCount(); ++i)
            cells.append(r.isNull(i) ? QStringLiteral("NULL") : r.text(i));
        return cells.join(u'|');
    });
}

// Every row of every table, in a stable order.
QStringList dumpAll(VaultIndex& index) {
    // Note, link and search row ids are included, so rows deleted and written again under new ids
    // show up as a difference even when their content is equal.
    QStringList all;
    for (const char* sql :
         {"SELECT id, rel_path, title, mtime, hash FROM notes ORDER BY id",
          "SELECT note_id, verse_start, verse_end, kind FROM note_refs ORDER BY rowid",
          "SELECT rowid, from_note_id, to_target, resolved_note_id FROM note_links ORDER BY rowid",
          "SELECT note_id, tag FROM note_tags ORDER BY rowid",
          "SELECT rowid, title, body FROM notes_fts ORDER BY rowid"})
        all += dump(index, sql);
    return all;
}

class VaultIndexerTest : public ::testing::Test {
protected:
    // Exactly four files count as notes: Root.md, folder/sub/Nested.md, Note.MD and x.md/Inner.md.
    // The others are there to be passed over. Tests rely on that four, so a new note here changes
    // their numbers.
    void SetUp() override {
        vault = root.path() + "/vault";
        // [[Nested]] matches a file name, since that note's title is "Nested Title"; [[Root
        // heading]] in the next note matches a title, since that file is called Root.
        write("Root.md",
              "# Root heading\nSee Rom 8:28 and [[Nested]] and [[John 3:16]]. #Grace #grace "
              "#topic/sub-topic\n");
        write("folder/sub/Nested.md",
              "---\ntitle: \"Nested Title\"\nrefs: [Gen 1:1]\n---\nBack to [[Root heading]] and "
              "[[Missing]].\n");
        // Covers the upper-case extension and a note without a heading, whose title comes from its
        // file name.
        write("Note.MD", "plain words");
        write(".hidden/Secret.md", "# Secret");
        write(".obsidian/workspace.md", "# Settings");
        write("folder/.dot.md", "# Dot");
        write("readme.txt", "# Not a note");
        write("x.md/Inner.md", "inner text");                       // a folder whose name ends in .md
        write("bad.md", QByteArray("caf\xe9 \xff\xfe not UTF-8"));  // never indexed
        vaulttest::writeFile(root.path() + "/outside/Outside.md", "# Outside");
        ::symlink(QFile::encodeName(root.path() + "/outside/Outside.md").constData(),
                  QFile::encodeName(vault + "/link-out.md").constData());
        ::symlink(QFile::encodeName(root.path() + "/outside").constData(),
                  QFile::encodeName(vault + "/linked-folder").constData());
    }

    void write(const QString& rel, const QByteArray& bytes) {
        vaulttest::writeFile(vault + "/" + rel, bytes);
    }

    // Uses a new indexer each time, so only the index carries state from pass to pass. The removed
    // count is copied out before the indexer goes away; if reindex throws, the old value stays.
    int pass(VaultIndex& index) {
        VaultIndexer indexer(index, ReferenceParser(vaulttest::bookTable()));
        const int count = indexer.reindex(vault);
        removed = indexer.removedCount();
        return count;
    }

    // Gives -1 for a note that is not in the index.
    std::int64_t idOf(VaultIndex& index, const QString& rel) {
        const auto row = index.note(rel);
        return row ? row->id : -1;
    }

    QTemporaryDir root;
    QString vault;
    // Outside the vault, in a folder that SetUp does not create.
    QString indexPath() const { return root.path() + "/support/vault-index.sqlite"; }
    int removed = 0;
};

}  // namespace

TEST_F(VaultIndexerTest, FirstPassIndexesExactlyTheNotes) {
    VaultIndex index(indexPath());
    EXPECT_EQ(pass(index), 4);
    EXPECT_EQ(dump(index, "SELECT rel_path, title FROM notes ORDER BY rel_path"),
              (QStringList{"Note.MD|Note", "Root.md|Root heading", "folder/sub/Nested.md|Nested Title",
                           "x.md/Inner.md|Inner"}));

    // From here on root is a note id and hides the fixture's temporary folder. Verses are coded as
    // book * 1,000,000 + chapter * 1,000 + verse: John 3:16 is 43003016 and Rom 8:28 is 45008028.
    const auto root = idOf(index, "Root.md"), nested = idOf(index, "folder/sub/Nested.md");
    // Front matter first, then wikilink references, then prose; the front matter's "Gen 1:1" is
    // also prose and so counts twice.
    EXPECT_EQ(dump(index, "SELECT note_id, verse_start, verse_end, kind FROM note_refs ORDER BY rowid"),
              (QStringList{QString("%1|43003016|43003016|wikilink").arg(root),
                           QString("%1|45008028|45008028|prose").arg(root),
                           QString("%1|1001001|1001001|frontmatter").arg(nested),
                           QString("%1|1001001|1001001|prose").arg(nested)}));
    // [[John 3:16]] is missing here on purpose: a link that reads as a reference goes to
    // note_refs. A link that names no note keeps its row with a null target.
    EXPECT_EQ(dump(index, "SELECT from_note_id, to_target, resolved_note_id FROM note_links ORDER BY rowid"),
              (QStringList{QString("%1|Nested|%2").arg(root).arg(nested),
                           QString("%1|Root heading|%2").arg(nested).arg(root),
                           QString("%1|Missing|NULL").arg(nested)}));
    // #Grace and #grace fold into one lower-case tag.
    EXPECT_EQ(dump(index, "SELECT note_id, tag FROM note_tags ORDER BY rowid"),
              (QStringList{QString("%1|grace").arg(root), QString("%1|topic/sub-topic").arg(root)}));
    EXPECT_EQ(dump(index, "SELECT count(*) FROM notes_fts"), QStringList{"4"});

    const auto row = index.note("Root.md");
    const auto disk = FileTime::of(vault + "/Root.md");
    // Around 1.7 billion seconds a double moves in steps of about 0.00000024, so an exact match to
    // the nanosecond cannot be asked for.
    EXPECT_NEAR(row->mtime, disk->toSeconds(), 1e-6);
    EXPECT_EQ(
        dump(index, QString("SELECT hash FROM notes WHERE id = %1").arg(root)),
        QStringList{VaultIndexer::contentHash(QString::fromUtf8(vaulttest::readFile(vault + "/Root.md")))});
}

TEST_F(VaultIndexerTest, SecondPassChangesNothing) {
    VaultIndex index(indexPath());
    pass(index);
    // A resolution the second pass would overwrite if it resolved links again.
    index.run("UPDATE note_links SET resolved_note_id = 999 WHERE to_target = 'Missing'");
    // Taken after the planted 999. "Missing" names no note, so resolving again would put NULL back
    // and the comparison would fail.
    const QStringList before = dumpAll(index);
    EXPECT_EQ(pass(index), 0);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(dumpAll(index), before);
}

TEST_F(VaultIndexerTest, ChangesOnDiskUpdateTheRows) {
    VaultIndex index(indexPath());
    pass(index);
    const auto rootID = idOf(index, "Root.md"), noteID = idOf(index, "Note.MD");

    // Same content saved again: re-indexed under the same id.
    const auto t = FileTime::of(vault + "/Note.MD");
    vaulttest::setMTime(vault + "/Note.MD", t->seconds + 5, 0);
    // Renamed outside the application; deleted outside the application.
    ASSERT_EQ(::rename(QFile::encodeName(vault + "/Root.md").constData(),
                       QFile::encodeName(vault + "/folder/Renamed.md").constData()),
              0);
    QFile::remove(vault + "/x.md/Inner.md");

    // The two are Note.MD, whose time alone changed, and folder/Renamed.md. A rename is not
    // followed: the old path counts as removed, together with x.md/Inner.md, and the new path as a
    // new note.
    EXPECT_EQ(pass(index), 2);
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(idOf(index, "Note.MD"), noteID);
    EXPECT_FALSE(index.note("Root.md"));
    EXPECT_FALSE(index.note("x.md/Inner.md"));
    // Nested.md is not re-indexed in this pass, yet its link to "Root heading" must move to this
    // id, so links of untouched notes are resolved again too.
    const auto renamed = idOf(index, "folder/Renamed.md");
    EXPECT_GT(renamed, rootID);  // a new id, never a reused one

    // No table may keep rows of the vanished note. notes_fts has no note_id column; its rowid is
    // the note's id.
    for (const char* sql :
         {"SELECT count(*) FROM note_refs WHERE note_id = ?",
          "SELECT count(*) FROM note_tags WHERE note_id = ?",
          "SELECT count(*) FROM note_links WHERE from_note_id = ?",
          "SELECT count(*) FROM notes_fts WHERE rowid = ?", "SELECT count(*) FROM notes WHERE id = ?"})
        EXPECT_EQ(index.rows<std::int64_t>(sql, {qint64(rootID)},
                                           [](const VaultIndex::Row& r) { return r.int64(0); }),
                  QList<std::int64_t>{0})
            << sql;
    // The link by title follows the renamed note; the one by file name names nothing now.
    EXPECT_EQ(dump(index, "SELECT to_target, resolved_note_id FROM note_links ORDER BY to_target"),
              (QStringList{"Missing|NULL", "Nested|" + QString::number(idOf(index, "folder/sub/Nested.md")),
                           "Root heading|" + QString::number(renamed)}));
}

TEST_F(VaultIndexerTest, UndecodableNoteKeepsItsOldRows) {
    // Replaces the fixture's undecodable bytes with valid text, so that there are old rows to
    // keep.
    write("bad.md", "# Was fine");
    VaultIndex index(indexPath());
    pass(index);
    ASSERT_EQ(index.note("bad.md")->title, "Was fine");
    // The space after \xff is needed: a "b" directly behind it would be read as another hex digit.
    write("bad.md", QByteArray("# Now \xff broken"));
    // Far from the present, so the time differs from the first write even if both fall within one
    // clock tick.
    vaulttest::setMTime(vault + "/bad.md", 2'000'000'000, 0);
    EXPECT_EQ(pass(index), 0);
    // The file is still there, so failing to decode it must not count as vanishing.
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(index.note("bad.md")->title, "Was fine");
}

TEST_F(VaultIndexerTest, NamedPipeCalledNoteIsPassedOverWithoutWaiting) {
    const QByteArray fifo = QFile::encodeName(vault + "/pipe.md");
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    VaultIndex index(indexPath());
    // Opening a pipe for reading blocks until a writer appears, so the pass runs on its own thread
    // where a hang can be timed out. The test leaves the index alone until get() has returned.
    auto done = std::async(std::launch::async, [&] { return pass(index); });
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // Release a reader stuck on the pipe so the test can end, then fail.
        const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        // A non-blocking open for writing fails when nobody is reading, hence the check. If it
        // succeeds, open and close together let the reader see the end of the file. Without that,
        // wait() and the future's destructor would block forever.
        if (fd >= 0) ::close(fd);
        done.wait();
        FAIL() << "the pass waited on a named pipe";
    }
    EXPECT_EQ(done.get(), 4);
    EXPECT_FALSE(index.note("pipe.md").has_value());
    // The reader itself must refuse the pipe, whatever the folder walk does. This call has no
    // timeout around it.
    EXPECT_FALSE(VaultIndexer::readUTF8(vault + "/pipe.md").has_value());
}

TEST_F(VaultIndexerTest, FailureMidNoteLeavesItReindexable) {
    VaultIndex index(indexPath());
    pass(index);
    const QStringList before = dumpAll(index);

    // A real statement failure half-way through a note: its tag insert aborts.
    index.exec(
        "CREATE TRIGGER boom BEFORE INSERT ON note_tags WHEN NEW.tag = 'boom' "
        "BEGIN SELECT RAISE(ABORT, 'injected'); END;");
    write("Root.md", "# Root heading\nNow Gen 2:1 and #boom\n");
    write("New.md", "# New\nJohn 1:1 #boom\n");
    // Only Root.md needs a new time; New.md has no row yet and is picked up anyway.
    vaulttest::setMTime(vault + "/Root.md", 2'000'000'000, 0);
    try {
        pass(index);
        // Unlike FAIL, this does not leave the test, so the checks below still run.
        ADD_FAILURE() << "the failure was not reported";
    } catch (const VaultIndex::SQLiteVaultError& e) {
        EXPECT_STREQ(e.what(), "VaultIndex: injected");
    }
    EXPECT_EQ(dumpAll(index), before);  // neither note left half-written

    index.exec("DROP TRIGGER boom");
    // Both notes must still look changed. Had the failed pass stored the new time of Root.md
    // without its tags, this pass would skip the note and the tag would stay lost.
    EXPECT_EQ(pass(index), 2);
    EXPECT_EQ(index.notesWithTag("boom").size(), 2);
    // Gen 2:1 is 1 * 1,000,000 + 2 * 1,000 + 1. value(0) gives a default hit on an empty list, so
    // a miss fails the comparison instead of crashing.
    EXPECT_EQ(index.notesInRange(1002001, 1002001).value(0).note.relPath, "Root.md");
}

TEST_F(VaultIndexerTest, LinksOfAReindexedNoteResolveAsInAFullResolution) {
    write("twins/A.md", "# Twin");
    write("twins/B.md", "# Twin");
    write("Other.md", "# Other\n[[Twin]] and [[a]]");
    VaultIndex index(indexPath());
    pass(index);
    // Same title, new links: only this note's links are resolved by the pass.
    write("Other.md", "# Other\n[[Twin]] [[a]] [[twins/b]] [[NOTE]] [[Nested Title]] [[nowhere]]");
    vaulttest::setMTime(vault + "/Other.md", 2'000'000'000, 0);
    EXPECT_EQ(pass(index), 1);
    const QString query = "SELECT to_target, resolved_note_id FROM note_links WHERE from_note_id = " +
                          QString::number(idOf(index, "Other.md")) + " ORDER BY rowid";
    // Read before resolveLinks() runs, because that rewrites the rows this result is compared
    // with.
    const QStringList targeted = dump(index, query);
    // The links cover the ways to name a note: by title, by file name in another case (a, NOTE)
    // and by path without extension (twins/b).
    const auto id = [&](const char* rel) { return QString::number(idOf(index, rel)); };
    // Equal titles: the note listed last by title (then id) wins.
    EXPECT_EQ(targeted, (QStringList{"Twin|" + id("twins/B.md"), "a|" + id("twins/A.md"),
                                     "twins/b|" + id("twins/B.md"), "NOTE|" + id("Note.MD"),
                                     "Nested Title|" + id("folder/sub/Nested.md"), "nowhere|NULL"}));
    // A full resolution over all notes must agree with the one limited to the changed note;
    // otherwise a link's target would depend on which kind of pass ran last.
    VaultIndexer(index, ReferenceParser(vaulttest::bookTable())).resolveLinks();
    EXPECT_EQ(dump(index, query), targeted);
}

TEST_F(VaultIndexerTest, ANoteCitingOnePassageOftenIsListedOncePerDistinctReference) {
    // A journal citing John 3:16 on many lines, once as a range and once in its front matter.
    QByteArray journal = "---\nrefs: [John 3:16]\n---\n";
    // 97 mentions in the prose, plus the one in the front matter, which also counts as prose,
    // collapse into a single prose row.
    for (int day = 1; day <= 97; ++day) journal += "Day " + QByteArray::number(day) + ": John 3:16 again.\n";
    journal += "And John 3:16-18 once.\n";
    write("Journal.md", journal);
    write("Other.md", "Only John 3:17.\n");
    VaultIndex index(indexPath());
    pass(index);
    // The range asked for below, 43003000 to 43003999, spans the whole of John 3.
    QStringList listed;
    for (const NoteRangeHit& hit : index.notesInRange(43003000, 43003999))
        listed.append(QString("%1 %2-%3 %4")
                          .arg(hit.note.relPath)
                          .arg(hit.ref.verseStart)
                          .arg(hit.ref.verseEnd)
                          .arg(hit.ref.kind));
    // Sorted for readable failure output; the order of the hits is not under test.
    listed.sort();
    // One row per range and kind: the prose mentions once, the front matter once, the range once.
    EXPECT_EQ(listed.filter("Journal.md").size(), 3) << listed.join(" | ").toStdString();
    // The two rows share a range and differ in kind, prose and front matter.
    EXPECT_EQ(listed.filter("Journal.md 43003016-43003016").size(), 2);
    EXPECT_EQ(listed.filter("Journal.md 43003016-43003018").size(), 1);
    EXPECT_EQ(listed.filter("Other.md").size(), 1);
}

TEST_F(VaultIndexerTest, UnreadableVaultChangesNothing) {
    VaultIndex index(indexPath());
    pass(index);
    const QStringList before = dumpAll(index);
    VaultIndexer indexer(index, ReferenceParser(vaulttest::bookTable()));
    // A folder that cannot be read must not be taken for an empty vault, or all four notes would
    // be removed.
    EXPECT_EQ(indexer.reindex(root.path() + "/no-such-vault"), 0);
    EXPECT_EQ(dumpAll(index), before);
}

TEST_F(VaultIndexerTest, AnotherVaultsIndexIsReplaced) {
    VaultIndex index(indexPath());
    pass(index);
    const QString other = root.path() + "/other";
    vaulttest::writeFile(other + "/Only.md", "# Only");
    VaultIndexer indexer(index, ReferenceParser(vaulttest::bookTable()));
    EXPECT_EQ(indexer.reindex(other), 1);
    // The four notes of the first vault are absent from the second, so they go as vanished notes
    // do, along with their references.
    EXPECT_EQ(indexer.removedCount(), 4);
    EXPECT_EQ(dump(index, "SELECT rel_path FROM notes"), QStringList{"Only.md"});
    EXPECT_EQ(dump(index, "SELECT count(*) FROM note_refs"), QStringList{"0"});
}

TEST(VaultIndexerParsing, TitleRule) {
    // The title is the front matter's if it is not blank, else the first heading, else the file
    // name without its last extension. Hence "My.note.md" gives "My.note", and a quoted empty
    // title falls through to "Inner". A heading may be indented but needs a blank after the #, and
    // a title line outside the front matter does not count.
    const struct {
        const char* text;
        const char* path;
        const char* title;
    } cases[] = {
        {"---\ntitle: 'Quoted'\n---\n# Heading", "a/b.md", "Quoted"},
        {"---\ntitle:   \n---\n# Heading", "b.md", "Heading"},
        {"---\nx: 1\n---\ntitle: Not front\n", "Plain.md", "Plain"},
        {"text\n  # Indented heading\n# Second", "c.md", "Indented heading"},
        {"#NoSpace\n", "dir/My.note.md", "My.note"},
        {"", "Note.MD", "Note"},
        {"---\ntitle: \"\"\n---\n", "x.md/Inner.md", "Inner"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VaultIndexer::noteTitle(QString::fromUtf8(c.text), c.path), QString::fromUtf8(c.title))
            << c.text;
}

TEST(VaultIndexerParsing, TagRule) {
    // A tag starts at the beginning of a line or after a blank, which rules out word#tag, (#paren)
    // and the one in backticks. Its first character must be a plain letter, so #1, #_x and #Über
    // give nothing, while later ones may be accented, as in #aé_1. Tags come back in lower case,
    // without repeats, in order of appearance.
    const struct {
        const char* text;
        QStringList tags;
    } cases[] = {
        {"#Grace and #grace", {"grace"}},
        {"a #topic/sub-topic b", {"topic/sub-topic"}},
        {"# Title\n#1 word#tag (#paren) #_x", {}},
        {"line\n#second\ttab #Über #aé_1", {"second", "aé_1"}},
        {"---\ntags: #front\n---\n`#code`", {"front"}},
        {"\u00a0#nbsp", {"nbsp"}},  // a Unicode blank counts as a blank
    };
    for (const auto& c : cases)
        EXPECT_EQ(VaultIndexer::noteTags(QString::fromUtf8(c.text)), c.tags) << c.text;
}

TEST(VaultIndexerParsing, HashIsSHA256OfUTF8) {
    // Fixes the form as well as the value: lower-case hex digits without separators.
    EXPECT_EQ(VaultIndexer::contentHash("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Only the length is checked: 256 bits make 64 hex digits for any input.
    EXPECT_EQ(VaultIndexer::contentHash(QString::fromUtf8("é")).size(), 64);
}
