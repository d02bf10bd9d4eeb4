#include "VaultViewsFixture.h"

#include "VaultKit/NoteConflict.h"
#include "app/notes/NoteBacklinks.h"
#include "app/notes/NotesPanel.h"

#include <QLabel>

using namespace vaultviews;

// A note, its conflict copy (the same heading) and a note linking to the note: the link and the
// backlink stay with the note, and wherever the copy is listed its title says it is a dated copy.
TEST_F(VaultViewsTest, AConflictCopyNeverTakesItsNotesLinksAndLooksLikeACopy) {
    write("Day 4 Bread of life.md", "# Day 4 Bread of life\nNicodemus came by night. John 3:2\n");
    const QString copy = QFileInfo(VaultKit::NoteConflict::writeCopy(
                                       vaultPath("Day 4 Bread of life.md"),
                                       "# Day 4 Bread of life\nNicodemus came by night, again. John 3:2\n",
                                       QDateTime(QDate(2026, 12, 18), QTime(2, 5))))
                             .fileName();
    write("Reading.md", "# Reading\nSee [[Day 4 Bread of life]] on Day 4 Bread of life.\n");
    openVault();
    const QString copyTitle = "Day 4 Bread of life (conflict copy, 2026-12-18 02:05)";

    ASSERT_TRUE(vault->resolveWikilink("Day 4 Bread of life"));
    EXPECT_EQ(vault->resolveWikilink("Day 4 Bread of life")->relPath, "Day 4 Bread of life.md");
    EXPECT_EQ(vault->linkingNoteCount("Day 4 Bread of life.md"), 1);
    EXPECT_EQ(vault->linkingNoteCount(copy), 0);  // trashing the copy breaks no link

    // Backlinks and Mentions of the note: the link is the note's; the copy mentions it, titled a copy.
    app::NoteBacklinks section(controller.get(), vault.get());
    section.setNotePath("Day 4 Bread of life.md");
    const QStringList texts = section.shownTexts();
    EXPECT_TRUE(texts.contains("BACKLINKS · 1")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("Reading"));
    EXPECT_TRUE(texts.contains(copyTitle)) << texts.join(" | ").toStdString();
    section.setNotePath(copy);
    EXPECT_FALSE(section.shownTexts().contains("Reading"));

    // The panel's rows as drawn: the note and its copy, told apart.
    reader->setBookNum(43);
    reader->setChapterNum(3);
    app::NotesPanel panel(vault.get(), reader.get());
    panel.resize(340, 800);
    panel.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !panel.isWaiting(); }));
    QCoreApplication::processEvents();
    QStringList drawn;
    for (const app::NotesPanel::DrawnRow& row : panel.drawnRows())
        if (row.visible && row.title.startsWith("Day 4")) drawn.append(row.title);
    drawn.sort();
    EXPECT_EQ(drawn, QStringList({"Day 4 Bread of life", copyTitle}));
}
