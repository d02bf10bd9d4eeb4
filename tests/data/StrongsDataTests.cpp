/*
 * Checks the contents of the Strong's database with plain SQL: dictionary entries, full-text
 * search, the tagged words of verses, the occurrence and book tables, and the lexicon articles.
 * The fixture opens the database anew for each test, and its helpers run a statement and turn the
 * rows into values. Known words such as H430 and G25 serve as samples, while counts over whole
 * tables catch rows that are lost, malformed or wrongly labelled. Tables that hold related facts
 * are also compared with one another, so a change to one of them in the data build can fail a test
 * here.
 */
#include "corpus/SQLiteDB.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>

using namespace corpus;

// The Strong's module is read here through the statements its store runs.
namespace {

QString strongsPath() { return testsupport::resourcesDir() + "/strongs.sqlite"; }

// Filled by position from the columns of the SELECT in entry(). The fields share one type, so a
// changed order in either place would still compile and mix them up.
struct Entry {
    QString id, lemma, translit, pronounce, definition, pos, language;
};

struct Word {
    std::int64_t position;
    QString word;
    // One string that may hold several numbers separated by spaces, and is empty for a word
    // without a number.
    QString strongs;
    // Lets the tests compare a whole row at once: position, spelling and number.
    bool operator==(const Word&) const = default;
};

struct StrongsData : ::testing::Test {
    void SetUp() override {
        TOVRAMERE_REQUIRE_RESOURCE(strongsPath());
        db = SQLiteDB::open(strongsPath());
    }
    // The id must match exactly as stored, letter and unpadded number; with no such row the result
    // is nullopt.
    std::optional<Entry> entry(const QString& id) const {
        const auto rows = db->query<Entry>(
            "SELECT id, lemma, translit, pronounce, definition, pos, language\nFROM entries WHERE id = ?",
            {id}, [](const SQLiteDB::Statement& s) {
                return Entry{s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6)};
            });
        if (rows.isEmpty()) return std::nullopt;
        return rows.first();
    }
    // The order by position matters to the callers, which pick words by their index and join them
    // back into the verse.
    QList<Word> taggedWords(std::int64_t verseID) const {
        return db->query<Word>("SELECT pos, word, strongs FROM verse_words\nWHERE verse_id = ? ORDER BY pos",
                               {verseID}, [](const SQLiteDB::Statement& s) {
                                   return Word{s.int64(0), s.text(1), s.text(2)};
                               });
    }
    // Only the first column of a row is read, so a statement passed here should select the wanted
    // text first.
    QStringList texts(const QString& sql, const QList<SQLParam>& params = {}) const {
        return db->query<QString>(sql, params, [](const SQLiteDB::Statement& s) { return s.text(0); });
    }
    // Mostly used for counts: count(*) gives one row even when nothing matches, and the callers
    // take it with value(0).
    QList<std::int64_t> ints(const QString& sql, const QList<SQLParam>& params = {}) const {
        return db->query<std::int64_t>(sql, params, [](const SQLiteDB::Statement& s) { return s.int64(0); });
    }
    // Set in SetUp; the query helpers use it without a check.
    std::shared_ptr<SQLiteDB> db;
};

}  // namespace

TEST_F(StrongsData, EntriesCarryLemmaTransliterationAndDefinition) {
    const auto h430 = entry("H430");
    ASSERT_TRUE(h430.has_value());
    EXPECT_EQ(h430->lemma, QString::fromUtf8("אֱלֹהִים"));
    EXPECT_FALSE(h430->translit.isEmpty());
    EXPECT_TRUE(h430->definition.contains("God"));
    EXPECT_EQ(h430->language, "Hebrew");
    EXPECT_FALSE(h430->pos.isEmpty());

    const auto g25 = entry("G25");
    ASSERT_TRUE(g25.has_value());
    // An accented letter can be one code point or a letter with combining marks. Only the expected
    // side is normalised here, so the stored lemma and transliteration must already be in the
    // composed form.
    EXPECT_EQ(g25->lemma, QString::fromUtf8("ἀγαπάω").normalized(QString::NormalizationForm_C));
    EXPECT_EQ(g25->translit, QString::fromUtf8("agapáō").normalized(QString::NormalizationForm_C));
    EXPECT_TRUE(g25->definition.contains("to love"));
    EXPECT_EQ(g25->language, "Greek");

    EXPECT_FALSE(entry("G0025").has_value());  // numbers are stored unpadded
    EXPECT_EQ(ints("SELECT count(*) FROM entries").value(0), 14298);
    // The first pattern asks for G or H and a digit other than 0, which rules out "G0025", but its
    // star lets anything follow. The second finds a non-digit anywhere after the first character,
    // such as the "a" in "G25a".
    EXPECT_EQ(
        ints("SELECT count(*) FROM entries WHERE id NOT GLOB '[GH][1-9]*' OR id GLOB '?*[^0-9]*'").value(0),
        0);
}

TEST_F(StrongsData, FullTextFindsEntriesByMeaningAndTransliteration) {
    // MATCH against the table name searches all its indexed columns, and `rank` puts the best
    // match first, so the limit keeps the best rows. A limit of 5 therefore also tests the
    // ranking, not just the presence of a match.
    const QString sql =
        "SELECT e.id FROM entries_fts f JOIN entries e ON e.id = f.id\n"
        "WHERE entries_fts MATCH ? ORDER BY rank LIMIT ?";
    EXPECT_TRUE(texts(sql, {"agapao", 5LL}).contains("G25"));    // diacritics folded
    EXPECT_TRUE(texts(sql, {"elohiym", 5LL}).contains("H430"));  // without the aleph mark
    EXPECT_TRUE(texts(sql, {"baal", 5LL}).contains("H1168"));    // without the ayin mark
    EXPECT_FALSE(texts(sql, {"love", 40LL}).isEmpty());
}

TEST_F(StrongsData, TaggedWordsOfJohn316) {
    const QList<Word> words = taggedWords(43003016);
    ASSERT_EQ(words.size(), 25);
    // Positions count from 1 and the list from 0, so index 3 holds position 4.
    EXPECT_EQ(words.at(3), (Word{4, "loved", "G25"}));
    // "only begotten" is tagged once: two consecutive words with the same number.
    EXPECT_EQ(words.at(10), (Word{11, "only", "G3439"}));
    EXPECT_EQ(words.at(11), (Word{12, "begotten", "G3439"}));
    EXPECT_EQ(words.last(), (Word{25, "life", "G2222"}));
    // Every word of the verse text is a row, in order.
    QStringList spelled;
    for (const Word& w : words) spelled.append(w.word);
    // The rows carry no punctuation, so the joined text is the verse without its commas, colon and
    // full stop.
    EXPECT_EQ(spelled.join(' '),
              "For God so loved the world that he gave his only begotten Son that whosoever "
              "believeth in him should not perish but have everlasting life");
    // A supplied word has no number; a possessive is spelled with the straight apostrophe.
    const QList<Word> gen12 = taggedWords(1001002);
    EXPECT_EQ(gen12.at(10), (Word{11, "was", ""}));
    bool possessive = false;
    // Psalm 23:3. The result is gathered over all the words, so the place of the word in the verse
    // doesn't matter.
    for (const Word& w : taggedWords(19023003)) possessive |= w.word == "name's" && w.strongs == "H8034";
    EXPECT_TRUE(possessive);
    // The whole Bible has 31102 verses, so none may be without tagged words.
    EXPECT_EQ(ints("SELECT count(DISTINCT verse_id) FROM verse_words").value(0), 31102);
}

TEST_F(StrongsData, OccurrencesAndBookLemmas) {
    const auto occurrences = ints(
        "SELECT verse_id FROM occurrences WHERE strongs = ?\nORDER BY verse_id LIMIT ?", {"G25", 1000LL});
    EXPECT_TRUE(occurrences.contains(43003016));
    EXPECT_GT(occurrences.size(), 100);
    // The per-book count agrees with the tagging it was made from.
    EXPECT_EQ(
        ints("SELECT count(*) FROM occurrences\nWHERE strongs = ? AND verse_id BETWEEN ? AND ?",
             {"G25", 43000000LL, 43999999LL}),
        ints("SELECT count(DISTINCT verse_id) FROM verse_words WHERE verse_id BETWEEN 43000000 AND 43999999 "
             "AND (' ' || strongs || ' ') LIKE '% G25 %'"));
    // Integer division leaves the book number: 43003016 / 1000000 is 43. The rows are sorted by
    // it, so the first one is the earliest book that has the word.
    const auto byBook = db->query<std::pair<std::int64_t, std::int64_t>>(
        "SELECT verse_id / 1000000 AS b, count(*) FROM occurrences\nWHERE strongs = ? GROUP BY b ORDER BY b",
        {"G25"}, [](const SQLiteDB::Statement& s) {
            return std::pair{s.int64(0), s.int64(1)};
        });
    ASSERT_FALSE(byBook.isEmpty());
    EXPECT_GE(byBook.first().first, 40);  // a Greek number occurs only in the New Testament
    // The range from 43003000 to 43003999 takes in the whole of John 3 whatever its number of
    // verses.
    EXPECT_TRUE(texts("SELECT DISTINCT strongs FROM occurrences\nWHERE verse_id BETWEEN ? AND ?",
                      {43003000LL, 43003999LL})
                    .contains("G25"));
    // Book 1 is Genesis: it must list the Hebrew H430 and must not list a Greek number.
    EXPECT_TRUE(texts("SELECT strongs FROM book_lemmas WHERE book = ?", {1LL}).contains("H430"));
    EXPECT_FALSE(texts("SELECT strongs FROM book_lemmas WHERE book = ?", {1LL}).contains("G25"));
    // Every tagged number has an entry.
    EXPECT_EQ(
        ints("SELECT count(*) FROM occurrences o LEFT JOIN entries e ON e.id = o.strongs WHERE e.id IS NULL")
            .value(0),
        0);
}

TEST_F(StrongsData, LexiconArticlesAreLabelledByTheirTrueNames) {
    // Gives the (source, body) pairs of one number. The size is asserted to be 1 before first() is
    // used on the result.
    const auto articles = [&](const QString& id) {
        return db->query<std::pair<QString, QString>>(
            "SELECT source, body FROM lexicon WHERE strongs = ? ORDER BY source", {id},
            [](const SQLiteDB::Statement& s) {
                return std::pair{s.text(0), s.text(1)};
            });
    };
    const auto h430 = articles("H430");
    ASSERT_EQ(h430.size(), 1);
    EXPECT_EQ(h430.first().first, "Brown-Driver-Briggs Hebrew Lexicon");
    EXPECT_TRUE(h430.first().second.contains(QString::fromUtf8("אֱלֹהִים")));
    const auto g25 = articles("G25");
    ASSERT_EQ(g25.size(), 1);
    EXPECT_EQ(g25.first().first, "Abbott-Smith Manual Greek Lexicon of the New Testament");
    // References in articles are already verse links: Mt 5:43.
    EXPECT_TRUE(g25.first().second.contains("(verse://40005043)"));

    // DISTINCT over all the Hebrew articles must leave a single name, so one article under another
    // label would fail. The Greek articles are held to the same rule below.
    EXPECT_EQ(texts("SELECT DISTINCT source FROM lexicon WHERE strongs GLOB 'H*'"),
              QStringList{"Brown-Driver-Briggs Hebrew Lexicon"});
    EXPECT_EQ(texts("SELECT DISTINCT source FROM lexicon WHERE strongs GLOB 'G*'"),
              QStringList{"Abbott-Smith Manual Greek Lexicon of the New Testament"});
    // LIKE ignores the case of ASCII letters in SQLite, so this also finds "Thayer".
    EXPECT_EQ(ints("SELECT count(*) FROM lexicon WHERE source LIKE '%thayer%'").value(0), 0);
    EXPECT_GT(ints("SELECT count(*) FROM lexicon").value(0), 13000);

    // The lexicon's occurrence signs ("**†" before ἀρχι-ποίμην) are not shown before a headword:
    // the article opens with the headword itself.
    const auto g750 = articles("G750");
    ASSERT_EQ(g750.size(), 1);
    EXPECT_TRUE(g750.first().second.startsWith(QString::fromUtf8("**ἀρχι-ποίμην**")))
        << g750.first().second.left(40).toStdString();
    // LIKE has no escape character unless one is declared, so the backslash in the pattern is an
    // ordinary character. The three patterns find a body that opens with "\*", one that opens with
    // "†", and one with "\*" at the start of a later line, char(10) being the line feed.
    EXPECT_EQ(ints("SELECT count(*) FROM lexicon WHERE source LIKE 'Abbott%' AND "
                   "(body LIKE '\\*%' OR body LIKE '†%' OR body LIKE '%' || char(10) || '\\*%')")
                  .value(0),
              0);
}
