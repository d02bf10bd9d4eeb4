// The verse value and the canon: decoding and the target check as tables, every book's bounds on
// the canon the test programs install (the books table of the scripture database), and both ends.
#include "corpus/Canon.h"
#include "corpus/VerseRef.h"

#include "corpus/SQLiteDB.h"

#include <gtest/gtest.h>
#include <QSet>
#include <QTemporaryDir>
#include <limits>

using namespace corpus;

namespace {

const Canon& canon() { return Canon::shared(); }

}  // namespace

TEST(VerseRef, DecodeAndIdentifierRoundTrip) {
    EXPECT_EQ(VerseRef::decode(43'003'016), (VerseRef{43, 3, 16}));
    EXPECT_EQ(VerseRef::decode(1'000'000), (VerseRef{1, 0, 0}));
    EXPECT_EQ(VerseRef::decode(66'999'999), (VerseRef{66, 999, 999}));
    EXPECT_EQ((VerseRef{43, 3, 16}).id(), 43'003'016);
    EXPECT_EQ((VerseRef{1, 1, 1000}).id(), 1'002'000);  // no range check, as the identifier rule
    EXPECT_EQ((VerseRef{std::numeric_limits<std::int64_t>::max(), 1, 1}).id(), std::nullopt);
    EXPECT_EQ((VerseRef{43, 3, 16}).chapterRef(), (ChapterRef{43, 3}));
}

TEST(VerseRef, TargetsFromTextAreStrictIntegersInTheCanonWithAChapter) {
    struct Case {
        const char* text;
        std::optional<VerseRef> target;
        std::optional<VerseRef> any;
    } cases[] = {
        {"43003016", VerseRef{43, 3, 16}, VerseRef{43, 3, 16}},
        {"+43003016", VerseRef{43, 3, 16}, VerseRef{43, 3, 16}},
        {"1001001", VerseRef{1, 1, 1}, VerseRef{1, 1, 1}},
        {"66999999", VerseRef{66, 999, 999}, VerseRef{66, 999, 999}},
        {"1000000", std::nullopt, VerseRef{1, 0, 0}},     // chapter 0
        {"1000999", std::nullopt, VerseRef{1, 0, 999}},   // chapter 0
        {"999999", std::nullopt, VerseRef{0, 999, 999}},  // before the canon
        {"67000001", std::nullopt, VerseRef{67, 0, 1}},   // after it
        {"12", std::nullopt, VerseRef{0, 0, 12}},
        {"-43003016", std::nullopt, VerseRef{-43, -3, -16}},
        {"", std::nullopt, std::nullopt},
        {" 43003016", std::nullopt, std::nullopt},
        {"43003016 ", std::nullopt, std::nullopt},
        {"43,003,016", std::nullopt, std::nullopt},
        {"4.3e7", std::nullopt, std::nullopt},
        {"John 3:16", std::nullopt, std::nullopt},
        {"99999999999999999999", std::nullopt, std::nullopt},  // overflow
        {"\u0664\u0663003016", std::nullopt, std::nullopt},    // digits of another script
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(VerseRef::parseTarget(text), c.target) << c.text;
        EXPECT_EQ(VerseRef::parse(text), c.any) << c.text;
    }
    EXPECT_EQ(VerseRef::target(43'000'016), std::nullopt);
    EXPECT_EQ(VerseRef::target(43'001'000), (VerseRef{43, 1, 0}));
}

TEST(Canon, EveryBookWithItsBoundsAndNeighbours) {
    ASSERT_EQ(canon().books().size(), 66);
    std::int64_t chapters = 0;
    for (std::int64_t n = Canon::firstBook; n <= Canon::lastBook; ++n) {
        const Book* book = canon().book(n);
        ASSERT_TRUE(book) << n;
        EXPECT_EQ(book->num, n);
        EXPECT_GE(book->chapterCount, 1) << n;
        EXPECT_EQ(canon().bookNamed(book->name), book) << n;
        EXPECT_EQ(canon().chapterCount(n), book->chapterCount);
        chapters += book->chapterCount;
        const std::int64_t last = book->chapterCount;
        // Inside the book, one chapter either way; at its bounds, into the neighbouring book.
        if (last > 1) {
            EXPECT_EQ(canon().adjacentChapter({n, 1}, +1), (ChapterRef{n, 2}));
            EXPECT_EQ(canon().adjacentChapter({n, last}, -1), (ChapterRef{n, last - 1}));
        }
        if (n > 1) {
            EXPECT_EQ(canon().adjacentChapter({n, 1}, -1), (ChapterRef{n - 1, canon().chapterCount(n - 1)}));
        }
        if (n < 66) {
            EXPECT_EQ(canon().adjacentChapter({n, last}, +1), (ChapterRef{n + 1, 1}));
        }
        // A chapter beyond the book is reduced to its last; verse 0 is the chapter's first verse.
        EXPECT_EQ((VerseRef{n, last + 1, 0}).clamped(canon()), (VerseRef{n, last, 1})) << n;
        EXPECT_EQ((VerseRef{n, last, 7}).clamped(canon()), (VerseRef{n, last, 7})) << n;
        EXPECT_EQ(Canon::isGospel(n), n >= 40 && n <= 43) << n;
    }
    EXPECT_EQ(chapters, 1189);
}

TEST(Canon, EndsUnknownBooksAndNames) {
    // The canon's ends have no chapter before and after them.
    EXPECT_EQ(canon().adjacentChapter({1, 1}, -1), std::nullopt);
    EXPECT_EQ(canon().adjacentChapter({1, 0}, -5), std::nullopt);
    EXPECT_EQ(canon().adjacentChapter({66, 22}, +1), std::nullopt);
    EXPECT_EQ(canon().adjacentChapter({66, 30}, +1), std::nullopt);
    EXPECT_EQ(canon().adjacentChapter({66, 22}, -1), (ChapterRef{66, 21}));
    EXPECT_EQ(canon().adjacentChapter({1, 50}, 0), (ChapterRef{1, 49}));  // 0 steps back

    for (const std::int64_t unknown :
         {std::int64_t{0}, std::int64_t{67}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::max()}) {
        EXPECT_EQ(canon().book(unknown), nullptr);
        EXPECT_EQ(canon().chapterCount(unknown), 0);
        EXPECT_EQ(canon().chapterCountOrOne(unknown), 1);
        EXPECT_EQ(canon().name(unknown), "?");
    }
    EXPECT_EQ(canon().chapterLabel(99, 4), "? 4");
    EXPECT_EQ(canon().chapterLabel(43, 3), "John 3");
    EXPECT_EQ((VerseRef{43, 3, 16}).label(canon()), "John 3:16");
    EXPECT_EQ((VerseRef{99, 3, 16}).clamped(canon()), (VerseRef{99, 1, 16}));  // unknown: one chapter

    EXPECT_EQ(canon().bookNamed("Song of Solomon")->num, 22);
    EXPECT_EQ(canon().bookNamed("1 JOHN")->num, 62);
    EXPECT_EQ(canon().bookNamed("song-of-solomon")->num, 22);
    EXPECT_EQ(canon().bookNamed("Enoch"), nullptr);
    EXPECT_EQ(canon().bookNamed(""), nullptr);
    EXPECT_EQ(Canon::slugOf("1 Cor."), "1cor");
}

TEST(Canon, BuiltFromRowsInAnyOrder) {
    const Canon small({Book{43, "John", "john", 21}, Book{1, "Genesis", "genesis", 50}});
    ASSERT_EQ(small.books().size(), 2);
    EXPECT_EQ(small.books().first().num, 1);
    // A book missing from the table counts one chapter when stepping.
    EXPECT_EQ(small.adjacentChapter({2, 1}, -1), (ChapterRef{1, 50}));
    EXPECT_EQ(small.adjacentChapter({43, 21}, +1), (ChapterRef{44, 1}));
    EXPECT_TRUE(Canon().isEmpty());
    EXPECT_EQ(Canon().chapterLabel(1, 1), "? 1");
}

namespace {
QList<Book> storeBooks() {
    return {{1, "Genesis", "genesis", 50, "Gen"}, {2, "Exodus", "exodus", 40, "Exod"},
            {19, "Psalms", "psalms", 150, "Ps"},  {52, "1 Thessalonians", "1thessalonians", 5, "1 Thess"},
            {62, "1 John", "1john", 5, "1 John"}, {66, "Revelation", "revelation", 22, "Rev"}};
}
}  // namespace

TEST(Canon, ShortVerseLabelsAbbreviateEveryBookTheCanonKnows) {
    const Canon small(storeBooks());
    const struct {
        std::int64_t id;
        const char* label;
    } cases[] = {
        {1'001'001, "Gen 1:1"},       {2'020'003, "Exod 20:3"},
        {19'023'001, "Ps 23:1"},      {66'022'021, "Rev 22:21"},
        {52'004'016, "1 Thess 4:16"}, {62'001'009, "1 John 1:9"},
        {45'001'016, "? 1:16"},       {0, "? 0:0"},
    };
    for (const auto& c : cases) EXPECT_EQ(small.shortVerseLabel(c.id), c.label) << c.id;
}

TEST(Canon, ShortFormsComeFromTheBooksTableAndFallBackToTheName) {
    // A book without a short form keeps its name.
    EXPECT_EQ(Canon({{67, "Apocrypha", "x", 1}}).shortVerseLabel(67'002'003), "Apocrypha 2:3");
    // The installed canon (the books table of the scripture database) abbreviates all of its books,
    // each differently.
    EXPECT_EQ(canon().abbreviation(53), "2 Thess");
    EXPECT_EQ(canon().abbreviation(67), "?");
    QSet<QString> seen;
    for (const Book& b : canon().books()) {
        EXPECT_FALSE(b.abbreviation.isEmpty()) << b.name.toStdString();
        EXPECT_TRUE(b.abbreviation.size() < b.name.size() || b.abbreviation == b.name)
            << b.name.toStdString();
        seen.insert(b.abbreviation);
    }
    EXPECT_EQ(seen.size(), canon().books().size());

    // A books table from before the short forms were kept reads with none: every label names the
    // book in full.
    QTemporaryDir dir;
    const auto old = SQLiteDB::openWritable(dir.filePath("old.sqlite"));
    old->execScript(
        "CREATE TABLE books (num INTEGER PRIMARY KEY, name TEXT NOT NULL, slug TEXT NOT NULL UNIQUE,"
        "                    chapter_count INTEGER NOT NULL);"
        "INSERT INTO books VALUES (19, 'Psalms', 'psalms', 150);");
    const Canon read = Canon::read(*old);
    EXPECT_EQ(read.books(), (QList<Book>{{19, "Psalms", "psalms", 150}}));
    EXPECT_EQ(read.shortVerseLabel(19'118'006), "Psalms 118:6");
}
