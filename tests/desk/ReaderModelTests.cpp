/*
 * Checks how the reader builds a chapter, restores and saves its position, and reports a missing
 * scripture database. The fixture gives each of its tests a new database and settings file in a
 * temporary folder, and make() puts a reader on top of both, so a second reader in the same test
 * starts from what the first one stored. Chapters are put together from the database's verses
 * unless dialogue style is asked for and a usable typeset file exists. The last two tests do
 * without the fixture: they cover the static helpers and the failure of create().
 */
#include "desk/ReaderModel.h"
#include "dialogue_format/ChapterJSON.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

using desk::ReaderModel;
using dialogue_format::BlockKind;

namespace {
struct ReaderModelTest : ::testing::Test {
    // Declared first and so destroyed last: the folder outlives the settings object whose file
    // lies in it.
    QTemporaryDir dir;
    QString db;
    std::unique_ptr<platform::Settings> settings;
    void SetUp() override {
        db = dir.path() + "/kjv_core.sqlite";
        testsupport::buildDatabase(db, "kjv_core.sql");
        settings = std::make_unique<platform::Settings>(dir.path() + "/settings.json");
    }
    // With no chapters folder given, the reader gets a path that does not exist, so its chapters
    // are built from verses. With uiTest true it restores the stored position but does not save a
    // new one.
    std::unique_ptr<ReaderModel> make(bool uiTest = false, QString chapters = {}) {
        if (chapters.isEmpty()) chapters = dir.path() + "/no-chapters";
        return std::make_unique<ReaderModel>(db, chapters, *settings, uiTest);
    }
};
}  // namespace

TEST_F(ReaderModelTest, SynthesisedChaptersFollowTheStyle) {
    auto reader = make();
    const auto dialogue = reader->chapter(19, 23, ReaderModel::TextStyle::dialogue);
    ASSERT_EQ(dialogue.blocks.size(), 3);
    // A poetry block carries its words in lines and leaves text unset, so code that draws blocks
    // has to look at the field that fits the kind.
    for (const auto& block : dialogue.blocks) {
        EXPECT_EQ(block.kind, BlockKind::poetry);
        EXPECT_TRUE(block.lines.has_value());
        EXPECT_FALSE(block.text.has_value());
    }
    EXPECT_EQ(dialogue.blocks[0].lines->size(), 2);  // "The LORD is my shepherd;" / "I shall not want."
    const auto traditional = reader->chapter(19, 23, ReaderModel::TextStyle::traditional);
    for (const auto& block : traditional.blocks) EXPECT_EQ(block.kind, BlockKind::narr);
    // The same verse that dialogue style split in two is one running text here, with a blank where
    // the line break was.
    EXPECT_EQ(traditional.blocks[0].text, QString("The LORD is my shepherd; I shall not want."));
    EXPECT_EQ(traditional.display.runningHead, "PSALMS 23");
    EXPECT_EQ(traditional.display.chapterDisplay, "XXIII");
    // A prose book stays prose in dialogue style; a chapter past the end has no blocks.
    EXPECT_EQ(reader->chapter(43, 3, ReaderModel::TextStyle::dialogue).blocks[0].kind, BlockKind::narr);
    const auto beyond = reader->chapter(1, 77, ReaderModel::TextStyle::traditional);
    EXPECT_TRUE(beyond.blocks.isEmpty());
    // The heading is made from the number asked for, whether or not the chapter exists: 50 + 20 +
    // 7 gives LXXVII.
    EXPECT_EQ(beyond.display.chapterDisplay, "LXXVII");
    // An unknown book reads as the first book.
    EXPECT_EQ(reader->chapter(70, 1, ReaderModel::TextStyle::traditional).book, "Genesis");
}

TEST_F(ReaderModelTest, ShippedTypesetChapterIsUsedOnlyInDialogueStyle) {
    auto reader = make(false, testsupport::resourcesDir() + "/Chapters");
    // The typeset file is looked up by book slug and chapter together, so an empty slug or the
    // next chapter finds nothing.
    ASSERT_TRUE(reader->hasDialogue("psalms", 23));
    EXPECT_FALSE(reader->hasDialogue("", 23));
    EXPECT_FALSE(reader->hasDialogue("psalms", 24));
    const auto typeset = reader->chapter(19, 23, ReaderModel::TextStyle::dialogue);
    EXPECT_EQ(typeset.blocks.size(), 6);  // the shipped file's blocks, not one per fixture verse
    // The same reader answers both calls: the style is chosen per call, and having used the
    // typeset file once does not affect the next chapter.
    EXPECT_EQ(reader->chapter(19, 23, ReaderModel::TextStyle::traditional).blocks.size(), 3);
}

// A typeset file far beyond any chapter's size (a damaged installation) is refused unread and its
// chapter shown as plain text, even when the file is otherwise valid; the others still load.
TEST_F(ReaderModelTest, AnOversizedTypesetChapterIsShownAsPlainText) {
    // Works in a folder of its own, so the shipped chapters are not touched. The good copy of
    // Psalm 23 shows that one refused file does not stop the others.
    const QString folder = dir.path() + "/Chapters";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString shipped = testsupport::resourcesDir() + "/Chapters/psalms_23.json";
    ASSERT_TRUE(QFile::copy(shipped, folder + "/psalms_23.json"));
    QFile source(shipped);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray padded = source.readAll();
    // The chapter inside has to agree with the file name psalms_22, or the file might be refused
    // for that instead of its size. Both spacings of the key are tried, and the check below fails
    // if neither matched.
    padded.replace("\"chapter\" : 23", "\"chapter\" : 22").replace("\"chapter\": 23", "\"chapter\": 22");
    ASSERT_TRUE(dialogue_format::ChapterJSON::tryDecode(padded));
    ASSERT_EQ(dialogue_format::ChapterJSON::tryDecode(padded)->chapter, 22);
    // JSON allows blanks after the value, so the content stays valid while the size passes the
    // limit by the length of the original text.
    padded += QByteArray(dialogue_format::ChapterJSON::largestFile, ' ');
    QFile big(folder + "/psalms_22.json");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(padded);
    // Closing writes out buffered bytes, so the file has its full size before a reader is made on
    // the folder.
    big.close();

    auto reader = make(false, folder);
    EXPECT_TRUE(reader->hasDialogue("psalms", 23));
    EXPECT_FALSE(reader->hasDialogue("psalms", 22));
    QString error;
    // The limit also holds for bytes already in memory: the text that decoded before padding is
    // now refused. The message names the limit, 1024 × 1024 bytes.
    EXPECT_FALSE(dialogue_format::ChapterJSON::tryDecode(padded, &error));
    EXPECT_TRUE(error.contains("larger than the 1048576 bytes")) << error.toStdString();
}

TEST_F(ReaderModelTest, PositionRoundTripsAndUITestDoesNotSave) {
    {
        auto reader = make();
        EXPECT_EQ(reader->bookNum(), 1);
        EXPECT_EQ(reader->chapterNum(), 1);
        // Each of the two setters below announces its own change, hence two signals.
        QSignalSpy spy(reader.get(), &ReaderModel::changed);
        reader->setBookNum(43);
        reader->setChapterNum(3);
        EXPECT_EQ(spy.count(), 2);
        EXPECT_EQ(reader->referenceTitle(), "John 3");
    }
    // A new settings object has to load the file, so this shows that the position reached the disk
    // and not just the shared object in memory.
    platform::Settings reread(dir.path() + "/settings.json");
    EXPECT_EQ(reread.intValue("position.book"), 43);
    {
        auto reader = make(true);
        EXPECT_EQ(reader->bookNum(), 43);
        EXPECT_EQ(reader->chapterNum(), 3);
        // Moves this reader to Psalms, but the file must still say 43 afterwards.
        reader->setBookNum(19);
    }
    EXPECT_EQ(platform::Settings(dir.path() + "/settings.json").intValue("position.book"), 43);
}

TEST_F(ReaderModelTest, StoredPositionIsOutsideInput) {
    struct Case {
        QVariant book, chapter;
        std::int64_t expectedBook, expectedChapter;
    };
    // A book the store lacks takes its chapter down with it: 70 and 2 give Genesis 1, not Genesis
    // 2. A chapter out of range is not clamped either: John 22 opens John 1, not John 21. The
    // values 9.3e18 and 1e300 do not fit a signed 64-bit integer, and converting them without a
    // range check is undefined in C++.
    const Case cases[] = {
        {0, 5, 1, 1},
        {40, 0, 1, 1},
        {43, -3, 43, 1},
        {43, 21, 43, 21},
        {43, 22, 43, 1},
        {70, 2, 1, 1},
        {-5, 2, 1, 1},
        {9.3e18, 9.3e18, 1, 1},
        {1e300, 1e300, 1, 1},
        {"abc", "x", 1, 1},
        {qint64(std::numeric_limits<qint64>::min()), 1, 1, 1},
    };
    for (const Case& c : cases) {
        settings->setValue("position.book", c.book);
        settings->setValue("position.chapter", c.chapter);
        // Made as a UI test, so the reader does not save over the values under test.
        auto reader = make(true);
        EXPECT_EQ(reader->bookNum(), c.expectedBook) << c.book.toString().toStdString();
        EXPECT_EQ(reader->chapterNum(), c.expectedChapter) << c.chapter.toString().toStdString();
    }
}

TEST(ReaderModelStatic, RomanNumeralsAndStyles) {
    // Subtractive forms are used up to XC, but hundreds are simply repeated, so 400 is CCCC. Zero
    // and negative numbers give an empty string.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, ""},    {4, "IV"},    {9, "IX"},     {14, "XIV"}, {40, "XL"},    {49, "XLIX"},
        {90, "XC"}, {99, "XCIX"}, {119, "CXIX"}, {150, "CL"}, {400, "CCCC"}, {-3, ""}};
    for (const auto& [n, roman] : cases) EXPECT_EQ(ReaderModel::romanNumeral(n), QString(roman)) << n;
    EXPECT_EQ(ReaderModel::textStyleFromRaw("dialogue"), ReaderModel::TextStyle::dialogue);
    // The match is exact, case included, and an unknown style comes back empty, which leaves the
    // fallback to the caller.
    EXPECT_FALSE(ReaderModel::textStyleFromRaw("Dialogue").has_value());
    EXPECT_EQ(ReaderModel::bookKey("Song of Solomon"), "songofsolomon");
    EXPECT_EQ(ReaderModel::bookKey("1 Samuel"), "1samuel");
}

// The process itself ends with this message and status 1 (StartupProcess in the shell's tests): the
// library only reports, the entry point exits.
TEST(ReaderModelCreate, MissingScriptureIsReportedWithTheMessage) {
    QTemporaryDir dir;
    const QString resources = dir.path();
    // The override holds for the whole process, so it is cleared at the end to keep later tests
    // off this temporary folder.
    platform::Resources::setFolderOverride(resources);
    platform::Settings settings(resources + "/s.json");
    try {
        ReaderModel::create(settings, true);
        ADD_FAILURE() << "created without a scripture database";
    } catch (const desk::ScriptureUnavailable& e) {
        EXPECT_STREQ(e.what(), "kjv_core.sqlite missing or unreadable — rebuild with scripts/build_kjv_core");
    }
    platform::Resources::setFolderOverride({});
}
