/*
 * Compares the strings that NoteScaffold builds (labels, note bodies, titles, file names) with
 * literals written out in full. Both tests are tables: a row holds a call's result and the text it
 * must equal, and one loop checks them all, so a failing row doesn't hide the rows after it. The
 * match is exact, blanks and line ends included, so a changed template needs its literal changed
 * too. The tests share no state and touch no vault.
 */
#include "VaultKit/NoteScaffold.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace VaultKit;

namespace {

// Decodes a literal as UTF-8 at run time. The parenthesis after the name matters: written directly
// against a quote, u8 would be the language's literal prefix instead of a call to this function.
QString u8(const char* text) { return QString::fromUtf8(text); }

// The result is stored, not the call, so every scaffold in the table is built before the first
// comparison runs. The expected side stays a plain literal and is decoded in the loop.
struct ScaffoldCase {
    const char* what;
    QString actual;
    const char* expected;  // UTF-8
};

TEST(NoteScaffold, EveryScaffoldEqualsItsLiteral) {
    // Rows pair ordinary input with its edge. Captured text "\nIn the beginning " is trimmed and
    // quoted above its link, while "  " trims to nothing and leaves the bare link. Trailing blanks
    // in the literals count: the passage study note ends in "- " with no line end after it.
    const ScaffoldCase cases[] = {
        {"label with verse", NoteScaffold::referenceLabel(u8("John"), 3, 16), "John 3:16"},
        {"label of a chapter", NoteScaffold::referenceLabel(u8("John"), 3), "John 3"},
        {"file-safe label", NoteScaffold::fileSafeReferenceLabel(u8("John"), 3, 16), "John 3.16"},
        {"file-safe chapter", NoteScaffold::fileSafeReferenceLabel(u8("Song of Solomon"), 2),
         "Song of Solomon 2"},

        {"quote block keeps a blank line as a quoted line",
         NoteScaffold::quoteBlock(u8("For God so loved\n\nthe world"), u8("John 3:16")),
         "> For God so loved\n> \n> the world\n> — [[John 3:16]]\n"},
        {"quote block leaves the text's own blanks", NoteScaffold::quoteBlock(u8("  indented"), u8("Ps 23")),
         ">   indented\n> — [[Ps 23]]\n"},

        {"verse note with text", NoteScaffold::referenceNote(u8("Romans"), 8, 28, u8("  And we know\n")),
         "---\nrefs: [Romans 8:28]\n---\n\n> And we know\n> — [[Romans 8:28]]\n\n"},
        {"chapter note without text",
         NoteScaffold::referenceNote(u8("Romans"), 8, std::nullopt, std::nullopt),
         "---\nrefs: [Romans 8]\n---\n\n"},
        {"note whose text is only blanks", NoteScaffold::referenceNote(u8("Romans"), 8, 1, u8(" \n\t\n ")),
         "---\nrefs: [Romans 8:1]\n---\n\n"},

        {"captured verse", NoteScaffold::captureBlock(u8("\nIn the beginning "), u8("Genesis"), 1, 1),
         "\n> In the beginning\n> — [[Genesis 1:1]]\n"},
        {"captured nothing links bare", NoteScaffold::captureBlock(u8("  "), u8("Genesis"), 1, 1),
         "\n[[Genesis 1:1]]\n"},

        {"question escapes quotes in the front matter only",
         NoteScaffold::questionNote(u8("  What is \"faith\"? \n")),
         "---\nquestion: \"What is \\\"faith\\\"?\"\n---\n\n# What is \"faith\"?\n\n"},

        {"word study with occurrences",
         NoteScaffold::wordStudyNote(u8("חֶסֶד"), u8("chesed"), u8("H2617"), u8(" kindness \n"),
                                     {u8("Ruth 1:8"), u8("Ps 136:1")}),
         "---\nlemma: חֶסֶד\nstrongs: H2617\n---\n\n# חֶסֶד (chesed)\n\n> kindness\n"
         "\n## Occurrences\n\n- [[Ruth 1:8]]\n- [[Ps 136:1]]\n"},
        {"word study without references ends with the definition",
         NoteScaffold::wordStudyNote(u8("λόγος"), u8("logos"), u8("G3056"), u8("word"), {}),
         "---\nlemma: λόγος\nstrongs: G3056\n---\n\n# λόγος (logos)\n\n> word\n"},
        {"word-study title folds accents and slashes",
         NoteScaffold::wordStudyTitle(u8("ʼĕlōhîm/Élohim"), u8("H430")), "ʼelohim-Elohim (H430)"},

        {"place note",
         NoteScaffold::entityNote(u8("Bethel"), u8("place"), {u8("Identified with Beitin (80%)")},
                                  {u8("Genesis 28:19")}),
         "---\nplace: Bethel\n---\n\n# Bethel\n- Identified with Beitin (80%)\n\n## Mentions\n\n- [[Genesis "
         "28:19]]\n"},
        {"bare entity note ends after its heading",
         NoteScaffold::entityNote(u8("Abel"), u8("person"), {}, {}), "---\nperson: Abel\n---\n\n# Abel\n"},

        {"passage study note", NoteScaffold::passageStudyNote(u8("Romans 8"), u8("2024-05-01")),
         "---\npassage: Romans 8\nstudy-started: 2024-05-01\n---\n\n# Romans 8 — Study\n\n> [[Romans 8]]\n\n"
         "## Observations\n\n- \n\n## Questions\n\n- \n\n## Cross-References\n\n- \n\n"
         "## From the Commentators\n\n- \n\n## Application\n\n- "},
        {"passage study title", NoteScaffold::passageStudyTitle(u8("Romans 8")), "Romans 8 Study"},

        {"study-log header", NoteScaffold::studyLogHeader(u8("1 May 2024")), "# Study Log — 1 May 2024\n"},
        {"study-log entry",
         NoteScaffold::studyLogEntry(u8("09:30"), u8("25 min"), u8("\n Grace.\n"),
                                     {u8("Romans 8"), u8("John 3")}),
         "\n## 09:30 · 25 min\n\nGrace.\n\nRead: Romans 8 · John 3\n"},
        {"study-log entry, links only",
         NoteScaffold::studyLogEntry(u8("09:30"), u8("5 min"), u8(" "), {u8("Ps 1")}),
         "\n## 09:30 · 5 min\n\n\nRead: Ps 1\n"},
        {"empty study-log entry is its heading and a blank line",
         NoteScaffold::studyLogEntry(u8("21:05"), u8("1 h 2 min"), u8(""), {}), "\n## 21:05 · 1 h 2 min\n\n"},
    };
    // The row's description is printed on failure, as the two strings alone may not tell which
    // call made them.
    for (const ScaffoldCase& c : cases) EXPECT_EQ(c.actual, u8(c.expected)) << c.what;
}

TEST(NoteScaffold, FileNamesAreSafeAndShort) {
    // Placed so that the cut falls on a blank: 79 letters, a blank and 20 more letters make 100
    // characters, the first 80 end in that blank, and trimming it leaves these 79.
    const QString a79 = QString(79, u'a');
    // One grapheme of two code points ("e" and a combining acute) and one of four code units.
    const QString eAcute = QStringLiteral("e\u0301");
    // A thumb and a skin tone, each a surrogate pair, so one visible character is four UTF-16
    // units long.
    const QString thumb = QString::fromUtf8("👍🏽");
    QString combined, thumbs;
    // 100 visible characters in 200 units. The name keeps 80 of them, hence left(160); a cut
    // counted in units would keep 40.
    for (int i = 0; i < 100; ++i) combined += eAcute;
    // 90 visible characters in 360 units, of which 80 characters, or 320 units, must remain.
    for (int i = 0; i < 90; ++i) thumbs += thumb;

    // Both sides are QString here because some rows are computed from the strings above, not
    // written as literals.
    const struct {
        const char* what;
        QString title;
        QString expected;
    } cases[] = {
        {"forbidden characters go", u8("a:b/c"), u8("abc")},
        {"all thirteen", u8("x/\\:?\"*<>|[]#^y"), u8("xy")},
        {"nothing left gives the fallback", u8(" :: ?? / "), u8("Research")},
        {"empty title", QString(), u8("Research")},
        {"white space collapses after trimming", u8("  Romans\t\n 8 \u00a0\u3000 Study  "),
         u8("Romans 8 Study")},
        {"dots and hyphens stay", u8("Romans 8.28 - Study"), u8("Romans 8.28 - Study")},
        {"100 characters cut to 80, blank at the cut trimmed", a79 + u' ' + QString(20, u'b'), a79},
        {"exactly 80 stay", QString(80, u'c'), QString(80, u'c')},
        {"cut counts user-perceived characters", combined, combined.left(160)},
        {"surrogate clusters are never split", thumbs, thumbs.left(80 * thumb.size())},
    };
    for (const auto& c : cases) EXPECT_EQ(NoteScaffold::fileName(c.title), c.expected) << c.what;
}

}  // namespace
