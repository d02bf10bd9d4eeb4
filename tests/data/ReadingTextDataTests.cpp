// What the reader reads first, on the built databases: the psalm titles beside the verses, and
// Webster's 1913 text as the dictionary tab and the gloss popover show it.
#include "corpus/KJVStore.h"
#include "corpus/SQLiteDB.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QRegularExpression>

using namespace corpus;

namespace {

QString resource(const QString& name) { return testsupport::resourcesDir() + "/" + name; }

std::int64_t count(const SQLiteDB& db, const QString& sql) {
    return db.query<std::int64_t>(sql, {}, [](const SQLiteDB::Statement& s) { return s.int64(0); }).value(0);
}

}  // namespace

TEST(PsalmTitlesData, TitlesAndAcrosticsStandAboveTheirVersesOutsideTheText) {
    TOVRAMERE_REQUIRE_RESOURCE(resource("kjv_core.sqlite"));
    const KJVStore store(resource("kjv_core.sqlite"));
    EXPECT_EQ(store.psalmTitles(19, 3).value(1), "A Psalm of David, when he fled from Absalom his son.");
    const auto psalm119 = store.psalmTitles(19, 119);
    EXPECT_EQ(psalm119.size(), 22);
    EXPECT_EQ(psalm119.value(1), "\u05D0 ALEPH.");
    EXPECT_EQ(psalm119.value(9), "\u05D1 BETH.");
    EXPECT_EQ(psalm119.value(169), "\u05EA TAU.");
    EXPECT_TRUE(store.psalmTitles(19, 1).isEmpty());  // Psalm 1 has no title
    EXPECT_TRUE(store.psalmTitles(43, 3).isEmpty());  // nor has any chapter outside the Psalms
    // The module marks 116 psalm titles as canonical.
    EXPECT_EQ(count(*store.db(), "SELECT count(*) FROM psalm_titles WHERE kind = 'psalm'"), 116);

    // The verses stay as they were: no title in the text, none found by the verse search.
    const auto psalm3 = store.chapter(19, 3);
    ASSERT_FALSE(psalm3.isEmpty());
    EXPECT_TRUE(psalm3.first().text.startsWith("LORD, how are they increased"))
        << psalm3.first().text.toStdString();
    for (const Verse& verse : store.search("fled from Absalom his son", 50)) EXPECT_NE(verse.id, 19003001);
    EXPECT_TRUE(store.search("ALEPH", 10).isEmpty());
}

TEST(WebsterData, ArticlesReadAsPrintedText) {
    // No GCIDE markup in a headword or its pronunciation ("Mor"ti*fy"), and the source's wrapped
    // lines joined: a line break only ever parts two paragraphs.
    const QRegularExpression syllableMark(R"([^\W\d_]\\?\*[^\W\d_])",
                                          QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpression lineBreakInParagraph(R"((?<!\n)\n(?!\n))");
    const QRegularExpression openingMarks(R"(^[^(\n]{1,60}?((?: ?\([^()\n]*\))+))");
    struct Source {
        const char* file;
        const char* sql;
    };
    const Source sources[] = {
        {"dictionaries.sqlite", "SELECT headword, body FROM entries WHERE source = 'webster' ORDER BY id"},
        {"apparatus.sqlite", "SELECT word, entry FROM webster ORDER BY word"},
    };
    for (const Source& source : sources) {
        TOVRAMERE_REQUIRE_RESOURCE(resource(source.file));
        const auto db = SQLiteDB::open(resource(source.file), SQLiteDB::OpenReadOnly);
        const auto rows =
            db->query<std::pair<QString, QString>>(source.sql, {}, [](const SQLiteDB::Statement& s) {
                return std::pair{s.text(0), s.text(1)};
            });
        ASSERT_GT(rows.size(), 1000) << source.file;
        int faults = 0;
        for (const auto& [headword, body] : rows) {
            const auto opening = openingMarks.match(body);
            const bool clean = !headword.contains(u'*') && !headword.contains(u'"') &&
                               !syllableMark.match(body).hasMatch() &&
                               !lineBreakInParagraph.match(body).hasMatch() &&
                               !(opening.hasMatch() && opening.captured(1).contains(u'"'));
            if (!clean && ++faults <= 5) ADD_FAILURE() << source.file << ": " << body.left(160).toStdString();
        }
        EXPECT_EQ(faults, 0) << source.file;
    }

    // The gloss popover's "mortify" opens with its headword as Webster printed it.
    const auto apparatus = SQLiteDB::open(resource("apparatus.sqlite"), SQLiteDB::OpenReadOnly);
    const QString mortify = apparatus
                                ->query<QString>("SELECT entry FROM webster WHERE word = 'mortify'", {},
                                                 [](const SQLiteDB::Statement& s) { return s.text(0); })
                                .value(0);
    EXPECT_TRUE(mortify.startsWith("Mortify (Mor\u00B4ti\u00B7fy), v. t.")) << mortify.left(80).toStdString();
}
