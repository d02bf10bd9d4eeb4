/*
 * Holds the chapter JSON files in the resources folder to their format by decoding the real files.
 * One test walks the whole folder and checks decoding, validation, the round trip and the file
 * names. The other two open named files and compare them with verse counts and a verse list
 * written out here. The tests share only the folder and the small path and reading helpers, so
 * they can run in any order.
 */
#include "dialogue_format/ChapterJSON.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

using namespace dialogue_format;

namespace {

QString chaptersDir() { return testsupport::resourcesDir() + "/Chapters"; }

// A file that can't be opened gives empty bytes, so a missing chapter shows up in the decoding
// step, not here.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The reader model's book key: lower-cased, letters and numbers only.
QString bookKey(const QString& book) {
    QString key;
    for (QChar c : book.toLower())
        if (c.isLetterOrNumber()) key += c;
    return key;
}

}  // namespace

TEST(ShippedChapters, EveryFileDecodesValidatesAndRoundTrips) {
    const QStringList files = QDir(chaptersDir()).entryList({"*.json"}, QDir::Files, QDir::Name);
    // Without this an empty or misplaced folder would pass, since the loop below would have
    // nothing to check.
    ASSERT_FALSE(files.isEmpty()) << "no typeset chapters in " << chaptersDir().toStdString();
    QSet<QString> seen;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QString error;
        const auto chapter = ChapterJSON::tryDecode(readFile(chaptersDir() + "/" + name), &error);
        ASSERT_TRUE(chapter.has_value()) << error.toStdString();
        // Only errors fail here; issues of a lower severity are let through for the folder as a
        // whole.
        for (const ValidationIssue& issue : chapter->validate())
            EXPECT_NE(issue.severity, ValidationIssue::Severity::error) << issue.description().toStdString();
        const Chapter again = ChapterJSON::decode(ChapterJSON::encode(*chapter));
        EXPECT_EQ(again, *chapter);
        // One file per chapter, named after its book key and chapter number.
        const QString id = bookKey(chapter->book) + "_" + QString::number(chapter->chapter);
        // For example "Song of Solomon", chapter 1, gives the key "songofsolomon" and so the name
        // "songofsolomon_1.json".
        EXPECT_EQ(name, id + ".json");
        EXPECT_FALSE(seen.contains(id)) << "two files for " << id.toStdString();
        seen.insert(id);
    }
}

TEST(ShippedChapters, FirstSetIsCompleteAndClean) {
    struct Case {
        const char* file;
        const char* book;
        std::int64_t chapter;
        std::int64_t verses;
    };
    for (const Case& c :
         {Case{"john_4.json", "John", 4, 54}, Case{"ruth_1.json", "Ruth", 1, 22},
          Case{"songofsolomon_1.json", "Song of Solomon", 1, 17}, Case{"psalms_23.json", "Psalms", 23, 6},
          Case{"genesis_22.json", "Genesis", 22, 24}}) {
        SCOPED_TRACE(c.file);
        const Chapter chapter = ChapterJSON::decode(readFile(chaptersDir() + "/" + c.file));
        EXPECT_EQ(chapter.book, c.book);
        EXPECT_EQ(chapter.chapter, c.chapter);
        // Not even a warning: every speaker named is listed.
        EXPECT_EQ(chapter.validate(), QList<ValidationIssue>{});
        // Every verse of the chapter, in order, none empty, none beyond.
        const auto texts = chapter.verseTexts();
        // Must stop the test on a mismatch, because firstKey and lastKey need a non-empty map.
        // Keys are distinct and sorted, so 54 of them running from 1 to 54 leave no room for a
        // gap.
        ASSERT_EQ(texts.size(), c.verses);
        EXPECT_EQ(texts.firstKey(), 1);
        EXPECT_EQ(texts.lastKey(), c.verses);
        for (const QString& text : texts) EXPECT_FALSE(text.isEmpty());
        std::int64_t previous = 0;
        for (const Block& block : chapter.blocks) {
            // Equal numbers are allowed, as one verse may be split over several blocks.
            EXPECT_GE(block.v, previous) << "blocks out of verse order";
            previous = block.v;
        }
    }
}

TEST(ShippedChapters, WordsOfChristAreMarkedOnHisSpeechOnly) {
    const Chapter john = ChapterJSON::decode(readFile(chaptersDir() + "/john_4.json"));
    ASSERT_FALSE(john.speakers.isEmpty());
    EXPECT_EQ(john.speakers.first(), (Speaker{"Jesus", Speaker::Reserved::christ}));
    QList<std::int64_t> christVerses;
    for (const Block& block : john.blocks) {
        const bool his = block.kind == BlockKind::speech && block.sp == "Jesus";
        // An absent flag counts as false, so this catches both a missing mark on his speech and a
        // stray mark elsewhere.
        EXPECT_EQ(block.christ.value_or(false), his) << "verse " << block.v;
        // Consecutive blocks of one verse are recorded once, so the list below names verses, not
        // blocks.
        if (his && (christVerses.isEmpty() || christVerses.last() != block.v)) christVerses.append(block.v);
    }
    EXPECT_EQ(christVerses, (QList<std::int64_t>{7,  10, 13, 14, 16, 17, 18, 21, 22, 23,
                                                 24, 26, 32, 34, 35, 36, 37, 38, 48, 50}));
}
