/*
 * Checks the contents of kjv_core.sqlite: books, verse numbering, plain text, red-letter spans,
 * search and canon bounds. The fixture opens a KJVStore before each test, and the tests compare
 * the store's answers with known verses and with counts run directly on its database. Verse ids
 * tie these together, being built from book, chapter and verse, so ranges of ids stand for ranges
 * of Scripture.
 */
#include "corpus/KJVStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

using namespace corpus;

namespace {

QString kjvPath() { return testsupport::resourcesDir() + "/kjv_core.sqlite"; }

struct KJVCoreData : ::testing::Test {
    // GoogleTest makes a new fixture for each test and doesn't run the body if SetUp fails fatally
    // or skips, so the tests can use the store without a null check.
    void SetUp() override {
        TOVRAMERE_REQUIRE_RESOURCE(kjvPath());
        store = std::make_unique<KJVStore>(kjvPath());
    }
    // Returns the first column of the first row, or 0 if there is no row. Expecting 0 is therefore
    // meaningful only for queries that do return a row, as a plain count does.
    std::int64_t scalar(const QString& sql) const {
        return store->db()
            ->query<std::int64_t>(sql, {}, [](const SQLiteDB::Statement& s) { return s.int64(0); })
            .value(0);
    }
    // Keeps the order and any duplicates, which some of the expectations compare.
    static QList<std::int64_t> ids(const QList<Verse>& verses) {
        QList<std::int64_t> out;
        for (const Verse& v : verses) out.append(v.id);
        return out;
    }
    std::unique_ptr<KJVStore> store;
};

// Serves both as the expected text and, by its length, as the expected red span of the verse, so
// it must match the module to the character.
const QString john316 =
    "For God so loved the world, that he gave his only begotten Son, that whosoever believeth in him "
    "should not perish, but have everlasting life.";

}  // namespace

TEST_F(KJVCoreData, BooksNamesAndSlugs) {
    const QList<Book>& books = store->books();
    // Fatal, since the lines below index into the list.
    ASSERT_EQ(books.size(), 66);
    EXPECT_EQ(books.first(), (Book{1, "Genesis", "genesis", 50, "Gen"}));
    EXPECT_EQ(books.last(), (Book{66, "Revelation", "revelation", 22, "Rev"}));
    // Positions count from 0 and book numbers from 1, so book 9 is at index 8.
    EXPECT_EQ(books.at(8), (Book{9, "1 Samuel", "1samuel", 31, "1 Sam"}));
    EXPECT_EQ(books.at(21), (Book{22, "Song of Solomon", "songofsolomon", 8, "Song"}));
    EXPECT_EQ(books.at(18).chapterCount, 150);
    for (const Book& b : books) {
        // The stored slug must equal the one derived from the name, as "1 Samuel" gives "1samuel";
        // otherwise a lookup by derived slug would miss the book.
        EXPECT_EQ(b.slug, KJVStore::normalizedSlug(b.name)) << b.name.toStdString();
        EXPECT_EQ(store->bookNamed(b.name)->num, b.num);
    }
    EXPECT_EQ(store->bookNamed("3 John")->num, 64);
    EXPECT_FALSE(store->bookNamed("Revelation of John").has_value());
}

TEST_F(KJVCoreData, EveryVerseOfTheCanonIsThere) {
    EXPECT_EQ(scalar("SELECT count(*) FROM verses"), 31102);
    // John 3:16, for example, must have the id 43 * 1,000,000 + 3 * 1000 + 16 = 43003016.
    EXPECT_EQ(scalar("SELECT count(*) FROM verses WHERE id != book * 1000000 + chapter * 1000 + verse"), 0);
    EXPECT_EQ(store->verseCount(19, 119), 176);
    EXPECT_EQ(store->verseCount(19, 117), 2);
    EXPECT_EQ(store->verseCount(19, 151), 0);
    // Adds up the verses chapter by chapter, as far as each book's chapterCount. If a count were
    // too low, the verses of the chapters left out would make the total fall short of 31102.
    std::int64_t total = 0;
    for (const Book& b : store->books()) {
        for (std::int64_t c = 1; c <= b.chapterCount; ++c) {
            const std::int64_t n = store->verseCount(b.num, c);
            EXPECT_GT(n, 0) << b.name.toStdString() << " " << c;
            total += n;
        }
    }
    EXPECT_EQ(total, 31102);
    EXPECT_EQ(ids(store->chapter(64, 1)).size(), 14);
    // Both ends of the range are included.
    EXPECT_EQ(ids(store->versesInRange(43003015, 43003017)),
              (QList<std::int64_t>{43003015, 43003016, 43003017}));
    // The result follows the order asked for and repeats duplicates, while an id with no verse,
    // here 1001000, is dropped: four ids give three verses.
    EXPECT_EQ(ids(store->versesByID({66022021, 1001001, 66022021, 1001000})),
              (QList<std::int64_t>{66022021, 1001001, 66022021}));
}

TEST_F(KJVCoreData, VerseTextIsPlainKJVText) {
    // If the verse were absent, value(0) would give a default Verse, and the comparison would fail
    // without reading past the list.
    EXPECT_EQ(store->versesByID({43003016}).value(0).text, john316);
    EXPECT_EQ(store->versesByID({1001001}).value(0).text,
              "In the beginning God created the heaven and the earth.");
    // Supplied words stay; the translators' notes go.
    EXPECT_EQ(store->versesByID({1001002}).value(0).text,
              "And the earth was without form, and void; and darkness was upon the face of the deep. "
              "And the Spirit of God moved upon the face of the waters.");
    // Counts verses with leftover markup, pilcrows, backslashes, double spaces, outer spaces or no
    // text. The doubled backslash is C++ escaping; SQLite sees one.
    EXPECT_EQ(scalar("SELECT count(*) FROM verses WHERE text GLOB '*[<>]*' OR instr(text, '¶') > 0 "
                     "OR instr(text, '\\') > 0 OR instr(text, '  ') > 0 OR text != trim(text) OR text = ''"),
              0);
    // A divine name the module marks with a stray USFM marker reads as the others do.
    EXPECT_EQ(store->versesByID({29003014}).value(0).text,
              "Multitudes, multitudes in the valley of decision: for the day of the LORD is near in the "
              "valley of decision.");
    // Psalm titles, Psalm 119's acrostic headings and the Pauline subscriptions are not verse text.
    EXPECT_EQ(store->versesByID({19003001}).value(0).text,
              "LORD, how are they increased that trouble me! many are they that rise up against me.");
    EXPECT_TRUE(store->versesByID({19119009}).value(0).text.startsWith("Wherewithal shall a young man"));
    EXPECT_EQ(store->versesByID({45016027}).value(0).text,
              "To God only wise, be glory through Jesus Christ for ever. Amen.");
    // LIKE ignores the case of ASCII letters but GLOB doesn't, so '*BETH*' finds the acrostic
    // heading without also matching names such as Bethlehem.
    EXPECT_EQ(scalar("SELECT count(*) FROM verses WHERE text LIKE '%A Psalm of David, when he fled%' "
                     "OR text LIKE '%Written to the Romans%' OR text LIKE '%written from Rome%' "
                     "OR text GLOB '*BETH*' OR text GLOB '*[א-ת]*'"),
              0);
    EXPECT_TRUE(store->versesByID({19023003}).value(0).text.contains(QString::fromUtf8("name’s sake")));
}

TEST_F(KJVCoreData, RedLettersInTheGospelsOnly) {
    const auto john3 = store->redLetterSpans(43, 3);
    // The spans are keyed by verse number. Verse 16 is red throughout, so it has a single span
    // from 0 to its full length.
    EXPECT_EQ(john3.value(16), (QList<RedSpan>{{0, john316.size()}}));
    EXPECT_TRUE(john3.contains(3));
    EXPECT_FALSE(john3.contains(1));
    EXPECT_TRUE(store->redLetterSpans(1, 1).isEmpty());
    EXPECT_EQ(scalar("SELECT count(*) FROM red_spans WHERE verse_id < 40000000"), 0);
    // Ids below 44000000 end with John, and the check above leaves none before Matthew, so this
    // counts verses in the four Gospels. DISTINCT counts a verse with several spans once.
    EXPECT_GT(scalar("SELECT count(DISTINCT verse_id) FROM red_spans WHERE verse_id < 44000000"), 1500);

    // John 3:3: the narrator's words are not red, the saying is.
    const Verse v = store->versesByID({43003003}).value(0);
    // The first value() picks verse 3 and the second its first span.
    const RedSpan span = store->redLetterSpans(43, 3).value(3).value(0);
    EXPECT_EQ(
        v.text.mid(span.start, span.length),
        "Verily, verily, I say unto thee, Except a man be born again, he can not see the kingdom of God.");

    // Every span lies inside its verse and starts and ends on a visible character.
    const auto rows = store->db()->query<std::tuple<std::int64_t, std::int64_t, std::int64_t>>(
        "SELECT verse_id, start, length FROM red_spans", {}, [](const SQLiteDB::Statement& s) {
            return std::tuple{s.int64(0), s.int64(1), s.int64(2)};
        });
    // A verse with several spans appears several times here; the hash below reduces it to one
    // entry.
    QList<std::int64_t> verseIDs;
    for (const auto& row : rows) verseIDs.append(std::get<0>(row));
    QHash<std::int64_t, QString> texts;
    for (const Verse& verse : store->versesByID(verseIDs)) texts.insert(verse.id, verse.text);
    for (const auto& [id, start, length] : rows) {
        const QString text = texts.value(id);
        // Fatal, because at() below needs valid positions. A span whose verse is missing gets an
        // empty text and fails here too.
        ASSERT_TRUE(start >= 0 && length > 0 && start + length <= text.size()) << id;
        EXPECT_FALSE(text.at(start).isSpace()) << id;
        EXPECT_FALSE(text.at(start + length - 1).isSpace()) << id;
    }
}

TEST_F(KJVCoreData, FullTextSearch) {
    EXPECT_TRUE(ids(store->search("begotten", 100)).contains(43003016));
    QList<std::int64_t> begottenSon = ids(store->searchMatch("\"only begotten son\" AND world", 10));
    // Sorted first, so that the check doesn't depend on how the search ranks its results.
    std::sort(begottenSon.begin(), begottenSon.end());
    EXPECT_EQ(begottenSon, (QList<std::int64_t>{43003016, 62004009}));
    EXPECT_TRUE(ids(store->search(QString::fromUtf8("Judæa"), 100)).contains(41001005));
    // The limit of 1 caps the number of results.
    EXPECT_EQ(store->search("Jesus wept", 1).size(), 1);
}

TEST_F(KJVCoreData, CanonBoundsMatchTheVerses) {
    // Every book's last chapter has verses and the chapter after it none; chapter 0 never has any.
    const Canon& canon = store->canon();
    ASSERT_EQ(canon.books().size(), 66);
    for (const Book& book : canon.books()) {
        EXPECT_GT(store->verseCount(book.num, book.chapterCount), 0) << book.name.toStdString();
        EXPECT_EQ(store->verseCount(book.num, book.chapterCount + 1), 0) << book.name.toStdString();
        EXPECT_EQ(store->verseCount(book.num, 0), 0) << book.name.toStdString();
    }
    // The dot keeps pairs apart that would otherwise join to the same text: book 1 chapter 11 and
    // book 11 chapter 1 would both be "111".
    EXPECT_EQ(scalar("SELECT count(DISTINCT book || '.' || chapter) FROM verses"), 1189);
}
