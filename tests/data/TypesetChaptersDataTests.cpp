#include "corpus/KJVStore.h"
#include "dialogue_format/ChapterJSON.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

// Every shipped typeset chapter is found under the scripture store's slug for its book and carries
// exactly the words of the store's verses: the typesetting cuts and arranges, it never rewords.
TEST(TypesetChaptersData, TextsMatchTheScriptureStore) {
    const QString db = testsupport::resourcesDir() + "/kjv_core.sqlite";
    TOVRAMERE_REQUIRE_RESOURCE(db);
    const corpus::KJVStore store(db);
    const QString folder = testsupport::resourcesDir() + "/Chapters";
    const QStringList files = QDir(folder).entryList({"*.json"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto chapter = dialogue_format::ChapterJSON::decode(file.readAll());
        const auto book = store.bookNamed(chapter.book);
        ASSERT_TRUE(book.has_value()) << "no book named " << chapter.book.toStdString();
        EXPECT_EQ(book->slug, corpus::KJVStore::normalizedSlug(chapter.book));
        QMap<std::int64_t, QString> expected;
        for (const corpus::Verse& verse : store.chapter(book->num, chapter.chapter))
            expected.insert(verse.verse, verse.text);
        const auto actual = chapter.verseTexts();
        EXPECT_EQ(actual.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_EQ(actual.value(it.key()), it.value()) << "verse " << it.key();
    }
}
