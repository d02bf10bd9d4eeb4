// The daily study log: captures, appends and today's note.
#include "VaultKit/NoteWriter.h"
#include "VaultKit/VaultModel.h"
#include "VaultModelFixture.h"
#include "support/ZoneAndLocale.h"

#include <gtest/gtest.h>
#include <QLocale>
#include <QTimeZone>
#include <optional>

#include <cstdlib>
#include <ctime>

using namespace VaultKit;

namespace {

// Runs the test in a fixed zone and the US English locale, restoring both afterwards.
class StudyLogTest : public vaulttest::VaultModelFixture {
protected:
    // Held as an optional so that the override starts and ends at chosen moments, in SetUp and
    // TearDown, and not with the fixture object itself.
    std::optional<testsupport::ZoneAndLocale> zone;
    void SetUp() override {
        // Comes before the base set-up, so whatever that creates already sees the New York zone
        // and the US formats.
        zone.emplace("America/New_York", QLocale(QLocale::English, QLocale::UnitedStates));
        VaultModelFixture::SetUp();
    }
    void TearDown() override { zone.reset(); }
    static void setZone(const char* name) { testsupport::ZoneAndLocale::setZone(name); }
    // 2026-12-15 21:00 in New York: already 2026-12-16 in UTC.
    static QDateTime evening() { return QDateTime::fromSecsSinceEpoch(1'797'386'400); }
    // The day is given as yyyy-MM-dd, and the result is relative to the vault's root, as
    // openTodaysNote() returns it.
    static QString logPath(const char* day) { return QString("Tovramere Study/Study Log/%1.md").arg(day); }
};

}  // namespace

TEST_F(StudyLogTest, AnEveningCaptureGoesToTheLocalDay) {
    const QDateTime moment = evening();
    // These two checks guard the premise: the moment must fall on different days in UTC and in New
    // York, or the test could not tell which of them names the file.
    ASSERT_EQ(moment.toUTC().date(), QDate(2026, 12, 16));
    ASSERT_EQ(moment.toLocalTime().time().hour(), 21);
    vault->setClock([moment] { return moment; });
    openAndSettle();

    // The first capture makes both folders, the header and the entry.
    vault->captureToStudyLog("John 3:16", "For God so loved\n\nthe world  \n");
    // 21:00 becomes "9:00 PM" in the heading. The blank line inside the body stays in the quote as
    // "> ", while the spaces and newline at its end are dropped.
    EXPECT_EQ(read(logPath("2026-12-15")),
              QString("# Study Log — December 15, 2026\n\n## 9:00 PM · John 3:16\n\n"
                      "> For God so loved\n> \n> the world\n")
                  .toUtf8());
    EXPECT_FALSE(exists(logPath("2026-12-16")));
    // A blank body: the heading line alone; a second capture, the same file.
    vault->captureToStudyLog("Romans 8", " \n\t");
    EXPECT_TRUE(read(logPath("2026-12-15")).endsWith("> the world\n\n## 9:00 PM · Romans 8\n\n"));
    settle();
}

TEST_F(StudyLogTest, TodaysNoteThenACapture) {
    const QDateTime moment = evening();
    vault->setClock([moment] { return moment; });
    EXPECT_EQ(vault->openTodaysNote(), std::nullopt);  // no vault
    openAndSettle();
    EXPECT_EQ(vault->openTodaysNote(), logPath("2026-12-15"));
    EXPECT_EQ(read(logPath("2026-12-15")), "# Study Log — December 15, 2026\n");
    settle();
    const auto revision = vault->revision();
    EXPECT_EQ(vault->openTodaysNote(), logPath("2026-12-15"));  // nothing written the second time
    EXPECT_FALSE(vault->isScanning());
    EXPECT_EQ(vault->revision(), revision);
    vault->captureToStudyLog("Psalm 23", "");
    EXPECT_EQ(read(logPath("2026-12-15")), "# Study Log — December 15, 2026\n\n## 9:00 PM · Psalm 23\n\n");
    settle();
}

TEST_F(StudyLogTest, AConflictingAppendIsRetriedAndKept) {
    vault->setClock([] { return evening(); });
    openAndSettle();
    // Creates the day's file with its header, so the capture below appends to a file that already
    // exists.
    vault->openTodaysNote();
    int writes = 0;
    NoteWriter::beforeReplaceHook() = [&](const QString& path) {
        // Overwrites the file during the first save only. The retry passes through this hook again
        // with writes at 1 and is left alone, so it can succeed.
        if (writes++ == 0) vaulttest::writeFile(path, "# Study Log — December 15, 2026\n\nfrom the phone\n");
    };
    vault->captureToStudyLog("Genesis 1", "In the beginning");
    // The hook is shared by all writers and refers to this test's locals, so it has to be cleared
    // before they go out of scope.
    NoteWriter::beforeReplaceHook() = nullptr;
    // The result holds the text from the phone followed by the new entry: the retry appended to
    // what was then on disk, not to the header it had read first.
    EXPECT_EQ(read(logPath("2026-12-15")),
              "# Study Log — December 15, 2026\n\nfrom the phone\n\n## 9:00 PM · Genesis 1\n\n> In the "
              "beginning\n");
    EXPECT_FALSE(vault->conflictMessage());
    settle();
}
