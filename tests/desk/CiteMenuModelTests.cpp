// Where citations go: the menu's items, appends to a note, the study log and new research notes,
// on a real temporary vault.
#include "DeskFixture.h"
#include "VaultKit/NoteScaffold.h"
#include "VaultKit/VaultModel.h"
#include "desk/CiteMenuModel.h"
#include "platform/AppNotifications.h"
#include "support/ZoneAndLocale.h"

#include <QLocale>
#include <QSignalSpy>

#include <ctime>
#include <optional>

using namespace desktest;
using desk::LayoutController;
namespace cite = desk::CiteMenuModel;

namespace {

// A desk over a vault in a temporary folder. The desk keeps the vault's raw pointer, so it must go
// first: TearDown resets it before the vault, and the order of the members gives the same result
// if TearDown does not get that far.
struct CiteTest : DeskTest {
    QTemporaryDir vaultDir;
    std::unique_ptr<VaultKit::VaultModel> vault;
    std::unique_ptr<LayoutController> desk;
    std::optional<testsupport::ZoneAndLocale> zone;

    void SetUp() override {
        DeskTest::SetUp();
        ASSERT_TRUE(
            QFile::copy(testsupport::resourcesDir() + "/books.json", resources.path() + "/books.json"));
        vault = std::make_unique<VaultKit::VaultModel>(platform::Settings::standard());
        desk = std::make_unique<LayoutController>(*reader, vault.get(), *stores, false);
        desk->persistence().setDebounceInterval(kSaveIntervalMs);
        // One scripture tab and no note, so each test starts without an active note and can count
        // the tabs it adds.
        desk->replaceLayout(Layout(pane({tab(TabKind::scripture, "43003001")})));
        // Opening starts a scan, and settle() waits it out so that the test body does not run
        // alongside it.
        vault->openVault(vaultDir.path());
        settle();
    }
    // gtest calls this even after a failed assertion in SetUp, when the vault and the desk may
    // still be null. The zone goes back before the base class clears the resources folder
    // override.
    void TearDown() override {
        settle();
        desk.reset();
        vault.reset();
        zone.reset();
        DeskTest::TearDown();
    }
    // A failed ASSERT here leaves this helper and not its caller, so a scan that outlasts the 20
    // seconds marks the test failed but lets it run on.
    void settle() {
        if (vault) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return !vault->isScanning(); }, 20000));
        }
    }
    QString file(const QString& relPath) const { return vaultDir.path() + "/" + relPath; }
    // Works out the active note afresh on each call, so a note opened between two calls shows up
    // in the second list.
    QStringList titles(const std::optional<QString>& question) const {
        QStringList out;
        for (const cite::Item& item : cite::items(cite::activeNote(desk->lastNoteRelPath()), question))
            out << item.title;
        return out;
    }
    // The log headings depend on both: the zone decides the day and hour, the US English locale
    // the "December 15, 2026" and "11:30 PM" forms. The override stays until TearDown.
    void inNewYork() { zone.emplace("America/New_York", QLocale(QLocale::English, QLocale::UnitedStates)); }
};

const QString studyLog = "Cite to Today’s Study Log";
const QString newNote = "Cite in a New Note";
const QString forQuestion = "Cite in a New Note for This Question";

// The study log is offered in every case. A question adds its own item, and a question of blanks
// counts as none. The plain new note appears only when there is neither an active note nor a
// question.
TEST_F(CiteTest, ItemsFollowTheActiveNoteAndTheQuestion) {
    EXPECT_EQ(cite::activeNote(desk->lastNoteRelPath()), std::nullopt);
    EXPECT_EQ(titles(std::nullopt), QStringList({studyLog, newNote}));
    EXPECT_EQ(titles(QString(" \t ")), QStringList({studyLog, newNote}));
    EXPECT_EQ(titles(QString("What is grace?")), QStringList({studyLog, forQuestion}));

    // The test writes no such file: the expected name is the last part of the path without ".md".
    desk->opener().openNote("Studies/Romans 8 Study.md");
    EXPECT_EQ(cite::activeNote(desk->lastNoteRelPath()),
              (cite::ActiveNote{"Studies/Romans 8 Study.md", "Romans 8 Study"}));
    const QString toNote = "Cite to “Romans 8 Study”";
    EXPECT_EQ(titles(std::nullopt), QStringList({toNote, studyLog}));
    EXPECT_EQ(titles(QString("  ")), QStringList({toNote, studyLog}));
    EXPECT_EQ(titles(QString("What is grace?")), QStringList({toNote, studyLog, forQuestion}));
}

// appendToNote() writes to the file unless the path is among the shown notes. Then it posts the
// block, so that an open editor and the file do not both take it.
TEST_F(CiteTest, AShownNoteGetsTheNotificationOthersTheFile) {
    const QString relPath = "Tovramere Study/Romans.md";
    writeFile(file(relPath), "# Romans\n");
    desk->opener().openNote(relPath);  // open in a tab, but no view shows it yet
    // Made after openNote(), so it counts only what the appends post.
    QSignalSpy posted(&platform::AppNotifications::shared(), &platform::AppNotifications::posted);

    cite::appendToNote("> quote", relPath, desk->shownNotes(), desk->vault());
    // The block is set off by an empty line before it and closed by a newline.
    EXPECT_EQ(readFile(file(relPath)), "# Romans\n\n> quote\n");
    EXPECT_EQ(posted.count(), 0);

    // Registers the path by hand, as no view exists in this test.
    desk->shownNotes().add(relPath);
    cite::appendToNote("> second", relPath, desk->shownNotes(), desk->vault());
    EXPECT_EQ(readFile(file(relPath)), "# Romans\n\n> quote\n");  // the shown view appends it
    ASSERT_EQ(posted.count(), 1);
    EXPECT_EQ(posted.at(0).at(0).toString(), "appendToNote");
    const QVariantMap info = posted.at(0).at(1).toMap();
    EXPECT_EQ(info.value("relPath").toString(), relPath);
    // The snippet already holds the separating newline and the closing one, the same bytes a write
    // to the file would add.
    EXPECT_EQ(info.value("snippet").toString(), "\n> second\n");

    // An empty block goes nowhere; once the view is gone the file takes it again.
    cite::appendToNote("", relPath, desk->shownNotes(), desk->vault());
    EXPECT_EQ(posted.count(), 1);
    desk->shownNotes().remove(relPath);
    cite::appendToNote("> third", relPath, desk->shownNotes(), desk->vault());
    // "> second" is missing because no view was there to take the notification.
    EXPECT_EQ(readFile(file(relPath)), "# Romans\n\n> quote\n\n> third\n");
    EXPECT_EQ(posted.count(), 1);
}

TEST_F(CiteTest, TwoStudyLogCitationsOfALateEveningStayOnTheLocalDay) {
    // Has to come before the QDateTime below, which is read as local time.
    inNewYork();
    // 2026-12-15 23:30 in New York: already 04:30 on the 16th in UTC.
    const QDateTime lateEvening(QDate(2026, 12, 15), QTime(23, 30));
    // Checks the premise: unless the two dates differ, the test could not tell a local day from a
    // UTC one.
    ASSERT_EQ(lateEvening.toUTC().date(), QDate(2026, 12, 16));
    cite::appendToStudyLog("> [!cite] Matthew Henry on John 3:16\n> God so loved",
                           "Matthew Henry · John 3:16", desk->vault(), lateEvening);
    cite::appendToStudyLog("", "Nothing", desk->vault(), lateEvening);  // an empty block writes nothing
    // One minute later, so 11:31 PM. The same file gets a second section, and its title line is
    // not repeated.
    cite::appendToStudyLog("plain *block*", "Second", desk->vault(), lateEvening.addSecs(60));
    EXPECT_EQ(
        readFile(file("Tovramere Study/Study Log/2026-12-15.md")),
        QString("# Study Log — December 15, 2026\n"
                "\n## 11:30 PM · Matthew Henry · John 3:16\n\n> [!cite] Matthew Henry on John 3:16\n> God so "
                "loved\n"
                "\n## 11:31 PM · Second\n\nplain *block*\n")
            .toUtf8());
    // The file that a name taken from the UTC date would have produced.
    EXPECT_FALSE(QFileInfo::exists(file("Tovramere Study/Study Log/2026-12-16.md")));
}

// The file name is made from the title, while the scaffold inside the note keeps the title as
// given.
TEST_F(CiteTest, NewNotesAreNumberedNamedSafelyAndOpenedWithTheirBlock) {
    const auto first = cite::createNoteAndCite("Grace in Romans", "> cited", *desk);
    // Stops the test on a missing path, since *first is read below.
    ASSERT_EQ(first, "Tovramere Study/Research/Grace in Romans.md");
    // The block follows the scaffold directly, without the empty line that appendToNote() puts
    // before a block.
    EXPECT_EQ(readFile(file(*first)),
              (VaultKit::NoteScaffold::questionNote("Grace in Romans") + "> cited\n").toUtf8());
    // Opened as a note tab of the active pane, and now the active note.
    const Pane shown = desk->layout().panes().first();
    // The scripture tab from SetUp and the new note. The assertion also guards the index into
    // tabs.
    ASSERT_EQ(shown.tabs.size(), 2);
    EXPECT_EQ(shown.tabs[shown.activeTab].kind, TabKind::note);
    EXPECT_EQ(shown.tabs[shown.activeTab].resourceID, *first);
    EXPECT_EQ(desk->lastNoteRelPath(), *first);

    // The name is taken, so a number goes before the extension.
    EXPECT_EQ(cite::createNoteAndCite("Grace in Romans", "> again", *desk),
              "Tovramere Study/Research/Grace in Romans 2.md");
    // The colon and the slash are dropped and not replaced: "Acts 2: a/b" becomes "Acts 2 ab",
    // which also keeps the slash from making a folder.
    EXPECT_EQ(cite::createNoteAndCite("Acts 2: a/b", "x", *desk), "Tovramere Study/Research/Acts 2 ab.md");
    // Nothing left of the title: "Research"; an empty block still makes the note.
    const auto bare = cite::createNoteAndCite("/:?", "", *desk);
    ASSERT_EQ(bare, "Tovramere Study/Research/Research.md");
    EXPECT_EQ(readFile(file(*bare)), (VaultKit::NoteScaffold::questionNote("/:?") + "\n").toUtf8());
}

// The steps build on each other: the question note made second becomes the active note that the
// third call appends to.
TEST_F(CiteTest, PerformEvaluatesTheChosenTarget) {
    // Without a question the heading is the title. Its colon leaves the file name, so 3:16 turns
    // into 316, but stays in the scaffold.
    cite::perform(cite::Target::newNote, "> block", "Matthew Henry · John 3:16", std::nullopt, *desk);
    EXPECT_EQ(readFile(file("Tovramere Study/Research/Matthew Henry · John 316.md")),
              (VaultKit::NoteScaffold::questionNote("Matthew Henry · John 3:16") + "> block\n").toUtf8());
    // The question names the note here, not the heading, and loses its question mark.
    cite::perform(cite::Target::questionNote, "> block", "heading", QString("Why grace?"), *desk);
    EXPECT_TRUE(QFileInfo::exists(file("Tovramere Study/Research/Why grace.md")));
    cite::perform(cite::Target::activeNote, "> more", "heading", std::nullopt, *desk);
    EXPECT_TRUE(readFile(file("Tovramere Study/Research/Why grace.md")).endsWith("> block\n\n> more\n"));
}

// Built on DeskTest, whose make() passes a null vault to the controller. shape() leaves out the
// ids, so equal strings mean the same panes, tabs and states.
TEST_F(DeskTest, WithoutAVaultCitingWritesAndOpensNothing) {
    auto desk = make(true);
    const auto before = shape(desk->layout());
    EXPECT_EQ(cite::createNoteAndCite("Grace", "> x", *desk), std::nullopt);
    cite::appendToStudyLog("> x", "Grace", desk->vault());
    cite::appendToNote("> x", "Tovramere Study/Grace.md", desk->shownNotes(), desk->vault());
    EXPECT_EQ(shape(desk->layout()), before);
    EXPECT_EQ(desk->lastNoteRelPath(), std::nullopt);
}

}  // namespace
