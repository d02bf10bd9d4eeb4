// The folder tree and the note queries of the vault model, and the natural order of names.
#include "VaultKit/NaturalOrder.h"
#include "VaultKit/VaultModel.h"
#include "VaultModelFixture.h"

#include <gtest/gtest.h>
#include <QDir>

#include <clocale>

using namespace VaultKit;

namespace {

using VaultModelQueryTest = vaulttest::VaultModelFixture;

QStringList names(const QList<FolderNode>& nodes) {
    QStringList out;
    for (const FolderNode& node : nodes) out.append(node.name);
    return out;
}

QStringList titles(const QList<NoteRow>& notes) {
    QStringList out;
    for (const NoteRow& note : notes) out.append(note.title);
    return out;
}

// Looks at direct subfolders only and returns nullptr when none has the name. The pointer points
// into `node`, so with a temporary tree it is valid only within the same expression.
const FolderNode* child(const FolderNode& node, const QString& name) {
    for (const FolderNode& sub : node.subfolders)
        if (sub.name == name) return &sub;
    return nullptr;
}

}  // namespace

TEST(NaturalOrder, DigitsByValueCaseLastAndIndependentOfTheLocale) {
    // In the “C” locale, a comparison that leaned on the C library's collation would go by bytes
    // and put “Banana” before “apple”.
    std::setlocale(LC_ALL, "C");
    // Digit runs compare as numbers, so “Psalm 119” follows “Psalm 23” although 1 sorts before 2.
    // Case and leading zeros only break ties: “a” comes before “A”, and “7” before “007”.
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"9", "10", -1},
        {"Note 2", "Note 10", -1},
        {"apple", "Banana", -1},
        {"b", "A", 1},
        {"Psalm 119", "Psalm 23", 1},
        {"a", "A", 1},
        {"a", "ab", -1},
        {"007", "7", 1},
        {"x", "x", 0},
        {"Éa", "éb", -1},
    };
    for (const auto& c : cases) {
        const int got = NaturalOrder::compare(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        // Only the sign of the result is fixed, not its size. The swapped call must give the
        // opposite sign, because sorting needs a consistent order.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
        const int back = NaturalOrder::compare(QString::fromUtf8(c.b), QString::fromUtf8(c.a));
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST_F(VaultModelQueryTest, TheTreeOfAnEmptyVaultIsItsRoot) {
    openAndSettle();
    const auto tree = vault->folderTree();
    ASSERT_TRUE(tree);
    // The root carries the fixed name “Vault”, not the name of the folder on disk, which is random
    // here.
    EXPECT_EQ(*tree, (FolderNode{"", "Vault", {}, {}}));
}

TEST_F(VaultModelQueryTest, TheTreeHoldsVisibleFoldersAndTheIndexedNotes) {
    write("Top.md", "# Top");
    write("10/Ten.md", "# Ten");
    write("9/Nine.md", "# Nine");
    write("x/.git/config.md", "# hidden");
    write(".trash/Old.md", "# trashed");
    write("x/note 10.md", "# note 10");
    write("x/note 9.md", "# note 9");
    QDir().mkpath(vaultPath("Empty"));
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.path(), vaultPath("Linked")));
    openAndSettle();

    auto tree = vault->folderTree();
    ASSERT_TRUE(tree);
    // “9” comes before “10” by value. “Empty” is kept although it has no notes, while “.trash” and
    // the linked folder are left out.
    EXPECT_EQ(names(tree->subfolders), (QStringList{"9", "10", "Empty", "x"}));
    EXPECT_EQ(titles(tree->notes), QStringList{"Top"});
    // Hidden folders are skipped at every depth tried here, not just at the root: “x/.git” is
    // missing as well.
    EXPECT_EQ(child(*tree, "x")->subfolders.size(), 0);
    EXPECT_EQ(titles(child(*tree, "x")->notes), (QStringList{"note 9", "note 10"}));
    EXPECT_EQ(child(*tree, "Empty")->path, "Empty");

    // A note the walk missed (its folders are gone from disk since the pass) still has its folders.
    write("a/b/c/Deep.md", "# Deep");
    vault->rescan();
    settle();
    // Removing the folders after the pass leaves the note in the index with nothing on disk. The
    // tree then has to build “a”, “a/b” and “a/b/c” from the path “a/b/c/Deep.md” alone.
    QDir(vaultPath("a")).removeRecursively();
    tree = vault->folderTree();
    const FolderNode* a = child(*tree, "a");
    ASSERT_TRUE(a);
    ASSERT_EQ(a->subfolders.size(), 1);
    EXPECT_EQ(a->subfolders[0].path, "a/b");
    ASSERT_EQ(a->subfolders[0].subfolders.size(), 1);
    EXPECT_EQ(a->subfolders[0].subfolders[0].path, "a/b/c");
    EXPECT_EQ(titles(a->subfolders[0].subfolders[0].notes), QStringList{"Deep"});

    // Between passes the cached tree answers; a new folder shows after the next pass.
    QDir().mkpath(vaultPath("New"));
    EXPECT_FALSE(child(*vault->folderTree(), "New"));
    pass();
    EXPECT_TRUE(child(*vault->folderTree(), "New"));
}

TEST_F(VaultModelQueryTest, AfterAVaultSwitchTheOldTreeAnswersUntilTheFirstPassEnds) {
    write("Old/One.md", "# One");
    openAndSettle();
    ASSERT_TRUE(child(*vault->folderTree(), "Old"));
    QTemporaryDir other;
    vaulttest::writeFile(other.path() + "/New/Two.md", "# Two");
    vault->openVault(other.path());
    // The next check means something only while the pass is still running, so the test stops here
    // if it has already ended.
    ASSERT_TRUE(vault->isScanning());
    EXPECT_TRUE(child(*vault->folderTree(), "Old"));
    settle();
    EXPECT_FALSE(child(*vault->folderTree(), "Old"));
    EXPECT_TRUE(child(*vault->folderTree(), "New"));
}

TEST_F(VaultModelQueryTest, WikilinksResolveAsTheIndexResolvesThem) {
    write("Romans.md", "# Letter to Rome");
    write("Studies/Romans.md", "# Other title");
    write("Grace A.md", "---\ntitle: Grace\n---\n");
    write("Grace B.md", "---\ntitle: Grace\n---\n");
    write("Links.md", "[[Grace]] [[romans]] [[Studies/Romans]]");
    openAndSettle();

    // Reads what the index itself stored for a link: the note's id, -1 for a link that resolved to
    // nothing, and -2 when no such link was recorded.
    const auto linked = [&](const QString& target) -> std::int64_t {
        for (const auto& row : vault->index()->rows<std::pair<QString, std::int64_t>>(
                 "SELECT to_target, resolved_note_id FROM note_links", {}, [](const VaultIndex::Row& r) {
                     return std::pair(r.text(0), r.isNull(1) ? -1 : r.int64(1));
                 }))
            if (row.first == target) return row.second;
        return -2;
    };
    // “Grace” is the title of two notes and “romans” fits two file names, so more than one answer
    // is possible. The test does not say which is right, only that resolveWikilink and the index
    // agree.
    for (const QString target : {"Grace", "romans", "Studies/Romans"}) {
        const auto note = vault->resolveWikilink(target);
        ASSERT_TRUE(note) << target.toStdString();
        EXPECT_EQ(note->id, linked(target)) << target.toStdString();
    }
    EXPECT_EQ(vault->resolveWikilink("Studies/Romans")->relPath, "Studies/Romans.md");
    // A title matches regardless of case, even where the file name is a different one.
    EXPECT_EQ(vault->resolveWikilink("LETTER TO ROME")->relPath, "Romans.md");
    EXPECT_EQ(vault->resolveWikilink("Nothing"), std::nullopt);
    EXPECT_EQ(vault->resolveWikilink("Romans.md"), std::nullopt);  // the extension is no key
}

TEST_F(VaultModelQueryTest, TitlesCountsAndMentions) {
    write("Target.md", "# Grace Alone");
    write("Linker.md", "# Linker\n\n[[Grace Alone]] and [[grace alone#Part]] and [[Target|it]]");
    write("Mention.md", "# Mention\n\nsaved by grace alone through faith");
    write("Ab.md", "# Ab\n\nab ab ab");
    write("Fronted.md",
          "---\nsummary: grace alone, in the front matter\n---\n# Fronted\n\nFirst words.\nThen Grace\nalone "
          "again.");
    // The time is set by hand, because files written one after another can share a clock tick and
    // would leave the newest one open.
    vaulttest::setMTime(vaultPath("Ab.md"), 1'800'000'000, 0);
    openAndSettle();

    EXPECT_EQ(vault->noteTitles().first(), "Ab");  // newest first
    EXPECT_EQ(vault->noteTitles().size(), 5);
    EXPECT_EQ(vault->linkingNoteCount("Target.md"), 1);  // three links from one note
    EXPECT_EQ(vault->linkingNoteCount("Missing.md"), 0);

    const auto target = row("Target.md");
    const auto linker = row("Linker.md");
    ASSERT_TRUE(target && linker);
    // The two ids are left out of the result: the target, whose own heading contains the phrase,
    // and the note that already links to it.
    const auto mentions = vault->unlinkedMentions("Grace Alone", {target->id, linker->id});
    // One row per note, each excerpt from the mention on, never from the front matter.
    QMap<QString, QString> excerpts;
    for (const auto& [note, excerpt] : mentions) {
        EXPECT_FALSE(excerpts.contains(note.relPath)) << note.relPath.toStdString();
        excerpts.insert(note.relPath, excerpt);
    }
    // QMap returns its keys sorted, so this check does not depend on the order of the mentions.
    EXPECT_EQ(excerpts.keys(), QStringList({"Fronted.md", "Mention.md"}));
    EXPECT_EQ(excerpts.value("Mention.md"), "grace alone through faith");
    // The phrase is found across the line break, which the excerpt shows as a space. The earlier
    // match in the summary line is passed over.
    EXPECT_EQ(excerpts.value("Fronted.md"), "Grace alone again.");
    // A two-letter phrase finds nothing, although Ab.md contains it several times. Quotes do not
    // make it longer, and length counts graphemes: the accented pair below is four characters but
    // only two graphemes.
    EXPECT_TRUE(vault->unlinkedMentions("Ab", {}).isEmpty());
    EXPECT_TRUE(vault->unlinkedMentions("\"Ab\"", {}).isEmpty());
    EXPECT_TRUE(vault->unlinkedMentions(QString::fromUtf8("e\u0301e\u0301"), {}).isEmpty());  // two graphemes

    // The last field decides, larger first, and equal values keep their given order: B and D with
    // 7, then A and C with 5.
    const QList<NoteRow> rows = {{1, "a", "A", 5}, {2, "b", "B", 7}, {3, "c", "C", 5}, {4, "d", "D", 7}};
    EXPECT_EQ(titles(VaultModel::sortByRecency(rows)), (QStringList{"B", "D", "A", "C"}));
}

TEST(VaultIndexMentions, ExcerptStartsAtTheMention) {
    const QString longTail = QString(200, u'x');
    const struct {
        const char* text;
        const char* phrase;
        QString expected;
    } cases[] = {
        {"# T\n\nsaved by grace alone", "Grace Alone", "grace alone"},
        {"---\ntitle: Grace Alone\n---\nbody, then GRACE-alone here", "Grace Alone", "GRACE-alone here"},
        {"---\nrefs: [Rom 8:28]\n---\n\nNo mention in the text", "Grace Alone", "No mention in the text"},
        {"disgrace alone is not it; grace alone is", "Grace Alone", "grace alone is"},
        {"front matter never closed ---\ngrace alone", "grace alone", "grace alone"},
    };
    // A match ignores case and accepts a hyphen for the space, but must start at a word, so
    // “disgrace alone” is skipped. The excerpt keeps the spelling of the text. Without a match it
    // starts at the body after the front matter.
    for (const auto& c : cases)
        EXPECT_EQ(VaultIndex::mentionExcerpt(QString::fromUtf8(c.text), c.phrase), c.expected) << c.text;
    // From the mention on there are 212 characters, 12 for “grace alone ” and 200 for the tail.
    // The limit of 40 cuts them, and the ellipsis may add one more, hence 41 below.
    const QString cut = VaultIndex::mentionExcerpt("intro\ngrace alone " + longTail, "grace alone", 40);
    EXPECT_TRUE(cut.startsWith("grace alone x"));
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
    EXPECT_LE(cut.size(), 41);
}
