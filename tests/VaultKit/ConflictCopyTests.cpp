#include "VaultKit/NoteConflict.h"
#include "VaultKit/VaultIndexer.h"
#include "VaultTestSupport.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace VaultKit;

namespace {

const QDateTime made(QDate(2026, 12, 18), QTime(2, 5));

}  // namespace

// The names writeCopy gives are read back as copies of their note; other names are notes.
TEST(ConflictCopyName, CopiesAreKnownByTheirNameAlone) {
    QTemporaryDir dir;
    const QString note = dir.path() + "/Day 4 Bread of life.md";
    vaulttest::writeFile(note, "# Day 4 Bread of life\n");
    const QString first = NoteConflict::writeCopy(note, "a", made);
    const QString second = NoteConflict::writeCopy(note, "b", made);
    const auto one = NoteConflict::copyName(QFileInfo(first).fileName());
    const auto two = NoteConflict::copyName(QFileInfo(second).fileName());
    ASSERT_TRUE(one && two);
    EXPECT_EQ(*one, (ConflictCopyName{"Day 4 Bread of life", made, 1}));
    EXPECT_EQ(*two, (ConflictCopyName{"Day 4 Bread of life", made, 2}));
    EXPECT_EQ(NoteConflict::copyTitle("Nicodemus", *one), "Nicodemus (conflict copy, 2026-12-18 02:05)");
    EXPECT_EQ(NoteConflict::copyTitle("Nicodemus", *two), "Nicodemus (conflict copy 2, 2026-12-18 02:05)");

    for (const char* name : {"Day 4.md", "Day 4 (conflict).md", "Day 4 (conflict 2026-13-45 0205).md",
                             "Day 4 (conflict 2026-12-18 0205).txt", "Day 4 (conflict 2026-12-18 0205) 1.md",
                             "(conflict 2026-12-18 0205).md", "Day 4 (conflict 2026-12-18 02:05).md"})
        EXPECT_FALSE(NoteConflict::copyName(QString::fromUtf8(name))) << name;
    EXPECT_TRUE(NoteConflict::copyName(u"day 4 (Conflict 2026-12-18 0205).MD"));
}

TEST(ConflictCopyName, TitleOfACopyIsItsNotesMarkedAsACopy) {
    const struct {
        const char* text;
        const char* path;
        const char* title;
    } cases[] = {
        {"# Nicodemus\n", "days/Day 3 (conflict 2026-12-18 0205).md",
         "Nicodemus (conflict copy, 2026-12-18 02:05)"},
        {"---\ntitle: Night\n---\n", "Day 3 (conflict 2026-12-18 0205) 2.md",
         "Night (conflict copy 2, 2026-12-18 02:05)"},
        // Without a heading the note's title is its file name, and so is the copy's.
        {"plain", "a/My.note (conflict 2026-12-18 0205).md", "My.note (conflict copy, 2026-12-18 02:05)"},
        {"# Nicodemus\n", "days/Day 3.md", "Nicodemus"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VaultIndexer::noteTitle(QString::fromUtf8(c.text), c.path), QString::fromUtf8(c.title))
            << c.path;
}

// A note, its conflict copy (same heading) and a note linking to the note by its name.
class ConflictCopyIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        vault = root.path() + "/vault";
        note = vault + "/Day 4 Bread of life.md";
        vaulttest::writeFile(note, "# Day 4 Bread of life\nNicodemus came by night.\n");
        copy =
            NoteConflict::writeCopy(note, "# Day 4 Bread of life\nNicodemus came by night, again.\n", made);
        vaulttest::writeFile(vault + "/Reading.md", "# Reading\nSee [[Day 4 Bread of life]].\n");
    }
    int pass() { return VaultIndexer(index, ReferenceParser(vaulttest::bookTable())).reindex(vault); }
    QString copyRel() const { return QFileInfo(copy).fileName(); }
    // The paths of the notes the reading note's links resolve to.
    QStringList linkedPaths() {
        return index.rows<QString>(
            "SELECT n.rel_path FROM note_links l JOIN notes n ON n.id = l.resolved_note_id", {},
            [](const VaultIndex::Row& r) { return r.text(0); });
    }

    QTemporaryDir root;
    QString vault, note, copy;
    VaultIndex index{root.path() + "/vault-index.sqlite"};
};

TEST_F(ConflictCopyIndexTest, TheLinkStaysWithTheNote) {
    pass();
    EXPECT_EQ(linkedPaths(), QStringList{"Day 4 Bread of life.md"});
    EXPECT_EQ(index.note(copyRel())->title, "Day 4 Bread of life (conflict copy, 2026-12-18 02:05)");
    EXPECT_TRUE(index.backlinks(index.note(copyRel())->id).isEmpty());
    // The copy is still a note of its own, reached by its own name.
    vaulttest::writeFile(vault + "/Reading.md", "# Reading\n[[" + copyRel().chopped(3).toUtf8() + "]]\n");
    vaulttest::setMTime(vault + "/Reading.md", 2'000'000'000, 0);
    pass();
    EXPECT_EQ(linkedPaths(), QStringList{copyRel()});
}

// An index written when a copy took its note's heading as title: the next pass gives it its own
// title and the link goes back to the note, although no file changed.
TEST_F(ConflictCopyIndexTest, ACopyIndexedUnderItsNotesTitleIsTitledAgain) {
    pass();
    index.run("UPDATE notes SET title = 'Day 4 Bread of life' WHERE rel_path = ?", {copyRel()});
    index.run("UPDATE note_links SET resolved_note_id = (SELECT id FROM notes WHERE rel_path = ?)",
              {copyRel()});
    EXPECT_EQ(pass(), 1);
    EXPECT_EQ(index.note(copyRel())->title, "Day 4 Bread of life (conflict copy, 2026-12-18 02:05)");
    EXPECT_EQ(linkedPaths(), QStringList{"Day 4 Bread of life.md"});
    EXPECT_EQ(pass(), 0);
}
