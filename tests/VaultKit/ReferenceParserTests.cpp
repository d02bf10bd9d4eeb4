/*
 * Checks how ReferenceParser turns text into verse numbers and how BookTable supplies the book
 * names it relies on. Most of the grammar is held in one table: each row names a reading, the read
 * helper runs the matching parser method and flattens the result to a string, and that string is
 * compared with the row's. The later tests cover what a string can't show, such as kinds and
 * ranges passed through, odd or broken book tables, a stop flag and citation lists. Most parsers
 * here use the shared table from the test support; tests of unusual tables build their own.
 */
#include "VaultKit/ReferenceParser.h"
#include "VaultTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace VaultKit;

namespace {

// Picks the parser method a table row is run through. Failure messages print the value as a
// number, from 0 for whole to 3 for front, so reordering the names changes what those messages
// mean.
enum class Reading { whole, prose, wiki, front };

// "start-end" of a reference, with "@location+length" when a range was recorded.
QString render(const VerseRef& ref) {
    // Verse numbers pack book, chapter and verse as book * 1,000,000 + chapter * 1,000 + verse, so
    // John 3:16 is 43003016. A whole chapter runs from verse 1 to 999: "Gen 1" gives
    // 1001001-1001999.
    QString text = QString::number(ref.start) + u'-' + QString::number(ref.end);
    // A default range stands for "none recorded". Front matter rows expect no "@" part, so a
    // parser that began to record ranges there would fail them.
    if (ref.range != TextRange{})
        text += QStringLiteral("@%1+%2").arg(ref.range.location).arg(ref.range.length);
    return text;
}

// Flattens whatever one reading finds into a single string, items joined by "; " in the order the
// parser returns them. Number, order and content are thus all compared at once, and an empty
// string means that nothing was found, which is how the table writes a refusal. Properties the
// string leaves out, such as the kind, are checked on the way.
QString read(const ReferenceParser& parser, Reading reading, const QString& input) {
    QStringList parts;
    switch (reading) {
        case Reading::whole:
            if (const auto ref = parser.parse(input, RefKind::wikilink, {}); ref) {
                EXPECT_EQ(ref->kind, RefKind::wikilink);
                // The book is stored beside the packed number and must agree with its leading
                // digits: 45008028 / 1,000,000 is 45.
                EXPECT_EQ(ref->book, int(ref->start / 1'000'000));
                parts.append(render(*ref));
            }
            break;
        case Reading::prose:
            for (const VerseRef& ref : parser.proseRefs(input)) {
                EXPECT_EQ(ref.kind, RefKind::prose);
                // Reads the reported slice again as a whole string, with the same kind and range,
                // and expects an equal reference. A range one character too long or too short
                // would usually still look plausible in the table; here the slice has to parse to
                // the same verses by itself.
                EXPECT_EQ(
                    parser.parse(input.mid(ref.range.location, ref.range.length), RefKind::prose, ref.range),
                    ref)
                    << "a prose range must cover exactly the reference it reports";
                parts.append(render(ref));
            }
            break;
        case Reading::wiki:
            for (const WikiLink& link : parser.wikiLinks(input)) {
                // Links have their own form, target@location+length, because a link counts even
                // when it names no verse. The range covers the brackets too: "[[x]]" has length 5.
                QString text =
                    link.target + QStringLiteral("@%1+%2").arg(link.range.location).arg(link.range.length);
                // The "=start-end" part appears just for targets that read as a reference, so "My
                // note@0+19" also states that no verse was found.
                if (link.verseRef) {
                    EXPECT_EQ(link.verseRef->kind, RefKind::wikilink);
                    // The verse takes over the range of the whole link, brackets and alias
                    // included, not that of the target inside it.
                    EXPECT_EQ(link.verseRef->range, link.range);
                    text += u'=' + QString::number(link.verseRef->start) + u'-' +
                            QString::number(link.verseRef->end);
                }
                parts.append(text);
            }
            break;
        case Reading::front:
            // Items that don't read as a reference are left out of the list without ending it: of
            // "Gen 1:1, Nope 2:2, Gen 1:1a" the first remains.
            for (const VerseRef& ref : parser.frontmatterRefs(input)) {
                EXPECT_EQ(ref.kind, RefKind::frontmatter);
                parts.append(render(ref));
            }
            break;
    }
    return parts.join(u"; ");
}

// One row of the grammar. The form of the expected string depends on the reading: "start-end" for
// whole and front, the same with "@location+length" for prose, and the target first for wiki.
// Locations and lengths count UTF-16 units of the decoded input, not bytes of the literal, so the
// emoji in "😀Read Rom 8:28" moves the reference from 5 to 7.
struct GrammarCase {
    Reading reading;
    const char* input;  // UTF-8
    const char* expected;
};

// Genesis 1, 2 Kings 12, Song of Solomon 22, John 43, Romans 45, 1 Corinthians 46.
const GrammarCase grammarCases[] = {
    // Whole-string reading: chapters, verses, ranges and their refusals.
    {Reading::whole, "Gen 1", "1001001-1001999"},
    {Reading::whole, "Gen 1-2", "1001001-1002999"},
    {Reading::whole, "Gen 1-2:5", "1001001-1002999"},
    {Reading::whole, "Gen 1:3-5", "1001003-1001005"},
    {Reading::whole, "Gen 1:30–2:3", "1001030-1002003"},
    {Reading::whole, "Gen 1:30 — 2:3", "1001030-1002003"},
    {Reading::whole, "Gen 1:2-3:4", "1001002-1003004"},
    {Reading::whole, "Gen 0", ""},
    {Reading::whole, "Gen 2-1", ""},
    {Reading::whole, "Gen 1:5-3", ""},
    {Reading::whole, "Gen 1:0", "1001000-1001000"},
    {Reading::whole, "Gen1:1", "1001001-1001001"},
    {Reading::whole, "  Gen. 1:1  ", "1001001-1001001"},
    {Reading::whole, "Gen 1:1a", ""},
    {Reading::whole, "Gen 1000", ""},
    {Reading::whole, "Rom 1:17", "45001017-45001017"},
    {Reading::whole, "1 Cor 13:4-7", "46013004-46013007"},
    {Reading::whole, "1Cor 13", "46013001-46013999"},
    {Reading::whole, "1 Cor. 13", "46013001-46013999"},
    {Reading::whole, "I Cor 13", "46013001-46013999"},
    {Reading::whole, "II Kings 2:11", "12002011-12002011"},
    {Reading::whole, "Song of Solomon 2:1", "22002001-22002001"},
    {Reading::whole, "Xyzzy 1:1", ""},
    {Reading::whole, "Gen\u00a01:1\u2003", "1001001-1001001"},  // Unicode blanks count as blanks
    {Reading::whole, "Gen \u0661:\u0661", ""},                  // other scripts' digits are no numbers
    {Reading::whole, "", ""},
    // Spaced, unspaced and terse forms as readers and the installed works write them.
    {Reading::whole, "John 3 16", "43003016-43003016"},
    {Reading::whole, "jn 3 16", "43003016-43003016"},
    {Reading::whole, "jn3:16", "43003016-43003016"},
    {Reading::whole, "1cor13:4", "46013004-46013004"},
    {Reading::whole, "1 cor 13 4-7", "46013004-46013007"},
    {Reading::whole, "Ps23", "19023001-19023999"},
    {Reading::whole, "ps 119 105", "19119105-19119105"},
    {Reading::whole, "Gen 1.3", "1001003-1001003"},
    {Reading::whole, "1Jo 3:16", "62003016-62003016"},
    {Reading::whole, "Lu 2:1", "42002001-42002001"},
    {Reading::whole, "Phl 2:5", "50002005-50002005"},
    {Reading::whole, "2 K 2:11", "12002011-12002011"},
    {Reading::whole, "John 3 16 17", ""},
    // A one-chapter book is cited by verse; its short form with a chapter is Judges.
    {Reading::whole, "Jude 12", "65001012-65001012"},
    {Reading::whole, "Jude 3-5", "65001003-65001005"},
    {Reading::whole, "Jude 1", "65001001-65001999"},
    {Reading::whole, "Ju 12", "65001012-65001012"},
    {Reading::whole, "Jud 5:3", "7005003-7005003"},
    {Reading::whole, "Jud 1:5", "7001005-7001005"},
    {Reading::whole, "Ju 5:4", "7005004-7005004"},
    {Reading::whole, "Jude 1:5", "65001005-65001005"},
    {Reading::whole, "Phm 10", "57001010-57001010"},
    // Prose: capitalised, verse required, UTF-16 ranges.
    {Reading::prose, "see Rom 8:28.", "45008028-45008028@4+8"},
    {Reading::prose, "Read Rom 8:28", "45008028-45008028@5+8"},
    {Reading::prose, "😀Read Rom 8:28", "45008028-45008028@7+8"},  // an emoji is two UTF-16 units
    {Reading::prose, "rom 8:28 and ROM 8:28 and Rom 8", ""},
    {Reading::prose, "[[Rom 8:28]]", ""},
    {Reading::prose, "1 Cor 13:4-7 and John 3:16", "46013004-46013007@0+12; 43003016-43003016@17+9"},
    {Reading::prose, "Gen 1:30–2:3", "1001030-1002003@0+12"},
    {Reading::prose, "Gen 1:30 — 2:3", "1001030-1002003@0+14"},
    {Reading::prose, "Gen 1:0 then Gen 2:5-3", "1001000-1001000@0+7"},
    {Reading::prose, "as Song of Solomon 2:1 says", "22002001-22002001@3+19"},
    {Reading::prose, "II Kings 2:11", "12002011-12002011@0+13"},
    {Reading::prose, "Gen1:1 and Gen 1:1a", "1001001-1001001@0+6; 1001001-1001001@11+7"},  // "a" is prose
    {Reading::prose, "see Ro5:8.", "45005008-45005008@4+5"},
    {Reading::prose, "1Jo 4:8; Ge 1:1", "62004008-62004008@0+7; 1001001-1001001@9+6"},
    {Reading::prose, "Jude 12 and Ju 3", "65001012-65001012@0+7; 65001003-65001003@12+4"},
    {Reading::prose, "Jud 5:3, Judg 1:1", "7005003-7005003@0+7; 7001001-7001001@9+8"},
    {Reading::prose, "Ps 23.1 and Ps 23. 1", "19023001-19023001@0+7"},
    {Reading::prose, "John 3 16 and Rom 8", ""},             // a blank joins no verse in prose
    {Reading::prose, "I Am 3:14", "30003014-30003014@2+7"},  // a pronoun is no prefix
    {Reading::prose, "x-Rom 8:28 and a/Rom 8:28", ""},
    {Reading::prose, "ψ 23:1, Ca 2:1", "19023001-19023001@0+6; 22002001-22002001@8+6"},
    // A capitalised phrase before the book ("Gospel of John") names no book: the book in it is read.
    {Reading::prose, "In the Gospel of John 3:16", "43003016-43003016@17+9"},
    {Reading::prose, "Study of John 10:14.", "43010014-43010014@9+10"},
    {Reading::prose, "Words of Rom 5:8", "45005008-45005008@9+7"},
    {Reading::prose, "The words of Matt 5:9", "40005009-40005009@13+8"},
    {Reading::prose, "The Words of Matt 5:9-11", "40005009-40005011@13+11"},
    {Reading::prose, "Study of 1 John 4:8", "62004008-62004008@9+10"},
    {Reading::prose, "Epistle of Jude 12", "65001012-65001012@11+7"},
    {Reading::prose, "Gospel of John 3:16, Letter of Rom 5:8; Book of Gen 1:1",
     "43003016-43003016@10+9; 45005008-45005008@31+7; 1001001-1001001@48+7"},
    {Reading::prose, "notes:\nStudy of John 10:14\nWords of Rom 5:8",
     "43010014-43010014@16+10; 45005008-45005008@36+7"},
    {Reading::prose, "Study of Ghosts 1:1 and Study of Ghosts 2:2", ""},
    // A phrase that is a book stays whole, read or not.
    {Reading::prose, "Song of Solomon 2:1 and Song of Solomon 5:3-1", "22002001-22002001@0+19"},
    // Wikilinks: targets, heading and alias parts, references.
    {Reading::wiki, "[[John 3:16|the verse]]", "John 3:16@0+23=43003016-43003016"},
    {Reading::wiki, "[[My note#Heading]]", "My note@0+19"},
    {Reading::wiki, "a [[ Gen 1 ]] b", "Gen 1@2+11=1001001-1001999"},
    {Reading::wiki, "😀[[Rom 8:28]] [[x]]", "Rom 8:28@2+12=45008028-45008028; x@15+5"},
    {Reading::wiki, "[[]] [[a\nb]] [[open", ""},
    // Front matter: inline list, block list, repeated keys, and where it is not front matter.
    {Reading::front, "---\nrefs: [Gen 1:1, \"John 3:16\"]\n---\nbody", "1001001-1001001; 43003016-43003016"},
    {Reading::front, "---\nrefs:\n  - Gen 1:1\n  - [[John 3:16]]\n---\n",
     "1001001-1001001; 43003016-43003016"},
    {Reading::front, "---\nrefs: Gen 1:1\nrefs: 'John 3:16'\n---\n", "1001001-1001001; 43003016-43003016"},
    {Reading::front, "---\nrefs: [Gen 1:1, Nope 2:2, Gen 1:1a]\n---\n", "1001001-1001001"},
    {Reading::front, "---\nrefs:\n- Gen 1:1\n\n- John 3:16\n---\n", "1001001-1001001"},
    {Reading::front, "---\nrefs: Gen 1:1", ""},
    {Reading::front, "----\nrefs: Gen 1:1\n---\n", "1001001-1001001"},
    {Reading::front, "\n---\nrefs: Gen 1:1\n---\n", ""},
    {Reading::front, "---\ntitle: x\n---\nrefs: Gen 1:1\n", ""},
    {Reading::front, "---\nrefs: Gen 1:1\nno closing line", "1001001-1001001"},
};

}  // namespace

// One parser serves every row in turn, so a row's result must not depend on the rows before it. A
// failure prints the input as well, since rows have no names.
TEST(ReferenceParser, AcceptanceTable) {
    const ReferenceParser parser(vaulttest::bookTable());
    for (const GrammarCase& c : grammarCases) {
        const QString input = QString::fromUtf8(c.input);
        EXPECT_EQ(read(parser, c.reading, input), QString::fromUtf8(c.expected))
            << "reading " << int(c.reading) << " of \"" << c.input << '"';
    }
}

TEST(ReferenceParser, WholeStringKeepsCallersKindAndRange) {
    const ReferenceParser parser(vaulttest::bookTable());
    // The range {7, 9} deliberately doesn't fit the input, which starts at 0. It must come back
    // untouched, as must the kind: the parser stores what the caller says about where the text was
    // found and doesn't work it out again.
    const auto ref = parser.parse("John 3:16", RefKind::prose, {7, 9});
    // Ends the test when nothing was read, since the next line dereferences the result.
    ASSERT_TRUE(ref);
    EXPECT_EQ(*ref, (VerseRef{43, 43003016, 43003016, RefKind::prose, {7, 9}}));
}

TEST(ReferenceParser, BookLookupNormalises) {
    const ReferenceParser parser(vaulttest::bookTable());
    // Book 0 stands for "not found", which works because the shipped table numbers its books from
    // 1. Case, a final dot, a missing blank and a Roman numeral prefix must not matter: "1cor.",
    // "1 COR" and "I Cor" all lead to 46.
    const struct {
        const char* name;
        int book;
    } cases[] = {{"1 Cor", 46},    {"1cor.", 46},      {"1 COR", 46}, {"I Cor", 46}, {"Song of Solomon", 22},
                 {"II Kings", 12}, {"Revelation", 66}, {"gen", 1},    {"Ps", 19},    {"Nope", 0},
                 {"", 0}};
    for (const auto& c : cases) {
        const auto book = parser.lookupBook(c.name);
        EXPECT_EQ(book ? book->num : 0, c.book) << c.name;
    }
}

TEST(ReferenceParser, AliasToMissingBookGivesNothing) {
    // A hand-edited table: "ghost" names book 70 and "zero" book 0, neither of which has a position.
    const BookTable table =
        BookTable::fromBooks({{1, "Genesis", {"gen"}}, {70, "Ghost", {"ghost"}}, {0, "Zero", {"zero"}}});
    const ReferenceParser parser(table);
    // Both aliases are in the table, yet the lookup must refuse them, and every way of reading
    // that goes through it must then find nothing.
    EXPECT_FALSE(parser.lookupBook("Ghost"));
    EXPECT_FALSE(parser.lookupBook("zero"));
    EXPECT_FALSE(parser.parse("Ghost 1:1", RefKind::wikilink, {}));
    EXPECT_TRUE(parser.proseRefs("Ghost 1:1 and Zero 2:2").isEmpty());
    // The link itself is still reported, because a link to a note needs no book. Just its verse is
    // missing, which the next line checks; the size is asserted first so that first() has an
    // element to return.
    ASSERT_EQ(parser.wikiLinks("[[Ghost 1:1]]").size(), 1);
    EXPECT_FALSE(parser.wikiLinks("[[Ghost 1:1]]").first().verseRef);
    // The counter-check: Genesis from the same table still reads, so the refusals above come from
    // the bad entries and not from a table that failed as a whole.
    EXPECT_EQ(parser.parse("Gen 1:1", RefKind::wikilink, {})->start, 1001001);
}

TEST(BookTable, ShippedFileNamesEveryBookOnce) {
    const BookTable& table = vaulttest::bookTable();
    ASSERT_EQ(table.books.size(), 66);
    // Rebuilds the alias map independently from the list of books, to be compared with the table's
    // own map at the end.
    QHash<QString, int> owner;
    for (qsizetype i = 0; i < table.books.size(); ++i) {
        const BookInfo& book = table.books.at(i);
        // Numbers follow positions without gaps: the book at index 0 is 1, the one at index 65 is
        // 66.
        EXPECT_EQ(book.num, i + 1);
        // The name is not a key by itself, so a book can be found by its full name just when the
        // normalised name is listed among its aliases.
        EXPECT_TRUE(book.aliases.contains(BookTable::normalise(book.name))) << qPrintable(book.name);
        for (const QString& alias : book.aliases) {
            // Aliases are stored in the form that normalise produces and must not change when
            // normalised again. One that did could not be matched by a lookup that normalises what
            // the reader typed.
            EXPECT_EQ(alias, BookTable::normalise(alias)) << "alias not normalised: " << qPrintable(alias);
            // A shared alias raises no error when a table is built; the later book takes it. The
            // shipped file therefore has to be checked for duplicates here.
            EXPECT_FALSE(owner.contains(alias)) << "alias shared: " << qPrintable(alias);
            owner.insert(alias, book.num);
        }
    }
    // Equality works both ways: no alias is missing from the map and the map holds none that the
    // books don't list.
    EXPECT_EQ(table.byAlias, owner);
    EXPECT_EQ(table.books.first().name, "Genesis");
    EXPECT_EQ(table.books.last().name, "Revelation");
}

TEST(BookTable, LaterBookWinsSharedAlias) {
    // Both books claim "x" and the second gets it, while "a" is an alias of the first alone.
    // Capital "A" is its name.
    const BookTable table = BookTable::fromBooks({{1, "A", {"x", "a"}}, {2, "B", {"x"}}});
    EXPECT_EQ(table.byAlias.value("x"), 2);
    EXPECT_FALSE(table.byAlias.contains("A"));  // the name itself is no key
}

TEST(BookTable, BrokenFilesAreRefused) {
    // Each entry goes wrong at a different depth: no JSON, an array at the top, no "books" key,
    // "books" as an object, a fractional number, no aliases, an alias that is no string, and a
    // book that is no object.
    const char* broken[] = {
        "",
        "[]",
        R"({"other": []})",
        R"({"books": {}})",
        R"({"books": [{"num": 1.5, "name": "Genesis", "aliases": []}]})",
        R"({"books": [{"num": 1, "name": "Genesis"}]})",
        R"({"books": [{"num": 1, "name": "Genesis", "aliases": [3]}]})",
        R"({"books": [7]})",
    };
    for (const char* json : broken) {
        // Uses try and catch instead of EXPECT_THROW because the message is compared too: each of
        // these faults must give the same text. An exception of another type isn't caught here and
        // fails the test.
        try {
            BookTable::decode(json);
            // Reached just when decode returned normally, which means that the broken input was
            // accepted.
            ADD_FAILURE() << "accepted " << json;
        } catch (const BookTableError& e) {
            EXPECT_STREQ(e.what(), "books.json malformed — regenerate with scripts/build_book_aliases.py");
        }
    }
    // A file that can't be opened is reported with the same exception type as a malformed one, so
    // a caller needs one handler for both.
    EXPECT_THROW(BookTable::loadFile("/nonexistent/books.json"), BookTableError);
}

TEST(RefKind, TextRoundTrips) {
    for (RefKind kind : {RefKind::wikilink, RefKind::frontmatter, RefKind::prose})
        EXPECT_EQ(refKindFromText(refKindText(kind)), kind);
    // Fixes one actual spelling. The round trip alone would still pass if both functions changed
    // together.
    EXPECT_EQ(refKindText(RefKind::frontmatter), "frontmatter");
    // Matching is case-sensitive, and unknown text gives an empty result instead of a default
    // kind.
    EXPECT_FALSE(refKindFromText("Prose"));
}

// A pass asked to stop inside a large note ends its search there (the quit waits for no note).
TEST(ReferenceParser, AStopEndsTheProseSearch) {
    const BookTable table = BookTable::fromBooks({{1, "Genesis", {"gen"}}});
    const ReferenceParser parser(table);
    // 200 lines with one citation each, so a complete search finds exactly 200.
    const QString text = QString("In the beginning, Gen 1:1.\n").repeated(200);
    std::atomic<bool> stop = false;
    // With the flag present but not set, the search must run to its end. This shows that the empty
    // result below is due to the flag's value and not to passing one.
    EXPECT_EQ(parser.proseRefs(text, -1, &stop).size(), 200);
    // Parser and text stay the same and the flag alone changes. It is set before the call, so the
    // search has to notice it before it reports its first citation.
    stop = true;
    EXPECT_TRUE(parser.proseRefs(text, -1, &stop).isEmpty());
}

TEST(ReferenceParser, ProseCitationsReadTheListAfterEachCitation) {
    const ReferenceParser parser(vaulttest::bookTable());
    // The text holds a list that stays in its chapter ("32" after 8:28-30 is 8:32), an item that
    // changes chapter ("9:1"), a citation in code, a chapter that Jude lacks, and a one-chapter
    // book whose bare numbers are verses ("Jude 3, 5").
    const QString text =
        QString::fromUtf8("see Rom 8:28-30, 32; 9:1 and `Rom 1:1`, Jude 2:1, 3 and Jude 3, 5");
    // The span to skip, both backticks included: they stand at 29 and 37, which gives location 29
    // and length 37 + 1 - 29 = 9.
    const TextRange code{text.indexOf(u'`'), text.lastIndexOf(u'`') + 1 - text.indexOf(u'`')};
    QStringList read;
    // Puts the slice of text in front of each rendered reference, so that a wrong range shows up
    // as the wrong words and not just as wrong numbers.
    for (const VerseRef& ref : parser.proseCitations(text, {code}))
        read.append(text.mid(ref.range.location, ref.range.length) + u'=' + render(ref));
    // The head keeps its own range; each list item names the verse it begins with. The citation in
    // code is skipped, and a chapter the book lacks ends the citation and its list ("Jude 2:1, 3").
    EXPECT_EQ(read, QStringList({"Rom 8:28-30=45008028-45008030@4+11", "32=45008032-45008032@17+2",
                                 "9:1=45009001-45009001@21+3", "Jude 3=65001003-65001003@56+6",
                                 "5=65001005-65001005@64+1"}));
    // The heads are the notes' own prose references: one grammar reads both.
    const QList<VerseRef> notes = parser.proseRefs(text);
    // Guards the call of first() below. No exact number is asked for, as this reading gets no code
    // span and returns no list items.
    ASSERT_GE(notes.size(), 1);
    EXPECT_EQ(notes.first(), parser.proseCitations(text, {code}).first());
}
