// The built library module through the library store.
#include "corpus/LibraryStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace corpus;

TEST(LibraryModuleData, TheTreasuryOfDavidWithItsSectionsInOrder) {
    const QString path = testsupport::resourcesDir() + "/library.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(path);
    const LibraryStore store(path);

    // Fatal, since the first work is read by index next.
    ASSERT_EQ(store.works().size(), 1);
    const LibraryWork& work = store.works()[0];
    EXPECT_EQ(work, (LibraryWork{"treasury-of-david", "The Treasury of David", "Charles H. Spurgeon",
                                 "1869–1885"}));

    // Each psalm opens under its own name with its overview and exposition; its explanatory notes
    // (in runs of verses when long) and its hints follow. Psalm 119 follows its introduction with
    // its 22 stanzas, each in runs of verses.
    const auto contents = store.contents(work.id);
    // The floor is 150 psalms plus the 22 stanzas of Psalm 119, before any notes or hints.
    ASSERT_GT(contents.size(), 172);
    QList<qsizetype> openings;
    QStringList stanzas;
    for (qsizetype i = 0; i < contents.size(); ++i) {
        const LibrarySection& s = contents[i];
        EXPECT_EQ(s.ord, i + 1);
        // The contents list carries no text; section() below returns it for one entry.
        EXPECT_TRUE(s.text.isEmpty());
        EXPECT_TRUE(s.bookLabel.startsWith("Volume ")) << qPrintable(s.bookLabel);
        // The number looked for is one more than the openings found so far, so psalms count only
        // in sequence: without Psalm 7 the list would stop at 6. The title must match in full,
        // which keeps out the notes and hints.
        if (s.title == QString("Psalm %1").arg(openings.size() + 1)) openings.append(i);
        if (s.title.startsWith("Psalm 119:")) {
            // The stanza's name is the last word of the title. Neighbouring runs of the same
            // stanza are counted once, but a stanza that came back later would be added again and
            // break the count of 22.
            const QString stanza = s.title.section(' ', -1);
            if (stanzas.isEmpty() || stanzas.last() != stanza) stanzas.append(stanza);
        }
    }
    // Fatal, because the fixed positions used below need all 150 openings.
    ASSERT_EQ(openings.size(), 150);
    EXPECT_EQ(openings.first(), 0);
    EXPECT_EQ(contents.first().bookLabel, "Volume I");
    EXPECT_EQ(contents.last().title, "Psalm 150 — Hints to the Village Preacher");
    EXPECT_EQ(contents.last().bookLabel, "Volume VII");
    EXPECT_EQ(stanzas.size(), 22);
    EXPECT_EQ(stanzas.first(), "Aleph");
    EXPECT_EQ(stanzas.last(), "Tau");
    // Index 118 is Psalm 119, whose opening entry is the introduction, so the next entry begins
    // the first stanza.
    const LibrarySection& aleph = contents[openings[118] + 1];
    EXPECT_TRUE(aleph.title.startsWith("Psalm 119:1")) << qPrintable(aleph.title);
    EXPECT_EQ(aleph.bookLabel, "Volume VI");

    QStringList psalm23;
    // Runs from the opening of Psalm 23 up to, but not including, that of Psalm 24.
    for (qsizetype i = openings[22]; i < openings[23]; ++i) psalm23 << contents[i].title;
    EXPECT_EQ(psalm23, (QStringList{"Psalm 23", "Psalm 23 — Explanatory Notes and Quaint Sayings, verse 1",
                                    "Psalm 23 — Explanatory Notes and Quaint Sayings, verses 2–4",
                                    "Psalm 23 — Explanatory Notes and Quaint Sayings, verses 5–6",
                                    "Psalm 23 — Hints to the Village Preacher"}));
    const auto opening = store.section(work.id, contents[openings[22]].ord);
    ASSERT_TRUE(opening.has_value());
    EXPECT_EQ(opening->id, contents[openings[22]].id);
    EXPECT_TRUE(opening->text.startsWith("**Overview**"));
    EXPECT_TRUE(opening->text.contains("**Verse 1.**"));
    EXPECT_FALSE(opening->text.contains("EXPLANATORY NOTES"));
    // Since ord rises by one per entry, adding 1 gives the section that follows the opening.
    const auto notes = store.section(work.id, contents[openings[22]].ord + 1);
    ASSERT_TRUE(notes.has_value());
    EXPECT_TRUE(notes->text.startsWith("**EXPLANATORY NOTES AND QUAINT SAYINGS"));
    // The last ord equals the size of the list, so one more names no section and must give an
    // empty result.
    EXPECT_FALSE(store.section(work.id, contents.size() + 1).has_value());
}

TEST(LibraryModuleData, SearchFindsAPhrase) {
    const QString path = testsupport::resourcesDir() + "/library.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(path);
    const LibraryStore store(path);
    // The inner quotes make the words a phrase, and the second argument limits the search to one
    // work.
    const auto hits = store.search("\"pearl of psalms\"", QString("treasury-of-david"), 30);
    QStringList titles;
    for (const LibrarySection& hit : hits) {
        titles << hit.title;
        EXPECT_TRUE(hit.text.contains("pearl of psalms", Qt::CaseInsensitive)) << qPrintable(hit.text);
        // A hit's text is a short excerpt around the phrase, of at most 20 words, and not the
        // whole section.
        EXPECT_LE(hit.text.split(' ', Qt::SkipEmptyParts).size(), 20);
    }
    EXPECT_TRUE(titles.contains("Psalm 23")) << qPrintable(titles.join(", "));
    // The same phrase under another work's id finds nothing, which shows that the filter is
    // applied.
    EXPECT_EQ(store.search("\"pearl of psalms\"", QString("another-work"), 30).size(), 0);
}
