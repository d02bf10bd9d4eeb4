/*
 * Writes 10,000 small notes to a temporary vault, indexes them in one pass and reads the stored
 * references back with SQL. While writing, it records the verse each relative path must hold, and
 * the rows from the index are checked against that record.
 */
#include "VaultKit/VaultIndexer.h"
#include "VaultTestSupport.h"
#include "corpus/VerseID.h"

#include <gtest/gtest.h>
#include <QHash>
#include <QTemporaryDir>

using namespace VaultKit;

// A vault of generated study notes, each citing one verse inside an ordinary phrase ("Study of
// Matt 5:5."): every note is indexed with exactly its one reference.
TEST(PhraseReferenceVault, EveryGeneratedNoteHoldsItsOneReference) {
    // Declared first so that it is destroyed last: the directory is removed after the index whose
    // database lies in it. The database sits beside the vault folder, not among the notes.
    QTemporaryDir root;
    const QString vault = root.path() + "/vault";
    const struct {
        const char* phrase;  // %1 the book as written
        const char* book;
        int num;
    } kinds[] = {
        {"Study of %1", "Matt", 40},     {"In the Gospel of %1", "John", 43},
        {"Words of %1", "Rom", 45},      {"The words of %1", "Matt", 40},
        {"Reading of %1", "1 John", 62}, {"Notes on the Letter of %1", "Gal", 48},
        {"Song of %1", "Ps", 19},        {"Book of %1", "Gen", 1},
    };
    constexpr int noteCount = 10000;
    QHash<QString, std::int64_t> expected;
    for (int n = 0; n < noteCount; ++n) {
        const auto& kind = kinds[n % std::size(kinds)];
        // Chapters run 1 to 5 and verses 1 to 20. Note 7 takes the last phrase with chapter 1 + 2
        // and verse 1 + 1: "Book of Gen 3:2."
        const int chapter = 1 + n % 5, verse = 1 + (n / 5) % 20;
        const QString rel = QStringLiteral("days/Day %1.md").arg(n);
        const QString line = QString::fromUtf8(kind.phrase).arg(QString::fromUtf8(kind.book)) +
                             QStringLiteral(" %1:%2.").arg(chapter).arg(verse);
        vaulttest::writeFile(vault + '/' + rel, QStringLiteral("# Day %1\n%2\n").arg(n).arg(line).toUtf8());
        expected.insert(rel, corpus::VerseID::make(kind.num, chapter, verse));
    }

    VaultIndex index(root.path() + "/vault-index.sqlite");
    VaultIndexer indexer(index, ReferenceParser(vaulttest::bookTable()));
    ASSERT_EQ(indexer.reindex(vault), noteCount);

    const auto refs = index.rows<std::tuple<QString, std::int64_t, std::int64_t, QString>>(
        QStringLiteral("SELECT n.rel_path, r.verse_start, r.verse_end, r.kind FROM note_refs r "
                       "JOIN notes n ON n.id = r.note_id"),
        {},
        [](const VaultIndex::Row& r) { return std::tuple(r.text(0), r.int64(1), r.int64(2), r.text(3)); });
    EXPECT_EQ(refs.size(), noteCount);
    QHash<QString, int> perNote;
    int wrong = 0;
    for (const auto& [rel, start, end, kind] : refs) {
        ++perNote[rel];
        // A path that was never written looks up as 0 and so counts as wrong.
        if (start != expected.value(rel) || end != start || kind != "prose") {
            // Five failures are printed in detail; the rest are just counted.
            if (++wrong <= 5) ADD_FAILURE() << rel.toStdString() << " holds " << start << '-' << end;
        }
    }
    // With the total above, this proves one reference per note: 10,000 rows spread over 10,000
    // different notes.
    EXPECT_EQ(perNote.size(), noteCount);
    EXPECT_EQ(wrong, 0);
}
