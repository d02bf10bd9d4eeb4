/*
 * Runs the notes search against a temporary index of fifty matching notes and checks the number of
 * hits and whether the database was used at all. A statement counter attached to the index's
 * connection shows that an empty query returns before any SQL, while other queries reach the
 * index.
 */
#include "VaultKit/VaultIndex.h"
#include "desk/VaultNotesSearch.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QTemporaryDir>

namespace {
// Counts the statements the index's connection starts.
struct StatementCount {
    sqlite3* db;
    int count = 0;
    explicit StatementCount(sqlite3* handle) : db(handle) {
        // SQLite keeps this object's address for the callback, so the counter must stay in place
        // until its destructor removes the hook.
        sqlite3_trace_v2(
            db, SQLITE_TRACE_STMT,
            [](unsigned, void* self, void*, void*) {
                ++static_cast<StatementCount*>(self)->count;
                return 0;
            },
            this);
    }
    ~StatementCount() { sqlite3_trace_v2(db, 0, nullptr, nullptr); }
};
}  // namespace

TEST(VaultNotesSearch, EmptyQueryLeavesTheIndexAloneAndHitsStopAtForty) {
    QTemporaryDir dir;
    VaultKit::VaultIndex index(dir.path() + "/vault-index.sqlite");
    index.transaction([&] {
        for (int i = 1; i <= 50; ++i) {
            const QString title = QString("Study %1").arg(i);
            const auto id = index.run("INSERT INTO notes(rel_path, title, mtime, hash) VALUES (?, ?, 0, '')",
                                      {"Studies/" + title + ".md", title});
            // The note's id becomes the rowid, linking the text entry to its note.
            index.run("INSERT INTO notes_fts(rowid, title, body) VALUES (?, ?, ?)",
                      {qint64(id), title, "Grace upon\ngrace, and the shepherd of the sheep."});
        }
    });
    struct Case {
        QString query;
        bool touchesIndex;
        qsizetype hits;
    };
    const Case cases[] = {
        {"", false, 0},
        {" ", true, 0},  // searched: a lone blank is an empty prefix phrase and matches
                         // nothing
        {"grace", true, 40},
        {"shep", true, 40},
        {"no such word", true, 0},
        {"\"unbalanced", true, 0},
    };
    for (const Case& c : cases) {
        // A new counter for each query starts from zero, after the inserts.
        StatementCount trace(index.handle());
        const auto notes = desk::searchVaultNotes(c.query, &index);
        EXPECT_EQ(trace.count > 0, c.touchesIndex) << c.query.toStdString();
        EXPECT_EQ(notes.size(), c.hits) << c.query.toStdString();
        EXPECT_LE(notes.size(), 40);
    }
    const auto notes = desk::searchVaultNotes("grace", &index);
    EXPECT_TRUE(notes.first().relPath.startsWith("Studies/Study "));
    // The body breaks the line between "upon" and "grace", so the excerpt must have flattened it.
    EXPECT_FALSE(notes.first().excerpt.contains('\n'));
    EXPECT_TRUE(desk::searchVaultNotes("grace", nullptr).isEmpty());
}
