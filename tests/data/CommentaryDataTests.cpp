// The built commentary module read with the commentary store's own statements.
#include "corpus/ResearchQuery.h"
#include "corpus/SQLiteDB.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace corpus;

namespace {

struct Entry {
    std::int64_t id, book, chapter, verseStart, verseEnd;
    QString source, text;
};

Entry readEntry(const SQLiteDB::Statement& s) {
    return {s.int64(0), s.int64(2), s.int64(3), s.int64(4), s.int64(5), s.text(1), s.text(6)};
}

QList<Entry> entriesCovering(const SQLiteDB& db, const QString& source, std::int64_t verseID) {
    const std::int64_t book = verseID / 1'000'000, chapter = verseID / 1'000 - book * 1'000,
                       verse = verseID % 1'000;
    return db.query<Entry>(
        "SELECT id, source, book, chapter, verse_start, verse_end, text\nFROM entries\n"
        "WHERE source = ? AND book = ? AND chapter = ?\n"
        "  AND verse_start <= ? AND verse_end >= ? AND verse_start > 0\nORDER BY verse_start",
        {source, book, chapter, verse, verse}, readEntry);
}

QList<Entry> entries(const SQLiteDB& db, const QString& source, std::int64_t book, std::int64_t chapter) {
    return db.query<Entry>(
        "SELECT id, source, book, chapter, verse_start, verse_end, text\n"
        "FROM entries WHERE source = ? AND book = ? AND chapter = ?\nORDER BY verse_start, verse_end",
        {source, book, chapter}, readEntry);
}

class CommentaryData : public ::testing::Test {
protected:
    void SetUp() override {
        path = testsupport::resourcesDir() + "/commentary.sqlite";
        TOVRAMERE_REQUIRE_RESOURCE(path);
        db = SQLiteDB::open(path);
    }
    QString path;
    std::shared_ptr<SQLiteDB> db;
};

TEST_F(CommentaryData, ThreeSourcesWithTheirFields) {
    struct Source {
        QString id, name, shortName, blurb, scope;
    };
    const auto sources =
        db->query<Source>("SELECT id, name, short, blurb, scope FROM sources ORDER BY sort", {},
                          [](const SQLiteDB::Statement& s) {
                              return Source{s.text(0), s.text(1), s.text(2), s.text(3), s.text(4)};
                          });
    ASSERT_EQ(sources.size(), 3);
    EXPECT_EQ(sources[0].id, "mhcc");
    EXPECT_EQ(sources[1].id, "scofield");
    EXPECT_EQ(sources[2].id, "tdavid");
    EXPECT_EQ(sources[2].scope, "psalms");
    for (const Source& s : sources) {
        EXPECT_FALSE(s.name.isEmpty() || s.shortName.isEmpty() || s.blurb.isEmpty()) << qPrintable(s.id);
        // Whole-Bible sources carry a scope that no scope label names.
        if (s.id != "tdavid") {
            EXPECT_FALSE(QStringList({"ot", "nt", "psalms", "partial"}).contains(s.scope));
        }
    }
}

TEST_F(CommentaryData, JohnThreeSixteenFromMatthewHenryAndScofield) {
    // Matthew Henry's section on Nicodemus runs to verse 21 though the module links only 1-8.
    const auto henry = entriesCovering(*db, "mhcc", 43003016);
    ASSERT_EQ(henry.size(), 1);
    EXPECT_EQ(henry[0].verseStart, 1);
    EXPECT_EQ(henry[0].verseEnd, 21);
    EXPECT_TRUE(henry[0].text.contains("God so loved the world"));
    EXPECT_FALSE(henry[0].text.startsWith("Verses"));

    const auto scofield = entriesCovering(*db, "scofield", 43003016);
    ASSERT_EQ(scofield.size(), 1);
    EXPECT_EQ(scofield[0].verseStart, 16);
    EXPECT_TRUE(scofield[0].text.startsWith("**perish**"));
    // <reference osisRef="mr 2:22"> became a verse link.
    EXPECT_TRUE(scofield[0].text.contains("[Mark 2:22](verse://41002022)"));
}

TEST_F(CommentaryData, TreasuryOfDavidSplitsAPsalmByVerse) {
    const auto first = entriesCovering(*db, "tdavid", 19023001);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first[0].text.contains("The Lord is my shepherd"));
    EXPECT_FALSE(first[0].text.contains("Verse 2."));
    const auto chapter = entries(*db, "tdavid", 19, 23);
    ASSERT_FALSE(chapter.isEmpty());
    EXPECT_EQ(chapter[0].verseStart, 0);  // the psalm's overview first
    EXPECT_TRUE(chapter[0].text.contains("pearl of psalms"));
    // Each of the six verses has its own exposition.
    for (std::int64_t verse = 1; verse <= 6; ++verse)
        EXPECT_FALSE(entriesCovering(*db, "tdavid", 19023000 + verse).isEmpty()) << verse;
    EXPECT_EQ(db->query<std::int64_t>("SELECT count(*) FROM entries WHERE source = 'tdavid' AND book <> 19",
                                      {}, [](const SQLiteDB::Statement& s) { return s.int64(0); })[0],
              0);
    // Psalm 119, laid out verse group by verse group, still reaches its last verse.
    EXPECT_FALSE(entriesCovering(*db, "tdavid", 19119176).isEmpty());
}

TEST_F(CommentaryData, BookIntroductionsAndChapterOverviews) {
    struct Case {
        const char* source;
        std::int64_t book;
        const char* opening;
    };
    for (const Case& c : {Case{"mhcc", 1, "Genesis is a name taken from the Greek"},
                          Case{"scofield", 1, "[Read first chapter of Genesis](verse://1001001)"},
                          Case{"scofield", 43, "[Read first chapter of John](verse://43001001)"}}) {
        const auto intro = entries(*db, c.source, c.book, 0);
        ASSERT_EQ(intro.size(), 1) << c.source << " " << c.book;
        EXPECT_EQ(intro[0].verseStart, 0);
        EXPECT_TRUE(intro[0].text.startsWith(c.opening)) << qPrintable(intro[0].text.left(80));
    }
    // Scofield's Genesis introduction ends before the note on Elohim, which is verse 1's.
    EXPECT_FALSE(entries(*db, "scofield", 1, 0)[0].text.contains("Elohim* (sometimes"));
    EXPECT_TRUE(entriesCovering(*db, "scofield", 1001001)[0].text.startsWith("*Elohim*"));

    // Matthew Henry's chapter outline is the chapter's overview; the section heading is not text.
    const auto john3 = entries(*db, "mhcc", 43, 3);
    ASSERT_GE(john3.size(), 3);
    EXPECT_EQ(john3[0].verseStart, 0);
    EXPECT_TRUE(john3[0].text.startsWith("Christ's discourse with Nicodemus. (1-21)"));
    EXPECT_EQ(john3[2].verseStart, 22);
    EXPECT_EQ(john3[2].verseEnd, 36);
}

TEST_F(CommentaryData, EntriesKeepTheModelsShape) {
    const auto bad = db->query<std::int64_t>(
        "SELECT count(*) FROM entries WHERE text = '' OR book NOT BETWEEN 1 AND 66 OR chapter < 0"
        " OR (chapter = 0 AND (verse_start <> 0 OR verse_end <> 0))"
        " OR (chapter > 0 AND verse_start > 0 AND verse_end < verse_start)"
        " OR text LIKE '%<div%' OR text LIKE '%<reference%' OR text LIKE '%<hi %'",
        {}, [](const SQLiteDB::Statement& s) { return s.int64(0); });
    EXPECT_EQ(bad[0], 0);
}

TEST_F(CommentaryData, FullTextSearchFindsPropitiation) {
    const auto match = ResearchQuery::ftsMatch("propitiation");
    ASSERT_TRUE(match.has_value());
    struct Hit {
        QString source, excerpt;
    };
    const auto hits = db->query<Hit>(
        "SELECT e.id, e.source, e.book, e.chapter, e.verse_start, e.verse_end,\n"
        "       snippet(entries_fts, 0, '', '', '…', 24)\n"
        "FROM entries_fts f JOIN entries e ON e.id = f.rowid\nWHERE entries_fts MATCH ? ORDER BY rank LIMIT "
        "?",
        {*match, 30LL}, [](const SQLiteDB::Statement& s) {
            return Hit{s.text(1), s.text(6)};
        });
    ASSERT_FALSE(hits.isEmpty());
    QSet<QString> sources;
    for (const Hit& h : hits) {
        EXPECT_TRUE(h.excerpt.contains("propitiat", Qt::CaseInsensitive)) << qPrintable(h.excerpt);
        sources.insert(h.source);
    }
    EXPECT_GE(sources.size(), 2);
}

}  // namespace
