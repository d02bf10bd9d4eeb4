#include "VaultKit/VaultIndex.h"
#include "VaultTestSupport.h"
#include "corpus/WriteAheadLog.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <limits>

using namespace VaultKit;

namespace {

std::int64_t scalar(VaultIndex& index, const QString& sql) {
    return index.rows<std::int64_t>(sql, {}, [](const VaultIndex::Row& r) { return r.int64(0); })
        .value(0, -1);
}

std::int64_t addNote(VaultIndex& index, const QString& path, const QString& title, const QString& body,
                     double mtime = 1) {
    const auto id = index.run("INSERT INTO notes(rel_path, title, mtime, hash) VALUES (?,?,?,?)",
                              {path, title, mtime, QString("h")});
    index.run("INSERT INTO notes_fts(rowid, title, body) VALUES (?,?,?)", {qint64(id), title, body});
    return id;
}

void addRef(VaultIndex& index, std::int64_t id, std::int64_t start, std::int64_t end) {
    index.run("INSERT INTO note_refs(note_id, verse_start, verse_end, kind) VALUES (?,?,?,?)",
              {qint64(id), qint64(start), qint64(end), QString("prose")});
}

void addLink(VaultIndex& index, std::int64_t from, const QString& target, std::int64_t to) {
    index.run("INSERT INTO note_links(from_note_id, to_target, resolved_note_id) VALUES (?,?,?)",
              {qint64(from), target, qint64(to)});
}

class VaultIndexTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.path() + "/support/deeper/vault-index.sqlite"; }
};

}  // namespace

TEST_F(VaultIndexTest, NewFileGetsSchemaInWALMode) {
    VaultIndex index(path());  // the missing folders are created first
    EXPECT_TRUE(QFileInfo::exists(path()));
    EXPECT_EQ(
        index.rows<QString>("PRAGMA journal_mode", {}, [](const VaultIndex::Row& r) { return r.text(0); }),
        QStringList{"wal"});
    for (const char* name :
         {"notes", "note_refs", "note_links", "notes_fts", "note_tags", "note_refs_range", "note_tags_tag"})
        EXPECT_EQ(scalar(index, QString("SELECT count(*) FROM sqlite_master WHERE name = '%1'").arg(name)), 1)
            << name;
    EXPECT_TRUE(index.allNotes().isEmpty());
}

TEST_F(VaultIndexTest, BackfillResetsTimesOnlyWhenNotesHaveNoTags) {
    {
        VaultIndex index(path());
        addNote(index, "a.md", "A", "x", 5);
        addNote(index, "b.md", "B", "y", 6);
    }
    {
        VaultIndex index(path());  // notes but no tags: every time becomes 0
        EXPECT_EQ(scalar(index, "SELECT count(*) FROM notes WHERE mtime = 0"), 2);
        index.run("UPDATE notes SET mtime = 7");
        index.run("INSERT INTO note_tags(note_id, tag) VALUES (1, 'grace')");
    }
    VaultIndex first(path());
    VaultIndex second(path());  // a second connection on the same file opens and changes nothing
    EXPECT_EQ(scalar(second, "SELECT count(*) FROM notes WHERE mtime = 7"), 2);
}

TEST_F(VaultIndexTest, ErrorsCarryTheirText) {
    VaultIndex index(path());
    addNote(index, "a.md", "A", "x");
    try {
        addNote(index, "a.md", "again", "x");
        ADD_FAILURE() << "duplicate path accepted";
    } catch (const VaultIndex::SQLiteVaultError& e) {
        EXPECT_STREQ(e.what(), "VaultIndex: UNIQUE constraint failed: notes.rel_path");
    }
    try {
        index.run("UPDATE notes SET title = ? WHERE rel_path = ?", {QString("B"), true});
        ADD_FAILURE() << "a bool was bound";
    } catch (const VaultIndex::SQLiteVaultError& e) {
        EXPECT_EQ(e.message(), "unsupported bind type Bool");
        EXPECT_STREQ(e.what(), "VaultIndex: unsupported bind type Bool");
    }
    EXPECT_EQ(index.note("a.md")->title, "A");
    EXPECT_THROW(index.rows<int>("SELECT * FROM missing", {}, [](const VaultIndex::Row&) { return 0; }),
                 VaultIndex::SQLiteVaultError);
    // A failure while stepping through the rows (here after the first row) is an error, not the end.
    EXPECT_THROW(index.rows<int>("SELECT abs(x) FROM (SELECT 1 AS x UNION ALL SELECT ?)",
                                 {qint64(std::numeric_limits<qint64>::min())},
                                 [](const VaultIndex::Row&) { return 0; }),
                 VaultIndex::SQLiteVaultError);
    try {
        index.exec("NOT SQL");
        ADD_FAILURE();
    } catch (const VaultIndex::SQLiteVaultError& e) {
        EXPECT_TRUE(QString(e.what()).startsWith("VaultIndex: near \"NOT\""));
    }
    // A file that is not a database fails the open.
    QDir().mkpath(dir.path() + "/junk");
    vaulttest::writeFile(dir.path() + "/junk/index.sqlite", QByteArray(4096, 'x'));
    EXPECT_THROW(VaultIndex(dir.path() + "/junk/index.sqlite"), VaultIndex::SQLiteVaultError);
}

TEST_F(VaultIndexTest, RangeLinksAndTags) {
    VaultIndex index(path());
    const auto a = addNote(index, "a.md", "Alpha", "", 3);
    const auto b = addNote(index, "b.md", "Beta", "", 4);
    const auto c = addNote(index, "c.md", "Gamma", "", 5);
    addRef(index, a, 43003001, 43003999);  // John 3, whole chapter
    addRef(index, a, 43003016, 43003016);  // and John 3:16 itself
    addRef(index, b, 43003017, 43003018);
    addRef(index, c, 1001001, 1001001);

    const auto hits = index.notesInRange(43003016, 43003016);  // one verse
    ASSERT_EQ(hits.size(), 2);                                 // note a twice, once per reference
    EXPECT_EQ(hits[0].note.relPath, "a.md");
    EXPECT_EQ(hits[0].ref, (NoteRefRow{a, 43003001, 43003999, "prose"}));
    EXPECT_EQ(hits[1].ref.verseStart, 43003016);
    EXPECT_EQ(index.notesInRange(43003017, 43004001).size(), 2);  // a's chapter and b

    addLink(index, b, "Alpha", a);
    addLink(index, b, "alpha", a);
    addLink(index, c, "a", a);
    EXPECT_EQ(index.backlinks(a).size(), 3);     // every link
    const auto linking = index.linkingNotes(a);  // each note once, by title
    ASSERT_EQ(linking.size(), 2);
    EXPECT_EQ(linking[0], (NoteRow{b, "b.md", "Beta", 4}));
    EXPECT_EQ(linking[1].title, "Gamma");

    for (auto [id, tag] :
         {std::pair{a, "grace"}, {b, "grace"}, {c, "faith"}, {c, "grace"}, {a, "faith"}, {b, "alpha"}})
        index.run("INSERT INTO note_tags(note_id, tag) VALUES (?,?)", {qint64(id), QString(tag)});
    EXPECT_EQ(index.tagCounts(), (QList<TagCount>{{"grace", 3}, {"faith", 2}, {"alpha", 1}}));
    const auto tagged = index.notesWithTag("grace");  // newest first
    ASSERT_EQ(tagged.size(), 3);
    EXPECT_EQ(tagged[0].id, c);
    EXPECT_EQ(tagged[2].id, a);

    EXPECT_EQ(index.note("b.md"), (NoteRow{b, "b.md", "Beta", 4}));
    EXPECT_FALSE(index.note("B.md"));
    EXPECT_EQ(index.allNotes().size(), 3);
}

// Ranges that reach into a chapter from an earlier one, from a verse before the start, or past the
// end.
TEST_F(VaultIndexTest, RangesAcrossChapters) {
    VaultIndex index(path());
    const auto d = addNote(index, "d.md", "Delta", "", 6);
    addRef(index, d, 43002020, 43003002);
    addRef(index, d, 42024050, 43004001);
    addRef(index, d, 43003010, 43003017);
    addRef(index, d, 43002001, 43002999);
    const auto starts = [&](std::int64_t from, std::int64_t to) {
        QList<std::int64_t> out;
        for (const auto& hit : index.notesInRange(from, to)) out << hit.ref.verseStart;
        return out;
    };
    EXPECT_EQ(starts(43003001, 43003999), QList<std::int64_t>({42024050, 43002020, 43003010}));
    EXPECT_EQ(starts(43003016, 43003016), QList<std::int64_t>({42024050, 43003010}));
    EXPECT_EQ(starts(43003003, 43003009), QList<std::int64_t>({42024050}));
    EXPECT_EQ(starts(43002500, 43002600), QList<std::int64_t>({42024050, 43002001, 43002020}));
}

TEST_F(VaultIndexTest, SearchTreatsTextAsWords) {
    VaultIndex index(path());
    addNote(index, "q.md", "Quote", "He said \"grace abounds\" to them\nand more words follow here");
    addNote(index, "o.md", "Ops", "faith OR hope: NEAR(love) title:none");
    addNote(index, "p.md", "Prefix", "sanctification of the believer");

    EXPECT_EQ(index.searchNotes("\"grace abounds\"", 40).value(0).relPath, "q.md");
    EXPECT_EQ(index.searchNotes("said \"grace", 40).size(), 1);
    EXPECT_EQ(index.searchNotes("faith OR hope", 40).value(0).relPath, "o.md");
    EXPECT_TRUE(index.searchNotes("faith OR love", 40).isEmpty());  // OR is a word, not an operator
    EXPECT_EQ(index.searchNotes("title:none", 40).size(), 1);
    EXPECT_EQ(index.searchNotes("NEAR(love", 40).size(), 1);
    EXPECT_EQ(index.searchNotes("sanctif", 40).value(0).relPath, "p.md");  // last word as a prefix
    EXPECT_TRUE(index.searchNotes("zzz", 40).isEmpty());

    const auto hits = index.search("abounds", 40);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_FALSE(hits[0].excerpt.contains(u'\n'));
    EXPECT_TRUE(hits[0].excerpt.contains("them and more")) << qPrintable(hits[0].excerpt);
    EXPECT_EQ(VaultIndex::matchExpression("a \"b\""), "\"a \"\"b\"\"\"*");
    EXPECT_EQ(index.searchNotes("s", 1).size(), 1);  // the limit holds (said, sanctification)
}

TEST_F(VaultIndexTest, FailuresBelongToTheSQLiteLayersFamily) {
    VaultIndex index(path());
    // One catch covers the index and the corpus stores; the description still names the index.
    try {
        index.run("INSERT INTO missing VALUES (1)");
        ADD_FAILURE();
    } catch (const corpus::SQLiteError& e) {
        EXPECT_STREQ(e.what(), "VaultIndex: no such table: missing");
    }
    QFile blocker(dir.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    EXPECT_THROW(VaultIndex(dir.path() + "/file/sub/vault-index.sqlite"), corpus::FileSystemError);
    // NULL binds as in every store: an unresolved link has no target note.
    const auto id = addNote(index, "a.md", "A", "");
    index.run("INSERT INTO note_links(from_note_id, to_target, resolved_note_id) VALUES (?,?,?)",
              {qint64(id), QString("Nowhere"), std::nullopt});
    EXPECT_EQ(scalar(index, "SELECT count(*) FROM note_links WHERE resolved_note_id IS NULL"), 1);
}

namespace {
// The notes a copy of the index file alone holds, without its write-ahead log: what was copied back.
std::int64_t notesInFileAlone(const QString& path, const QString& copy) {
    QFile::remove(copy);
    if (!QFile::copy(path, copy)) return -1;
    auto alone = VaultIndex::openForReading(copy);
    // Before any copy back even the schema is only in the log.
    if (scalar(*alone, "SELECT count(*) FROM sqlite_master WHERE name = 'notes'") == 0) return 0;
    return scalar(*alone, "SELECT count(*) FROM notes");
}
}  // namespace

// Closing leaves the log for the next open (a copy back at close held the quit up for seconds);
// whoever opens next, and however the connections closed, finds every committed row.
TEST_F(VaultIndexTest, ClosedWithoutCopyingTheLogBackReopensWithItsRows) {
    struct Case {
        const char* name;
        bool readerOpenAtClose;  // the views' connection closes after the writer
        bool reopenForReading;
    };
    for (const Case c :
         {Case{"writer alone, writer again", false, false}, Case{"writer alone, reader next", false, true},
          Case{"reader last, writer again", true, false}, Case{"reader last, reader next", true, true}}) {
        SCOPED_TRACE(c.name);
        QDir(dir.path() + "/support").removeRecursively();
        {
            VaultIndex writer(path());
            std::unique_ptr<VaultIndex> reader;
            if (c.readerOpenAtClose) reader = VaultIndex::openForReading(path());
            for (int i = 0; i < 50; ++i) addNote(writer, QString("n%1.md").arg(i), "Note", "grace and peace");
            if (reader) {
                EXPECT_EQ(scalar(*reader, "SELECT count(*) FROM notes"), 50);
            }
        }
        EXPECT_GT(QFileInfo(path() + "-wal").size(), 0);
        EXPECT_EQ(notesInFileAlone(path(), dir.path() + "/alone.sqlite"), 0);  // nothing copied back

        std::unique_ptr<VaultIndex> again =
            c.reopenForReading ? VaultIndex::openForReading(path()) : std::make_unique<VaultIndex>(path());
        EXPECT_EQ(again->allNotes().size(), 50);
        EXPECT_EQ(again->searchNotes("peace", 100).size(), 50);
    }
}

TEST_F(VaultIndexTest, CheckpointCopiesTheLogBackEvenWithAReaderOpen) {
    VaultIndex writer(path());
    auto reader = VaultIndex::openForReading(path());
    for (int i = 0; i < 20; ++i) addNote(writer, QString("n%1.md").arg(i), "Note", "body");
    EXPECT_EQ(scalar(*reader, "SELECT count(*) FROM notes"), 20);
    corpus::wal::checkpointPassive(writer.connection());  // the reader holds no read between queries
    EXPECT_EQ(notesInFileAlone(path(), dir.path() + "/alone.sqlite"), 20);
}
