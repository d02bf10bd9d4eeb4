/*
 * Checks a store of longer works that are split into ordered sections. The contents of a work list
 * its sections without text, and an entry's work and position, or its identifier, then fetch the
 * full section. Search returns the same section type, but with a short snippet in place of the
 * text. The suite tests share one store opened from the "library" fixture.
 */
#include "corpus/LibraryStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace corpus;

namespace {

struct LibraryStoreTest : testsupport::StoreSuite<LibraryStore> {
    static void SetUpTestSuite() { openFixture("library"); }
    static QList<std::int64_t> ids(const QList<LibrarySection>& sections) {
        return testsupport::mapped(sections, &LibrarySection::id);
    }
};

}  // namespace

TEST(LibraryStoreOpen, AMissingFileFails) {
    QTemporaryDir dir;
    EXPECT_THROW(LibraryStore(dir.path() + "/none.sqlite"), SQLiteError);
}

TEST_F(LibraryStoreTest, WorksComeInSortOrderWithNullsAsEmptyText) {
    EXPECT_EQ(store->works(),
              (QList<LibraryWork>{{"confessions", "Confessions", "Augustine", ""},
                                  {"pilgrim", "The Pilgrim's Progress", "John Bunyan", "1678"}}));
}

TEST_F(LibraryStoreTest, ContentsListSectionsWithoutTextAndSectionsCarryIt) {
    const auto contents = store->contents("pilgrim");
    EXPECT_EQ(ids(contents), (QList<std::int64_t>{11, 12, 13}));
    for (const LibrarySection& entry : contents) {
        EXPECT_TRUE(entry.text.isEmpty());
        const auto full = store->section("pilgrim", entry.ord);
        ASSERT_TRUE(full.has_value());
        // The text is copied from the result itself, so this compares the other fields with the
        // contents entry; the next check looks at the text.
        EXPECT_EQ(*full, (LibrarySection{entry.id, entry.work, entry.ord, entry.bookLabel, entry.title,
                                         full->text}));
        EXPECT_FALSE(full->text.isEmpty());
        EXPECT_EQ(store->sectionByID(entry.id), full);
    }
    EXPECT_EQ(contents.at(2).bookLabel, "Part II");
    EXPECT_TRUE(store->contents("nothing").isEmpty());
    // The work has three sections, so position 4 is past its end and gives no value.
    EXPECT_FALSE(store->section("pilgrim", 4).has_value());
    EXPECT_FALSE(store->sectionByID(99).has_value());
}

TEST_F(LibraryStoreTest, SearchWithinOneWorkOrAll) {
    // Without a work the search covers all of them. With a limit of 1, section 11 remains, so the
    // limit applies after ranking.
    const struct {
        const char* question;
        std::optional<QString> work;
        std::int64_t limit;
        QList<std::int64_t> expected;
    } cases[] = {
        {"dreamed", std::nullopt, 30, {11, 21}},  // the section with three matches ranks first
        {"dreamed", QString("pilgrim"), 30, {11}}, {"dreamed", QString("confessions"), 30, {21}},
        {"dreamed", std::nullopt, 1, {11}},        {"slough", QString("confessions"), 30, {}},
        {"the and of", std::nullopt, 30, {}},  // stop words only: no search at all
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ids(store->search(c.question, c.work, c.limit)), c.expected) << c.question;
    }
}

TEST_F(LibraryStoreTest, HitsCarryAShortUnmarkedSnippet) {
    const auto hits = store->search("burden", QString("pilgrim"), 30);
    ASSERT_EQ(hits.size(), 1);
    const LibrarySection& hit = hits.first();
    EXPECT_EQ(hit.title, "The Burden");
    EXPECT_EQ(hit.bookLabel, "Part I");
    EXPECT_TRUE(hit.text.contains("burden"));
    // The ellipsis shows that the snippet is cut from a longer text.
    EXPECT_TRUE(hit.text.contains(u'…'));
    EXPECT_FALSE(hit.text.contains("<b>"));
    // Splitting at anything but letters keeps the ellipsis and punctuation out of the count. An
    // apostrophe would split a word in two, so the count can be too high but not too low for
    // English text.
    const auto words = hit.text.split(QRegularExpression("[^A-Za-z]+"), Qt::SkipEmptyParts);
    EXPECT_LE(words.size(), 20);
}
