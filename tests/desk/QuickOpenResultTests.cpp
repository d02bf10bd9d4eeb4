// The quick-open palette's rows over fixture scripture and Strong's databases and a real vault
// index in a temporary folder.
#include "DeskFixture.h"
#include "VaultKit/ReferenceParser.h"
#include "VaultKit/VaultIndexer.h"
#include "desk/QuickOpenResult.h"

using desk::QuickOpenResult;
namespace QuickOpen = desk::QuickOpen;

namespace {

// Adds a vault index to the controller fixture, so that one query can draw on scripture, the
// lexicon and notes together.
struct QuickOpenTest : desktest::ControllerTest {
    QTemporaryDir vaultDir;
    std::unique_ptr<VaultKit::VaultIndex> index;

    void SetUp() override {
        // The base set-up has to run first: the steps below add to its resources folder and then
        // replace the reader and desk.
        desktest::ControllerTest::SetUp();
        QFile::copy(testsupport::resourcesDir() + "/books.json", resources.path() + "/books.json");
        testsupport::runSQL(resources.path() + "/kjv_core.sqlite",
                            "INSERT INTO books VALUES (45, 'Romans', 'romans', 16, 'Rom');");
        // The reader read its book list before Romans was added; a new reader sees it.
        reader = std::make_unique<desk::ReaderModel>(resources.path() + "/kjv_core.sqlite",
                                                     resources.path() + "/no-chapters", *settings, false);
        // The desk is made again after the reader is replaced, so that opening a row moves the
        // same reader the tests look at.
        desk = make();
        index = std::make_unique<VaultKit::VaultIndex>(vaultDir.path() + "/index.sqlite");
    }

    // Indexes the text directly and writes no note file. The caller gives the modification time,
    // so newest-first order does not depend on the clock.
    void addNote(const QString& relPath, const QString& text, double mtime) {
        VaultKit::VaultIndexer indexer(
            *index,
            VaultKit::ReferenceParser(VaultKit::BookTable::loadFile(resources.path() + "/books.json")));
        indexer.indexNote(relPath, text, std::nullopt, mtime);
    }

    // A null pointer stands for a source that is not installed. The canon is passed in either
    // case.
    desk::QuickOpenSources sources(bool withIndex = true, bool withStrongs = true) const {
        return {withIndex ? index.get() : nullptr, withStrongs ? stores->strongs() : nullptr,
                reader->canon()};
    }

    // Reduces rows to their ids, so that one comparison checks kind, target and order: "v" and a
    // verse id, "n" and a note path, "l" and a Strong's number, or "ask".
    QStringList ids(const QString& query, bool withIndex = true, bool withStrongs = true) const {
        QStringList out;
        for (const QuickOpenResult& row : QuickOpen::results(query, sources(withIndex, withStrongs)))
            out << row.id();
        return out;
    }
};

TEST_F(QuickOpenTest, RowsByKindInOrder) {
    // Faith.md is the older note (10 against 20), so finding it first below shows that a title
    // match outranks a newer full-text hit.
    addNote("Faith.md", "# Faith\nThe just shall live by faith.", 10);
    addNote("Other.md", "# Other\nNothing about it, only faith once.", 20);
    // A verse id is book × 1000000 + chapter × 1000 + verse, so Romans 1:17 is 45001017. A query
    // that names just a chapter points at its first verse: John 3 gives 43003001.
    const struct {
        QString query;
        QStringList ids;
    } cases[] = {
        {"R", {}},
        {"  R  ", {}},
        {"zq", {}},                          // two characters: no ask row
        {"zqx", {"ask"}},                    // three, nothing found: only the ask row
        {"Rom 1:17", {"v45001017", "ask"}},  // a blank asks as well
        {"John 3", {"v43003001", "ask"}},
        {"faith", {"nFaith.md", "nOther.md"}},  // title match first, then the full-text hit
        {"theos", {"lG2316"}},                  // lexicon rows and no ask row
    };
    for (const auto& c : cases) EXPECT_EQ(ids(c.query), c.ids) << c.query.toStdString();
}

TEST_F(QuickOpenTest, VerseLabels) {
    const struct {
        QString query;
        QString label;
        std::int64_t verseID;
    } cases[] = {
        {"Rom 1:17", "Romans 1:17", 45001017},
        {"John 3", "John 3", 43003001},
        {"John 3-4", "John 3", 43003001},
        {"John 3:16-18", "John 3:16\u201318", 43003016},
        {"John 3:16-4:2", "John 3:16\u20132", 43003016},
        {"Exod 20:3", "? 20:3", 2020003},  // a book the scripture store lacks
    };
    for (const auto& c : cases) {
        const QList<QuickOpenResult> rows = QuickOpen::results(c.query, sources());
        // Has to be an ASSERT, since first() must not be called on an empty list.
        ASSERT_FALSE(rows.isEmpty()) << c.query.toStdString();
        EXPECT_EQ(rows.first().kind, QuickOpenResult::Kind::verse);
        EXPECT_EQ(rows.first().label, c.label);
        EXPECT_EQ(rows.first().verseID, c.verseID);
    }
}

TEST_F(QuickOpenTest, TitleMatchesNewestFirstThenFullTextOnce) {
    // Ten notes whose titles hold "grace": equal times keep title order.
    for (int i = 0; i < 10; ++i)
        addNote(QString("Grace %1.md").arg(i), QString("# Grace %1\nbody").arg(i), i < 3 ? 100 : i);
    // The newest note of all, but the word is missing from its title, so it can come in only after
    // the title matches.
    addNote("Hidden.md", "# Hidden\ngrace in the text only", 1000);
    // Notes 0 to 2 share the time 100 and stay in title order, then 9 down to 5 follow by time.
    // That fills eight rows, so Grace 4, Grace 3 and the full-text hit in Hidden.md are left out.
    const QStringList rows = ids("grace");
    EXPECT_EQ(rows, (QStringList{"nGrace 0.md", "nGrace 1.md", "nGrace 2.md", "nGrace 9.md", "nGrace 8.md",
                                 "nGrace 7.md", "nGrace 6.md", "nGrace 5.md"}));
    EXPECT_EQ(rows.count("nGrace 0.md"), 1);
    // With fewer title matches the full-text hit follows them.
    EXPECT_EQ(ids("hidden"), (QStringList{"nHidden.md"}));
    // The query holds a blank, which may add an ask row, so the first row alone is compared.
    EXPECT_EQ(ids("text only").first(), "nHidden.md");
}

TEST_F(QuickOpenTest, MissingOrFailingSourcesAddNothing) {
    addNote("Theos.md", "# Theos", 1);
    EXPECT_EQ(ids("theos", false, true), (QStringList{"lG2316"}));
    EXPECT_EQ(ids("theos", true, false), (QStringList{"nTheos.md"}));
    // Unlike the null index above, this one is still there but its queries fail. The failure must
    // stay within the notes, so that the lexicon row is still found.
    index->exec("DROP TABLE notes_fts; DROP TABLE notes;");  // a failing index
    EXPECT_EQ(ids("theos"), (QStringList{"lG2316"}));
}

TEST_F(QuickOpenTest, OpenNavigatesClampedAndOnlyInsideTheCanon) {
    // Built by hand with just a kind and a verse id, which is enough for open() to navigate.
    QuickOpenResult verse;
    verse.kind = QuickOpenResult::Kind::verse;
    verse.verseID = 43003016;
    QuickOpen::open(verse, *desk);
    EXPECT_EQ(desk->navigator().currentVerseID(), 43003016);
    // The move is recorded, so the user can step back to where they were.
    EXPECT_FALSE(desk->history().backStack().isEmpty());

    verse.verseID = 43090000;  // chapter past the book's end, verse 0: John 21:1
    QuickOpen::open(verse, *desk);
    EXPECT_EQ(reader->chapterNum(), 21);

    // Chapter 0 of John, a book 67 that is not in the canon, and 999, whose book part is 0. Unlike
    // a chapter that is too high, these are not clamped: the reader stays at John 21. The casts
    // give the list one element type.
    for (std::int64_t refused : {std::int64_t(43000005), std::int64_t(67001001), std::int64_t(999)}) {
        verse.verseID = refused;
        QuickOpen::open(verse, *desk);
        EXPECT_EQ(reader->bookNum(), 43);
        EXPECT_EQ(reader->chapterNum(), 21);
    }
}

TEST(QuickOpenRules, SelectionTrimAndHint) {
    // Selection stops at the ends and does not wrap: with three rows 2 is the last index, and with
    // no rows it stays 0 instead of becoming -1.
    EXPECT_EQ(QuickOpen::selectionAfterDown(2, 3), 2);
    EXPECT_EQ(QuickOpen::selectionAfterDown(0, 0), 0);
    EXPECT_EQ(QuickOpen::selectionAfterUp(0), 0);
    // Spaces and tabs go from both ends but a newline stays, and it also shields whatever lies
    // before it.
    EXPECT_EQ(QuickOpen::trimmed(" \tgrace\n "), "grace\n");
    // Counts what a reader sees as one character, although the string holds two code units.
    EXPECT_EQ(QuickOpen::graphemeCount("e\u0301"), 1);
    EXPECT_EQ(QuickOpen::emptyText("R"),
              "Try \u201CHab 2:4\u201D, a note title, \u201Cpistis\u201D, or ask a question.");
    // The blanks count here: one letter alone gets the hint, while the same letter padded with
    // blanks counts as a search that found nothing.
    EXPECT_EQ(QuickOpen::emptyText("  R  "), "No matches.");
}

}  // namespace
