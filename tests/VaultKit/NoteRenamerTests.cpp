/*
 * Checks how links to a renamed note are rewritten. The names a note can be linked by are gathered
 * from its path and title with aliases(), and rewrite() then replaces the targets in a text that
 * match one of them, returning the text and the number of links matched. Tables of cases cover
 * what is kept, what is left alone and what is counted.
 */
#include "VaultKit/NoteRenamer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace VaultKit;

namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }

TEST(NoteRenamer, AliasesAreTitleFileNameAndPath) {
    EXPECT_EQ(NoteRenamer::aliases(u8("Studies/Romans 8 Study.md"), u8("Life in the Spirit")),
              (QSet<QString>{u8("Life in the Spirit"), u8("Romans 8 Study"), u8("Studies/Romans 8 Study")}));
    // Equal names collapse; only the last dot of the file name starts its extension.
    EXPECT_EQ(NoteRenamer::aliases(u8("Old.md"), u8("Old")), (QSet<QString>{u8("Old")}));
    // The dot in the folder "v1.2" and the first one in "Notes.draft.md" stay, and the title keeps
    // its blanks.
    EXPECT_EQ(NoteRenamer::aliases(u8("v1.2/Notes.draft.md"), u8(" Draft ")),
              (QSet<QString>{u8(" Draft "), u8("Notes.draft"), u8("v1.2/Notes.draft")}));
}

TEST(NoteRenamer, RewritesEveryLinkByAnyName) {
    const QSet<QString> romans =
        NoteRenamer::aliases(u8("Studies/Romans 8 Study.md"), u8("Life in the Spirit"));
    const QSet<QString> old = NoteRenamer::aliases(u8("Old.md"), u8("Old"));
    const struct {
        const char* what;
        // A reference is enough: the first sets are locals that outlive the table, and the
        // temporary set in the Unicode row lives as long as the array, because brace
        // initialization binds it to this member.
        const QSet<QString>& names;
        const char* newTarget;
        const char* text;
        const char* expected;
        int count;
    } cases[] = {
        {"alias kept", old, "New", "see [[old|see]] here", "see [[New|see]] here", 1},
        {"heading kept", old, "New", "[[Old#Part 2]]", "[[New#Part 2]]", 1},
        {"heading and alias kept", old, "New", "[[ OLD #Part 2|there]]", "[[New#Part 2|there]]", 1},
        {"self-link in the renamed note's own text", old, "New", "# Old\nBack to [[Old]].\n",
         "# Old\nBack to [[New]].\n", 1},
        {"file name, any case", romans, "Romans 8 Notes", "[[romans 8 study]]", "[[Romans 8 Notes]]", 1},
        {"path with blanks around it", romans, "Romans 8 Notes", "[[ Studies/Romans 8 Study |my study]]",
         "[[Romans 8 Notes|my study]]", 1},
        {"title", romans, "Romans 8 Notes", "[[Life in the Spirit#Verse 2]]", "[[Romans 8 Notes#Verse 2]]",
         1},
        {"several links, others untouched", romans, "R8",
         "[[Romans]] and [[Romans 8 Study]], [[Romans 8 Study.md]]; [[Life in the Spirit]]",
         "[[Romans]] and [[R8]], [[Romans 8 Study.md]]; [[R8]]", 2},
        {"full Unicode lower-casing", NoteRenamer::aliases(u8("ÆSIR.md"), u8("ÆSIR")), "Gods",
         "[[æsir]] [[ÆSIR]]", "[[Gods]] [[Gods]]", 2},
    };
    // Matching ignores case and blanks around the target, and only the target is replaced: "[[ OLD
    // #Part 2|there]]" loses its blanks but keeps heading and alias. The count covers rewritten
    // links only, so the row with four links expects 2.
    for (const auto& c : cases) {
        const auto result = NoteRenamer::rewrite(u8(c.text), c.names, u8(c.newTarget));
        EXPECT_EQ(result.text, u8(c.expected)) << c.what;
        EXPECT_EQ(result.count, c.count) << c.what;
    }
}

TEST(NoteRenamer, TextWithoutQualifyingLinksComesBackIdentical) {
    const QSet<QString> old = NoteRenamer::aliases(u8("Old.md"), u8("Old"));
    const struct {
        const char* what;
        const char* text;
        QSet<QString> names;
    } cases[] = {
        {"no links", "plain text about Old", old},
        {"extension in the target", "[[Old.md]]", old},
        {"link broken across a line", "[[Ol\nd]] and [[Old\n]]", old},
        {"another note", "[[Older]] [[Old Testament#Old]]", old},
        {"no names", "[[Old]]", {}},
        {"blank names match nothing", "[[Old]]", {u8("  ")}},
    };
    // Names are compared with the whole target, so "Older" does not match "Old", nor does a
    // heading called "Old" under another note.
    for (const auto& c : cases) {
        const QString text = u8(c.text);
        const auto result = NoteRenamer::rewrite(text, c.names, u8("New"));
        EXPECT_EQ(result.count, 0) << c.what;
        EXPECT_EQ(result.text, text) << c.what;
        // QString shares its buffer between copies and constData() does not detach, so equal
        // pointers prove that no new text was built.
        EXPECT_EQ(result.text.constData(), text.constData()) << c.what << ": the same text, not a copy";
    }
}

TEST(NoteRenamer, RenamingToTheSameNameCountsButChangesNothing) {
    // A count above zero therefore does not mean that the text differs; compare the texts to learn
    // that.
    const auto result = NoteRenamer::rewrite(u8("[[Old|x]]"), {u8("Old")}, u8("Old"));
    EXPECT_EQ(result.text, u8("[[Old|x]]"));
    EXPECT_EQ(result.count, 1);
}

}  // namespace
