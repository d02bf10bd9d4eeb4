#include "VaultKit/ScriptureAutolink.h"
#include "VaultTestSupport.h"
#include "corpus/Canon.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace VaultKit;

namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }

// One text and the whole text it must become. Equal fields mean the linker has to leave the input
// exactly as it was.
struct LinkCase {
    const char* input;  // UTF-8
    const char* expected;
};

// Romans 45, 1 Corinthians 46, John 43, Jude 65 (one chapter), Psalms 19 (150 chapters).
const LinkCase linkCases[] = {
    {"Rom 8:28", "[Rom 8:28](verse://45008028)"},
    {"Rom 8:28-30", "[Rom 8:28-30](verse://45008028)"},
    {"Rom 8:28 — 30", "[Rom 8:28 — 30](verse://45008028)"},
    {"Rom 8:38–9:1 again", "[Rom 8:38–9:1](verse://45008038) again"},
    {"see Rom 8:28, 30, 9:1.",
     "see [Rom 8:28](verse://45008028), [30](verse://45008030), [9:1](verse://45009001)."},
    // A bare item belongs to the head's chapter, whatever chapter an earlier item named.
    {"Rom 8:28, 9:1, 5", "[Rom 8:28](verse://45008028), [9:1](verse://45009001), [5](verse://45008005)"},
    {"Rom 8:28, 1 Cor 2:9", "[Rom 8:28](verse://45008028), [1 Cor 2:9](verse://46002009)"},
    {"Rom 8:28-30, 32", "[Rom 8:28-30](verse://45008028), [32](verse://45008032)"},
    {"Jude 1:3, 2:1", "[Jude 1:3](verse://65001003), 2:1"},
    {"Rom 16:27, 17:1, 0", "[Rom 16:27](verse://45016027), 17:1, 0"},
    {"John3:16", "[John3:16](verse://43003016)"},
    {"see Rom. 8:28", "see [Rom. 8:28](verse://45008028)"},
    {"Song of Solomon 2:1", "[Song of Solomon 2:1](verse://22002001)"},
    {"Ps 150:6", "[Ps 150:6](verse://19150006)"},
    // The terse forms of the installed works and their lists.
    {"Ge 1:1, 3; 2:4, 6",
     "[Ge 1:1](verse://1001001), [3](verse://1001003); [2:4](verse://1002004), [6](verse://1002006)"},
    {"Rom 8:28, 30-32.", "[Rom 8:28](verse://45008028), [30-32](verse://45008030)."},
    {"1Jo 3:16; Ro5:8", "[1Jo 3:16](verse://62003016); [Ro5:8](verse://45005008)"},
    {"Ju 12; Jude 3", "[Ju 12](verse://65001012); [Jude 3](verse://65001003)"},
    {"Jud 5:3 and Ju 5:4", "[Jud 5:3](verse://7005003) and [Ju 5:4](verse://7005004)"},
    {"Ps 23.1", "[Ps 23.1](verse://19023001)"},
    {"I Am 3:14", "I [Am 3:14](verse://30003014)"},
    {"Azariah 2Ch 31:10", "Azariah [2Ch 31:10](verse://14031010)"},
    {"1 K 8:2; 2 S 7:1; K 2:1", "[1 K 8:2](verse://11008002); [2 S 7:1](verse://10007001); K 2:1"},
    {"Rom 8:28; 1 Cor 2:9", "[Rom 8:28](verse://45008028); [1 Cor 2:9](verse://46002009)"},
    {"𝔸 Rom 8:28 and Rom 1:17", "𝔸 [Rom 8:28](verse://45008028) and [Rom 1:17](verse://45001017)"},
    {"In the Gospel of John 3:16, 18",
     "In the Gospel of [John 3:16](verse://43003016), [18](verse://43003018)"},
    {"Study of John 10:14.", "Study of [John 10:14](verse://43010014)."},
    // Chapters the book lacks, verse or chapter 0, unknown books: left as text.
    {"Jude 2:1", "Jude 2:1"},
    {"Ps 151:1", "Ps 151:1"},
    {"Rom 8:0", "Rom 8:0"},
    {"Rom 0:1", "Rom 0:1"},
    {"Jasher 3:4", "Jasher 3:4"},
    {"rom 8:28", "rom 8:28"},
    {"Rom 8", "Rom 8"},
    {"x-Rom. 8:28", "x-Rom. 8:28"},
    {"éRom 8:28", "éRom 8:28"},
    {"Rom ٨:٢٨", "Rom ٨:٢٨"},
    // Existing links and code are left alone; text around them is still linked.
    {"[Rom 8:28](https://example.org/r)", "[Rom 8:28](https://example.org/r)"},
    {"[see Rom 8:28 here](note.md) and Rom 8:29",
     "[see Rom 8:28 here](note.md) and [Rom 8:29](verse://45008029)"},
    {"`Rom 8:28` and Rom 8:29", "`Rom 8:28` and [Rom 8:29](verse://45008029)"},
    {"``a ` Rom 8:28``", "``a ` Rom 8:28``"},
    {"```\nRom 8:28\n```", "```\nRom 8:28\n```"},
    {"`unclosed Rom 8:28", "`unclosed [Rom 8:28](verse://45008028)"},
    {"no citations at all", "no citations at all"},
    {"", ""},
};

TEST(ScriptureAutolink, LinksAcceptableCitations) {
    const ScriptureAutolink linker(vaulttest::bookTable());
    for (const LinkCase& c : linkCases) EXPECT_EQ(linker.linkText(u8(c.input)), u8(c.expected)) << c.input;
}

TEST(ScriptureAutolink, SharedLinkerUsesTheShippedTable) {
    vaulttest::bookTable();  // points the resource folder at the build's books.json
    EXPECT_EQ(ScriptureAutolink::link(u8("cf. Rom 8:28, 30")),
              u8("cf. [Rom 8:28](verse://45008028), [30](verse://45008030)"));
}

// Knowing a book's name is not enough: it must also have chapters in the canon. Neither Jasher 3:4
// nor the bare 5 after it may be linked, while Rom 1:1 in the same text is.
TEST(ScriptureAutolink, BookOutsideTheCanonIsNotLinked) {
    QList<BookInfo> books;
    // Numbers start at 1 and indexes at 0, so books[44] below is book 45, Romans.
    for (int n = 1; n <= 66; ++n) books.append({n, QStringLiteral("Book %1").arg(n), {}});
    books[44].aliases = {u8("rom")};
    books.append({67, u8("Jasher"), {u8("jasher")}});
    const ScriptureAutolink linker(BookTable::fromBooks(books));
    EXPECT_EQ(linker.linkText(u8("Jasher 3:4, 5 and Rom 1:1")),
              u8("Jasher 3:4, 5 and [Rom 1:1](verse://45001001)"));
    // Numbers on either side of 1 to 66 give 0 chapters instead of failing.
    EXPECT_EQ(corpus::Canon::shared().chapterCount(0), 0);
    EXPECT_EQ(corpus::Canon::shared().chapterCount(67), 0);
    EXPECT_EQ(corpus::Canon::shared().chapterCount(19), 150);
    std::int64_t total = 0;
    // One wrong count moves the sum off 1189; errors that cancel out would not show.
    for (int n = 1; n <= 66; ++n) total += corpus::Canon::shared().chapterCount(n);
    EXPECT_EQ(total, 1189);
}

TEST(ScriptureAutolink, RepeatedTextComesFromTheCache) {
    const ScriptureAutolink linker(vaulttest::bookTable());
    const QString text = u8("Rom 8:28");
    const QString first = linker.linkText(text);
    const QString second = linker.linkText(QString(text));  // an equal text, not the same object
    EXPECT_EQ(second, u8("[Rom 8:28](verse://45008028)"));
    // Copies of a QString share one buffer and constData() does not detach, so equal pointers mean
    // the stored string was handed out, not a fresh one with the same characters.
    EXPECT_EQ(second.constData(), first.constData()) << "the second call must return the cached result";
    // An entry costs the length of its input plus that of its result: 8 + 28 = 36 here.
    EXPECT_EQ(linker.cacheCost(), text.size() + first.size());
}

TEST(ScriptureAutolink, CacheStaysWithinItsBound) {
    const ScriptureAutolink linker(vaulttest::bookTable(), 200);
    // An entry costs 34 for a one-digit verse and 36 for a two-digit one, about 1,400 for all 40,
    // so a bound of 200 holds five and the cache has to evict.
    for (int verse = 1; verse <= 40; ++verse) {
        const QString text = QStringLiteral("Rom 1:%1").arg(verse);
        // The verse is padded to two digits because the literal already holds the first of its
        // three: verse 7 makes 45001007.
        EXPECT_EQ(linker.linkText(text),
                  QStringLiteral("[%1](verse://450010%2)").arg(text).arg(verse, 2, 10, QChar(u'0')));
        EXPECT_LE(linker.cacheCost(), 200);
    }
    // Without this, a cache that kept nothing would pass the bound check above.
    EXPECT_GT(linker.cacheCost(), 0);
    // A text larger than the whole cache is still linked, just not kept.
    const QString large = QString(300, u'x') + u8(" Rom 8:28");
    // Input and result have 309 and 329 characters, 638 together against a bound of 200.
    EXPECT_TRUE(linker.linkText(large).endsWith(u8("[Rom 8:28](verse://45008028)")));
    EXPECT_LE(linker.cacheCost(), 200);
}

TEST(ScriptureAutolink, ConcurrentCallersAgree) {
    // The sixteen distinct texts cost about 1,100 together, so all of them fit and threads can
    // meet entries that another thread stored.
    const ScriptureAutolink linker(vaulttest::bookTable(), 2'000);
    std::vector<std::thread> threads;
    // Each thread counts mismatches in its own slot, so no lock is needed and the assertion runs
    // on the main thread after the joins.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                // Chapters stay within 1 to 16, the last that Romans has. Adding t staggers the
                // threads: in round 0 they ask for chapters 1, 2, 3 and 4.
                const int chapter = 1 + (round + t) % 16;
                const QString text = QStringLiteral("see Rom %1:2, 3").arg(chapter);
                const int id = 45'000'000 + chapter * 1'000;
                const QString expected = QStringLiteral("see [Rom %1:2](verse://%2), [3](verse://%3)")
                                             .arg(chapter)
                                             .arg(id + 2)
                                             .arg(id + 3);
                if (linker.linkText(text) != expected) ++wrong[t];
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(ScriptureAutolink, VerseURLsRoundTripFromTheRawText) {
    EXPECT_EQ(ScriptureAutolink::verseURL(45008028), u8("verse://45008028"));
    // nullopt marks an address that must give no verse: another scheme, missing slashes, no
    // digits, a trailing letter, or a number too large for 64 bits, which is refused and not
    // wrapped. One slash after the number is accepted.
    const struct {
        const char* url;
        std::optional<std::int64_t> id;
    } cases[] = {
        {"verse://45008028", 45008028},  // QUrl would read this host as 2.174.169.57
        {"verse://1001001/", 1001001},       {"verse://abc", std::nullopt},
        {"verse://", std::nullopt},          {"verse:45008028", std::nullopt},
        {"https://45008028", std::nullopt},  {"verse://99999999999999999999", std::nullopt},
        {"verse://45008028x", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ScriptureAutolink::verseID(u8(c.url)), c.id) << c.url;
}

}  // namespace
