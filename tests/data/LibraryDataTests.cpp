// The built library module through the library store.
#include "corpus/LibraryStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace corpus;

TEST(LibraryModuleData, TheTreasuryOfDavidWithItsSectionsInOrder) {
    const QString path = testsupport::resourcesDir() + "/library.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(path);
    const LibraryStore store(path);

    ASSERT_EQ(store.works().size(), 1);
    const LibraryWork& work = store.works()[0];
    EXPECT_EQ(work, (LibraryWork{"treasury-of-david", "The Treasury of David", "Charles H. Spurgeon",
                                 "1869–1885"}));

    const auto contents = store.contents(work.id);
    // 150 psalms, Psalm 119 as its introduction and 22 stanzas.
    ASSERT_EQ(contents.size(), 172);
    std::int64_t ord = 0;
    for (const LibrarySection& s : contents) {
        EXPECT_EQ(s.ord, ++ord);
        EXPECT_TRUE(s.text.isEmpty());
        EXPECT_TRUE(s.bookLabel.startsWith("Volume ")) << qPrintable(s.bookLabel);
    }
    EXPECT_EQ(contents.first().title, "Psalm 1");
    EXPECT_EQ(contents.last().title, "Psalm 150");
    EXPECT_EQ(contents.first().bookLabel, "Volume I");
    EXPECT_EQ(contents.last().bookLabel, "Volume VII");
    EXPECT_EQ(contents[22].title, "Psalm 23");
    EXPECT_EQ(contents[119].title, "Psalm 119:1–8 Aleph");
    EXPECT_EQ(contents[119].bookLabel, "Volume VI");

    const auto psalm23 = store.section(work.id, 23);
    ASSERT_TRUE(psalm23.has_value());
    EXPECT_EQ(psalm23->id, contents[22].id);
    EXPECT_TRUE(psalm23->text.startsWith("**Overview**"));
    EXPECT_TRUE(psalm23->text.contains("**Verse 1.**"));
    EXPECT_FALSE(store.section(work.id, 173).has_value());
}

TEST(LibraryModuleData, SearchFindsAPhrase) {
    const QString path = testsupport::resourcesDir() + "/library.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(path);
    const LibraryStore store(path);
    const auto hits = store.search("\"pearl of psalms\"", QString("treasury-of-david"), 30);
    QStringList titles;
    for (const LibrarySection& hit : hits) {
        titles << hit.title;
        EXPECT_TRUE(hit.text.contains("pearl of psalms", Qt::CaseInsensitive)) << qPrintable(hit.text);
        EXPECT_LE(hit.text.split(' ', Qt::SkipEmptyParts).size(), 20);
    }
    EXPECT_TRUE(titles.contains("Psalm 23")) << qPrintable(titles.join(", "));
    EXPECT_EQ(store.search("\"pearl of psalms\"", QString("another-work"), 30).size(), 0);
}
