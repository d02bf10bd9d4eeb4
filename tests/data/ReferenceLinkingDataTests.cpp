// How many verse references of each installed work the reader still meets as plain text: the
// works' bodies as the views show them (through the auto-linker), with what is left unlinked that
// looks like a reference ("Word 3:16") counted and its book words reported. A left-over whose word
// names a book is the grammar's fault; the others are no book the table knows (a fragment left by a
// link the data builder made too short, an abbreviation of a book outside the canon, "Comp.").
#include "VaultKit/LinkedText.h"
#include "VaultKit/ReferenceParser.h"
#include "VaultKit/ScriptureAutolink.h"
#include "corpus/Canon.h"
#include "corpus/SQLiteDB.h"
#include "corpus/VerseID.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"

#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct Work {
    const char* name;
    const char* database;
    const char* sql;       // one text column
    bool linksEverything;  // the goal: no reference left as text
};

const Work works[] = {
    {"Nave", "dictionaries.sqlite", "SELECT body FROM entries WHERE source = 'nave'", true},
    {"Easton", "dictionaries.sqlite", "SELECT body FROM entries WHERE source = 'easton'", true},
    {"Abbott-Smith", "strongs.sqlite", "SELECT body FROM lexicon WHERE strongs LIKE 'G%'", false},
    {"BDB", "strongs.sqlite", "SELECT body FROM lexicon WHERE strongs LIKE 'H%'", false},
    {"Commentaries", "commentary.sqlite", "SELECT text FROM entries", false},
};

// A Markdown link, whatever it points to: its text is no plain reference.
const QRegularExpression& linkPattern() {
    static const QRegularExpression re(QStringLiteral(R"(\[[^\]]*\]\([^)\s]*\))"));
    return re;
}

// What a reader takes for a verse reference: a capitalised word (with a numeral before it, maybe)
// then chapter:verse. Looser than the grammar on purpose, so what it misses shows up.
const QRegularExpression& lookalikePattern() {
    static const QRegularExpression re(QString::fromUtf8(
        R"((?<![\w/@–-])((?:[1-3]|I{1,3}) ?)?([A-Z][a-z]{0,12})\.? ?\d{1,3}:\d{1,3}(?:[-–]\d{1,3})?(?!\d))"));
    return re;
}

struct Count {
    qsizetype texts = 0;
    qsizetype linked = 0;
    qsizetype unlinked = 0;       // looks like a reference, not linked
    qsizetype unlinkedBooks = 0;  // of those, a verse the grammar should have read
    QMap<QString, int> words;     // word of each unlinked reference → how often
};

Count measure(const QStringList& texts) {
    const VaultKit::ReferenceParser parser(VaultKit::BookTable::shared());
    Count count;
    for (const QString& text : texts) {
        ++count.texts;
        QString shown = VaultKit::ScriptureAutolink::link(text);
        count.linked += shown.count(QStringLiteral("](verse://"));
        // Links become blanks of their length: the text around them keeps its places.
        for (auto it = linkPattern().globalMatch(shown); it.hasNext();) {
            const auto m = it.next();
            shown.replace(m.capturedStart(), m.capturedLength(), QString(m.capturedLength(), u' '));
        }
        for (auto it = lookalikePattern().globalMatch(shown); it.hasNext();) {
            const auto m = it.next();
            ++count.unlinked;
            const QString word = m.captured(1).trimmed() + m.captured(2);
            // A reference the canon rules out (a chapter the book lacks, a range running back) is
            // a fault of the text, not of the grammar.
            const auto ref = parser.parse(m.captured(0), VaultKit::RefKind::prose, {});
            if (ref &&
                corpus::VerseID::chapter(ref->start) <= corpus::Canon::shared().chapterCount(ref->book))
                ++count.unlinkedBooks;
            ++count.words[word];
        }
    }
    return count;
}

QString topWords(const QMap<QString, int>& words, int limit) {
    QList<std::pair<int, QString>> ranked;
    for (auto it = words.cbegin(); it != words.cend(); ++it) ranked.append({it.value(), it.key()});
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList out;
    for (qsizetype i = 0; i < ranked.size() && i < limit; ++i)
        out << ranked[i].second + u'×' + QString::number(ranked[i].first);
    return out.join(QStringLiteral(", "));
}

}  // namespace

TEST(ReferenceLinkingData, UnlinkedReferencesPerWork) {
    // The shipped book table, the one the application reads.
    platform::Resources::setFolderOverride(testsupport::resourcesDir());
    for (const Work& work : works) {
        SCOPED_TRACE(work.name);
        const QString path = testsupport::resourcesDir() + u'/' + QString::fromLatin1(work.database);
        TOVRAMERE_REQUIRE_RESOURCE(path);
        const auto db = corpus::SQLiteDB::open(path);
        const QStringList texts =
            db->query<QString>(QString::fromLatin1(work.sql), {},
                               [](const corpus::SQLiteDB::Statement& s) { return s.text(0); });
        ASSERT_FALSE(texts.isEmpty());
        const Count count = measure(texts);
        // The figures are the report: the test prints them for the record of each run.
        std::printf("%-13s texts %7lld  linked %8lld  unlinked %6lld (naming a book %lld)  %s\n", work.name,
                    static_cast<long long>(count.texts), static_cast<long long>(count.linked),
                    static_cast<long long>(count.unlinked), static_cast<long long>(count.unlinkedBooks),
                    qPrintable(topWords(count.words, 25)));
        EXPECT_GT(count.linked, 0);
        if (work.linksEverything) {
            EXPECT_EQ(count.unlinkedBooks, 0) << qPrintable(topWords(count.words, 40));
        }
    }
}

namespace {

// The links of a commentary text as the views show it: (label, verse identifier).
QList<std::pair<QString, std::int64_t>> shownLinks(const QString& text) {
    QList<std::pair<QString, std::int64_t>> links;
    for (const VaultKit::InlineRun& run : VaultKit::LinkedText::linkedText(text)) {
        const VaultKit::LinkTarget target = VaultKit::LinkTarget::classify(run.link);
        if (target.kind == VaultKit::LinkTarget::Kind::verse) links.append({run.text, target.verseID});
    }
    return links;
}

}  // namespace

// A commentary's citation links the verse it names: a link labelled with a chapter and verse goes to
// that chapter and verse, and Matthew Henry's "Song 1:10,11" links both verses of the Song.
TEST(ReferenceLinkingData, CommentaryLinksGoWhereTheirLabelsSay) {
    platform::Resources::setFolderOverride(testsupport::resourcesDir());
    const QString path = testsupport::resourcesDir() + QStringLiteral("/commentary.sqlite");
    TOVRAMERE_REQUIRE_RESOURCE(path);
    const auto db = corpus::SQLiteDB::open(path);
    const auto texts = [&](const QString& sql) {
        return db->query<QString>(sql, {}, [](const corpus::SQLiteDB::Statement& s) { return s.text(0); });
    };

    const struct {
        const char* where;  // one Matthew Henry entry
        QList<std::pair<QString, std::int64_t>> expected;
    } cases[] = {
        {"book = 22 AND chapter = 1 AND verse_start = 9",
         {{"Song 1:10", 22001010}, {"11", 22001011}, {"Song 1:16", 22001016}}},
        {"book = 22 AND chapter = 1 AND text LIKE '%resting-place of his people. (Song 1:7,8)%'",
         {{"Song 1:7", 22001007}, {"8", 22001008}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const QStringList found = texts(
            QStringLiteral("SELECT text FROM entries WHERE source = 'mhcc' AND ") + QLatin1String(c.where));
        ASSERT_EQ(found.size(), 1);
        const auto links = shownLinks(found.first());
        for (const auto& link : c.expected)
            EXPECT_TRUE(links.contains(link)) << qPrintable(link.first) << " → " << link.second;
    }

    // Every link whose label reads chapter:verse goes to that chapter and verse.
    static const QRegularExpression chapterVerse(QStringLiteral(R"((?<!\d)(\d{1,3}):(\d{1,3}))"));
    QStringList wrong;
    for (const QString& text : texts(QStringLiteral("SELECT text FROM entries")))
        for (const auto& [label, verseID] : shownLinks(text)) {
            const auto m = chapterVerse.match(label);
            if (m.hasMatch() && (corpus::VerseID::chapter(verseID) != m.captured(1).toLongLong() ||
                                 corpus::VerseID::verse(verseID) != m.captured(2).toLongLong()))
                wrong << label + u'→' + QString::number(verseID);
        }
    EXPECT_TRUE(wrong.isEmpty()) << qPrintable(wrong.join(QStringLiteral(", ")));
}
