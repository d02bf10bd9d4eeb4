#include "DeskFixture.h"
#include "VaultKit/NoteScaffold.h"
#include "VaultKit/VaultModel.h"
#include "desk/VaultNotesSearch.h"

#include <QDate>
#include <QSignalSpy>
#include <cmath>

using namespace desktest;
using desk::LayoutController;

namespace desk {
inline void PrintTo(const NoteHitLite& hit, std::ostream* os) {
    *os << hit.id << " " << hit.title.toStdString() << " | " << hit.relPath.toStdString() << " | "
        << hit.excerpt.toStdString();
}
}  // namespace desk

namespace {

// The notes part of the research search, as the research tab runs it over the desk's vault.
QList<desk::NoteHitLite> searchNotes(const LayoutController& controller, const QString& query) {
    return desk::searchVaultNotes(query, controller.vault() ? controller.vault()->index() : nullptr);
}

// The desk with a vault model over a temporary vault folder (opened only by the tests that need one).
struct UtilitiesTest : VaultDeskTest {
    QString study(const QString& name) const { return vaultDir.path() + "/Tovramere Study/Studies/" + name; }
    QStringList studies() const {
        return QDir(vaultDir.path() + "/Tovramere Study/Studies").entryList(QDir::Files);
    }
};

}  // namespace

TEST_F(UtilitiesTest, PassageStudyIsCreatedOnceThenReopened) {
    openVault();
    desk->replaceLayout(Layout(pane({tab(TabKind::scripture, "43003001")})));
    const QUuid only = desk->layout().panes().first().id;

    desk->opener().newStudyNote(43, 3);
    const QString relPath = "Tovramere Study/Studies/John 3 Study.md";
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    EXPECT_EQ(readFile(study("John 3 Study.md")),
              VaultKit::NoteScaffold::passageStudyNote("John 3", today).toUtf8());
    // A single-pane desk: the note opens as a new tab of that pane.
    Pane shown = *desk->layout().pane(only);
    ASSERT_EQ(shown.tabs.size(), 2);
    EXPECT_EQ(shown.tabs[1].kind, TabKind::note);
    EXPECT_EQ(shown.tabs[1].resourceID, relPath);
    EXPECT_EQ(shown.activeTab, 1);
    EXPECT_EQ(desk->lastNoteRelPath(), relPath);

    // The reader's edits survive a second start: the same note is shown, nothing is written.
    writeFile(study("John 3 Study.md"), "my notes");
    desk->selectTab(0, only);
    desk->opener().newStudyNote(43, 3);
    EXPECT_EQ(readFile(study("John 3 Study.md")), "my notes");
    EXPECT_EQ(studies(), QStringList{"John 3 Study.md"});
    shown = *desk->layout().pane(only);
    EXPECT_EQ(shown.tabs.size(), 2);
    EXPECT_EQ(shown.activeTab, 1);
}

TEST_F(UtilitiesTest, PassageStudyOpensBesideTheActivePane) {
    openVault();
    const Pane a = pane({tab(TabKind::scripture, "1001001")});
    const Pane b = pane({tab(TabKind::notes)});
    const Pane c = pane({tab(TabKind::map)});
    desk->replaceLayout(Layout(split(a, split(b, c))));
    desk->setActivePaneID(b.id);
    // The first pane in tree order that is not the active one.
    desk->opener().newStudyNote(1, 1);
    EXPECT_EQ(desk->layout().pane(a.id)->tabs.last().resourceID,
              "Tovramere Study/Studies/Genesis 1 Study.md");
    EXPECT_EQ(desk->activePaneID(), a.id);
    EXPECT_EQ(desk->layout().pane(b.id)->tabs.size(), 1);

    // Chapter 0 (a position at a book's head) studies chapter 1.
    desk->opener().newStudyNote(19, 0);
    EXPECT_EQ(studies(), (QStringList{"Genesis 1 Study.md", "Psalms 1 Study.md"}));
    EXPECT_EQ(desk->lastNoteRelPath(), "Tovramere Study/Studies/Psalms 1 Study.md");
    // a is active now, so b takes it.
    EXPECT_EQ(desk->layout().pane(b.id)->tabs.last().resourceID, "Tovramere Study/Studies/Psalms 1 Study.md");
}

TEST_F(UtilitiesTest, PassageStudyDoesNothingWithoutAVaultOrWhenTheNoteCannotBeWritten) {
    const Layout before = desk->layout();
    desk->opener().newStudyNote(43, 3);  // a vault model, but no vault chosen
    auto bare = make();                  // no vault model at all
    bare->opener().newStudyNote(43, 3);
    EXPECT_EQ(desk->layout(), before);
    EXPECT_EQ(desk->lastNoteRelPath(), std::nullopt);
    EXPECT_EQ(bare->lastNoteRelPath(), std::nullopt);
    EXPECT_TRUE(QDir(vaultDir.path()).isEmpty());

    openVault();
    writeFile(vaultDir.path() + "/Tovramere Study/Studies", "a file where the folder should be");
    desk->opener().newStudyNote(43, 3);
    EXPECT_EQ(desk->layout(), before);
    EXPECT_EQ(desk->lastNoteRelPath(), std::nullopt);
}

TEST_F(UtilitiesTest, BodySizeSteps) {
    platform::Settings& defaults = platform::Settings::standard();
    const struct {
        std::optional<double> stored;
        double delta, written;
    } cases[] = {
        {std::nullopt, 1, 15}, {std::nullopt, -1, 13}, {0, 1, 15},  {28, 1, 28},   {10, -1, 10},
        {9.5, 1, 10.5},        {30, -1, 28},           {-3, 1, 10}, {20, NAN, 10}, {14, 100, 28},
    };
    QSignalSpy spy(desk.get(), &LayoutController::bodySizeChanged);
    for (const auto& c : cases) {
        if (c.stored)
            defaults.setValue("bodySize", *c.stored);
        else
            defaults.remove("bodySize");
        EXPECT_DOUBLE_EQ(LayoutController::bodySize(), c.stored && *c.stored != 0 ? *c.stored : 14.0);
        desk->adjustBodySize(c.delta);
        EXPECT_DOUBLE_EQ(defaults.doubleValue("bodySize"), c.written)
            << c.stored.value_or(-1) << " " << c.delta;
        EXPECT_DOUBLE_EQ(spy.takeLast().at(0).toDouble(), c.written);
    }
}

TEST_F(UtilitiesTest, NotesSearchMapsTheIndexHits) {
    EXPECT_TRUE(searchNotes(*desk, "grace").isEmpty());  // no vault
    for (int i = 0; i < 45; ++i)
        writeFile(vaultDir.path() + QString("/Grace/Note %1.md").arg(i),
                  QString("# Note %1\n\ngrace upon grace\n").arg(i).toUtf8());
    writeFile(vaultDir.path() + "/Other.md", "# Other\n\nliving water\n");
    openVault();

    EXPECT_TRUE(searchNotes(*desk, "").isEmpty());
    EXPECT_EQ(searchNotes(*desk, "grace").size(), 40);
    const QList<desk::NoteHitLite> hits = searchNotes(*desk, "liv");
    ASSERT_EQ(hits.size(), 1);
    const auto row = vault->index()->note("Other.md");
    ASSERT_TRUE(row);
    const QString excerpt = vault->index()->search("liv", 40).value(0).excerpt;
    EXPECT_TRUE(excerpt.contains("living water")) << qPrintable(excerpt);
    EXPECT_EQ(hits[0], (desk::NoteHitLite{row->id, "Other", "Other.md", excerpt}));
    // A query of one blank is searched like any other; it finds nothing here and fails nothing.
    EXPECT_TRUE(searchNotes(*desk, " ").isEmpty());
    // Text that would be query syntax is searched as words.
    EXPECT_TRUE(searchNotes(*desk, "title: OR \"").isEmpty());
}
