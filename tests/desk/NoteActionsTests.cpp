// A chapter's note actions on a real temporary vault, and the word a Ctrl-click looks up, over the
// fixture databases.
#include "DeskFixture.h"
#include "VaultKit/VaultIndex.h"
#include "VaultKit/VaultModel.h"
#include "corpus/StrongsTypes.h"
#include "desk/NoteActions.h"
#include "desk/WordLookup.h"
#include "platform/AppNotifications.h"

#include <QSignalSpy>

using namespace desktest;
using desk::LayoutController;
using desk::NoteActions;

namespace {

// Every test starts with one pane holding a single scripture tab. Verse ids pack book, chapter and
// verse as book * 1000000 + chapter * 1000 + verse, so 43003001 is John 3:1.
struct NoteActionsTest : VaultDeskTest {
    void SetUp() override {
        VaultDeskTest::SetUp();
        desk->replaceLayout(Layout(pane({tab(TabKind::scripture, "43003001")})));
    }
    // Notes are written before openVault() so that they are there when the vault is opened and
    // indexed.
    void note(const QString& relPath, const QByteArray& text) {
        writeFile(vaultDir.path() + "/" + relPath, text);
    }
    // Keeps the order of the list, so comparing titles checks the order of the notes too.
    static QStringList titles(const QList<NoteActions::Note>& notes) {
        QStringList out;
        for (const NoteActions::Note& n : notes) out << n.title;
        return out;
    }
};

// Without a vault folder the result is nullopt, not an empty set of actions. It is asked once
// before openVault() and once on a controller given a null pointer in place of a vault.
TEST_F(NoteActionsTest, NothingWithoutAVaultFolder) {
    EXPECT_EQ(NoteActions::build(desk->vault(), reader->canon(), desk->lastNoteRelPath(), 43, 3),
              std::nullopt);
    LayoutController noVault(*reader, nullptr, *stores, false);
    EXPECT_EQ(NoteActions::build(noVault.vault(), reader->canon(), noVault.lastNoteRelPath(), 43, 3),
              std::nullopt);
}

TEST_F(NoteActionsTest, TheChaptersNoteMap) {
    note("Range.md", "---\nrefs: [John 3:16-18]\n---\nOn love.\n");
    note("Whole.md", "---\nrefs: [John 3]\n---\nThe chapter.\n");
    note("Twice.md", "See [[John 3:16]] and again [[John 3:16]].\n");
    note("Elsewhere.md", "---\nrefs: [Genesis 1:1]\n---\n");
    openVault();

    const auto actions = NoteActions::build(desk->vault(), reader->canon(), desk->lastNoteRelPath(), 43, 3);
    ASSERT_TRUE(actions);
    // Range.md gives verses 16 to 18 and Twice.md gives 16 again. Whole.md refers to the chapter
    // as a whole and so marks no verse.
    EXPECT_EQ(actions->dotVerses(), QSet<std::int64_t>({16, 17, 18}));
    // Twice.md links the verse two times but is listed once.
    EXPECT_EQ(titles(actions->notes(16)), QStringList({"Range", "Twice"}));
    EXPECT_EQ(titles(actions->notes(17)), QStringList({"Range"}));
    EXPECT_EQ(titles(actions->notes(18)), QStringList({"Range"}));
    EXPECT_EQ(actions->notes(16).first().relPath, "Range.md");
    EXPECT_TRUE(actions->notes(1).isEmpty());
    EXPECT_EQ(actions->captureTitle(16), "New Note on John 3:16");
    // Genesis 1 has its own note and nothing of John's.
    EXPECT_EQ(NoteActions::build(desk->vault(), reader->canon(), desk->lastNoteRelPath(), 1, 1)->dotVerses(),
              QSet<std::int64_t>({1}));
}

// The rows themselves, for what the reference grammar writes less often: a range that begins in
// the previous chapter marks from the chapter's verse 0; a range up to a chapter's end marks none.
TEST_F(NoteActionsTest, GatheringTheIndexRows) {
    // The title is the path without its last three characters, the ".md".
    const auto row = [](const QString& path, std::int64_t start, std::int64_t end) {
        VaultKit::NoteRangeHit hit;
        hit.note.relPath = path;
        hit.note.title = path.chopped(3);
        hit.ref.verseStart = start;
        hit.ref.verseEnd = end;
        return hit;
    };
    // The bounds of John 3 as verse ids, with a verse's number being its distance from lo. A range
    // of 43002020 to 43003002 is cut to start at 43003000 and gives 0, 1 and 2, while one that
    // ends at 43003999 reaches the chapter's end and gives nothing.
    const std::int64_t lo = 43003000, hi = 43003999;
    struct Case {
        QList<VaultKit::NoteRangeHit> rows;
        QList<std::int64_t> verses;
    } cases[] = {
        {{row("a.md", 43002020, 43003002)}, {0, 1, 2}},
        {{row("a.md", 43003016, 43003999)}, {}},
        {{row("a.md", 43003016, 43003016), row("a.md", 43003016, 43003016)}, {16}},
    };
    for (const Case& c : cases) {
        const NoteActions::NoteMap map = NoteActions::gather(c.rows, lo, hi);
        QList<std::int64_t> verses = map.keys();
        // Sorted so that the comparison does not depend on the order in which the map returns its
        // keys.
        std::sort(verses.begin(), verses.end());
        EXPECT_EQ(verses, c.verses);
        // The size is 1 even where the same note has two equal rows, so a note is added to a verse
        // only once.
        for (std::int64_t v : verses) EXPECT_EQ(map.value(v).size(), 1);
    }
}

TEST_F(NoteActionsTest, NewNoteOnAVerseOpensIt) {
    openVault();
    const auto actions = NoteActions::build(desk->vault(), reader->canon(), desk->lastNoteRelPath(), 43, 3);
    ASSERT_TRUE(actions);
    const auto path = actions->capture(*desk, 16, "For God so loved the world");
    ASSERT_TRUE(path);
    // The file name writes the reference with a dot, while the text inside keeps the colon.
    EXPECT_TRUE(path->endsWith("John 3.16.md")) << path->toStdString();
    EXPECT_TRUE(vaultFile(*path).contains("John 3:16"));
    EXPECT_TRUE(vaultFile(*path).contains("For God so loved the world"));
    // The captured note also becomes the one opened last, and so the target of a later append.
    EXPECT_EQ(desk->lastNoteRelPath(), path);
    EXPECT_TRUE(desk->opener().isNoteOpen(*path));
}

// The target is fixed when the actions are built, from the path passed in. Opening a note later
// does not change actions that already exist, so they are built again after openNote().
TEST_F(NoteActionsTest, AppendTargetIsTheNoteOpenedLast) {
    note("Studies/Romans 1.md", "# Romans 1\n");
    openVault();
    const auto before = NoteActions::build(desk->vault(), reader->canon(), desk->lastNoteRelPath(), 43, 3);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->appendTargetTitle(), std::nullopt);
    before->append(desk->shownNotes(), desk->vault(), 16, "For God so loved");  // no target: nothing
    EXPECT_EQ(vaultFile("Studies/Romans 1.md"), "# Romans 1\n");

    desk->opener().openNote("Studies/Romans 1.md");
    const auto after = NoteActions::build(desk->vault(), reader->canon(), desk->lastNoteRelPath(), 43, 3);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->appendTargetTitle(), "Romans 1");
    EXPECT_EQ(after->appendTarget(), "Studies/Romans 1.md");

    // Not shown in any note view: into the file.
    QSignalSpy posted(&platform::AppNotifications::shared(), &platform::AppNotifications::posted);
    after->append(desk->shownNotes(), desk->vault(), 16, "For God so loved");
    // The quotation is set off from the existing text by a blank line.
    EXPECT_TRUE(vaultFile("Studies/Romans 1.md").startsWith("# Romans 1\n\n> For God so loved"));
    EXPECT_TRUE(vaultFile("Studies/Romans 1.md").contains("John 3:16"));
    EXPECT_EQ(posted.count(), 0);

    // Shown: to the view, which appends into the text it edits.
    const QString written = vaultFile("Studies/Romans 1.md");
    desk->shownNotes().add("Studies/Romans 1.md");
    // An empty quotation leaves out the quoted line, so the snippet is the link alone with a line
    // break on either side.
    after->append(desk->shownNotes(), desk->vault(), 17, "");
    ASSERT_EQ(posted.count(), 1);
    EXPECT_EQ(posted.first().at(0).toString(), "appendToNote");
    const QVariantMap info = posted.first().at(1).toMap();
    EXPECT_EQ(info.value("relPath").toString(), "Studies/Romans 1.md");
    EXPECT_EQ(info.value("snippet").toString(), "\n[[John 3:17]]\n");
    // The file must stay as it was: the view holds the text being edited, and a second append to
    // the file would put the two at odds.
    EXPECT_EQ(vaultFile("Studies/Romans 1.md"), written);
    desk->shownNotes().remove("Studies/Romans 1.md");
}

// The day's note is named at run time, so the test expects exactly one Markdown file in the log
// folder and reads that, whatever its name.
TEST_F(NoteActionsTest, CaptureToTodaysNote) {
    openVault();
    NoteActions::build(desk->vault(), reader->canon(), desk->lastNoteRelPath(), 43, 3)
        ->captureToday(desk->vault(), 16, "For God so loved");
    // The capture's writing has to settle before the folder is listed.
    settleVault();
    const QDir log(vaultDir.path() + "/Tovramere Study/Study Log");
    const QStringList days = log.entryList({"*.md"}, QDir::Files);
    ASSERT_EQ(days.size(), 1);
    const QString text = vaultFile("Tovramere Study/Study Log/" + days.first());
    // The check begins at the middle dot, so what the heading holds before it is left open.
    EXPECT_TRUE(text.contains(" · John 3:16\n\n> For God so loved\n")) << text.toStdString();
}

using corpus::TaggedWord;

// An exact match that has a number is looked for first, and after it the first word that has a
// number and begins with the search. "Be" finds "be" without a number, then "begotten" ahead of
// "begat", hence G3439. "let" finds only "Let", which has no number, and gives nothing.
TEST(WordLookup, ExactThenPrefixOverWordsWithNumbers) {
    const QList<TaggedWord> verse = {{1, "Let", {}},
                                     {2, "light", {"H216"}},
                                     {3, "begotten", {"G3439"}},
                                     {4, "the world", {"G3588", "G2889"}},
                                     {5, "be", {}},
                                     {6, "begat", {"G1080"}}};
    struct Case {
        QString word;
        std::optional<QString> number;
    } cases[] = {
        {"Light", "H216"},   // letter case aside
        {"begot", "G3439"},  // the first word that begins with it
        {"Be", "G3439"},     // "be" matches exactly but has no number: the prefix match wins
        {"let", std::nullopt},    {"the", "G3588"},  // the first of the word's numbers
        {"", std::nullopt},                          // punctuation only: not the first word with a number
        {"light-", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desk::WordLookup::strongsFor(verse, c.word), c.number) << c.word.toStdString();
}

// The marks the workbench puts on an occurrence's English words: found in order, whole words only.
TEST(WordLookup, RangesOfTheWordsTaggedWithANumber) {
    const QString gen4 =
        "And she again bare his brother Abel. And Abel was a keeper of sheep, but Cain was a "
        "tiller of the ground.";
    // The tagged words are matched to the text from left to right, each search going on from the
    // last word found. The list may stop before the text does, as it does here after "sheep".
    const QList<TaggedWord> gen4Words = {
        {1, "And", {}},         {2, "she", {}},           {3, "again", {"H3254"}}, {4, "bare", {"H3205"}},
        {5, "his", {}},         {6, "brother", {"H251"}}, {7, "Abel", {"H1893"}},  {8, "And", {}},
        {9, "Abel", {"H1893"}}, {10, "was", {}},          {11, "a", {}},           {12, "keeper", {"H7462"}},
        {13, "of", {}},         {14, "sheep", {"H6629"}}};
    const QString john = "For God so loved the world, that he gave his only begotten Son";
    // The list leaves out "that he gave his", so the search must be able to pass over words of the
    // text that have no entry.
    const QList<TaggedWord> johnWords = {{1, "For", {}},
                                         {2, "God", {"G2316"}},
                                         {3, "so", {}},
                                         {4, "loved", {"G25"}},
                                         {5, "the world", {"G3588", "G2889"}},
                                         {6, "only begotten", {"G3439"}},
                                         {7, "Son", {"G5207"}}};
    // A word the text spells otherwise is passed over without putting later marks out of step.
    const QList<TaggedWord> misspelt = {{1, "Fore", {"G1"}}, {2, "loved", {"G25"}}};
    // Ranges are a start and a length counted from 0: "keeper" begins at character 52 and has 6
    // letters. A phrase is one range, so "the world" is 9 characters from 17, including its space.
    struct Case {
        const char* name;
        const QString& text;
        const QList<TaggedWord>& words;
        QString number;
        QList<desk::TextRange> ranges;
    } cases[] = {
        {"the word itself, not the 'a' inside 'again' or 'bare'", gen4, gen4Words, "H7462", {{52, 6}}},
        {"every occurrence of a repeated word", gen4, gen4Words, "H1893", {{31, 4}, {41, 4}}},
        {"a number in any letter case", gen4, gen4Words, "h3254", {{8, 5}}},
        {"a number the verse does not hold", gen4, gen4Words, "H430", {}},
        {"a phrase tagged with two numbers", john, johnWords, "G2889", {{17, 9}}},
        {"a phrase tagged once", john, johnWords, "G3439", {{45, 13}}},
        {"after a word the text lacks", john, misspelt, "G25", {{11, 5}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desk::WordLookup::rangesOf(c.text, c.words, c.number), c.ranges) << c.name;
}

// The same lookup with the verse's words taken from the Strong's store by verse id. An empty word
// gives nothing here as well.
TEST_F(NoteActionsTest, WordLookupOverTheStrongsStore) {
    EXPECT_EQ(desk::WordLookup::strongsFor(desk->stores().strongs(), "loved", 43003016), "G25");
    EXPECT_EQ(desk::WordLookup::strongsFor(desk->stores().strongs(), "begot", 43003016),
              std::nullopt);  // untagged here
    EXPECT_EQ(desk::WordLookup::strongsFor(desk->stores().strongs(), "", 43003016), std::nullopt);
}

}  // namespace
