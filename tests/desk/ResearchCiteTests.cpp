/*
 * Checks the labels and quoted callouts made when scripture, commentary, dictionary, lexicon or
 * library text is cited in a note. The citer here has a canon but no stores, so book names resolve
 * while work titles fall back to ids such as "mhc" or to a general word. Each block is a heading
 * line followed by the cleaned text, with "> " before the lines.
 */
#include "desk/ResearchCite.h"

#include <gtest/gtest.h>

using desk::ResearchCite;

namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }

ResearchCite storeless() {
    ResearchCite cite;
    cite.canon = corpus::Canon(
        {{1, "Genesis", "genesis", 50}, {43, "John", "john", 21}, {45, "Romans", "romans", 16}});
    return cite;
}

// Zeros in a hit carry meaning: chapter 0 is the book's introduction, and verse 0 is the overview
// of a chapter. The text mixes emphasis, a link and a paragraph break, so quoting it exercises the
// cleaning too.
corpus::CommentaryHit hit(std::int64_t chapter, std::int64_t from, std::int64_t to) {
    return {7, "mhc", 43, chapter, from, to, "For **God** so loved\n\nthe [world](verse://43003016)."};
}

TEST(ResearchCite, Labels) {
    const ResearchCite cite = storeless();
    EXPECT_EQ(cite.verseLabel(45, 1, 17), u8("Romans 1:17"));
    EXPECT_EQ(cite.verseLabel(99, 2, 3), u8("? 2:3"));
    EXPECT_EQ(cite.commentaryReference(hit(0, 0, 0)), u8("John (introduction)"));
    EXPECT_EQ(cite.commentaryReference(hit(3, 0, 0)), u8("John 3 (overview)"));
    // A range shows both ends, and when they are equal, as in the next line, it shrinks to a
    // single verse.
    EXPECT_EQ(cite.commentaryReference(hit(3, 16, 18)), u8("John 3:16–18"));
    EXPECT_EQ(cite.commentaryReference(hit(3, 16, 16)), u8("John 3:16"));
    EXPECT_EQ(cite.commentaryTitle(hit(3, 16, 16)), u8("mhc on John 3:16"));
    EXPECT_EQ(cite.workTitle(u8("calvin-institutes")), u8("calvin-institutes"));
    EXPECT_EQ(ResearchCite::librarySectionTitle({1, "w", 1, "Book I", "Of God", ""}), u8("Book I · Of God"));
    // An empty book heading drops the separator as well, so no stray dot comes before the title.
    EXPECT_EQ(ResearchCite::librarySectionTitle({1, "w", 1, "", "Of God", ""}), u8("Of God"));
}

TEST(ResearchCite, BlocksWithoutStores) {
    const ResearchCite cite = storeless();
    EXPECT_EQ(cite.citeVerseBlock({43003016, 43, 3, 16, "  For God so loved the world.\n"}),
              u8("> [!verse] John 3:16\n> For God so loved the world."));
    EXPECT_EQ(cite.citeCommentaryBlock(hit(3, 16, 16)),
              u8("> [!cite] mhc on John 3:16\n> For God so loved the world."));
    // Dictionary text is joined into one line: emphasis marks go and the line break becomes a
    // blank.
    EXPECT_EQ(cite.citeDictionaryBlock({1, "easton", "grace", "Grace", "Free *favour*,\nundeserved."}),
              u8("> [!cite] Dictionary on Grace\n> Free favour, undeserved."));
    // Lexicon text keeps its paragraphs. The empty line between them still needs its ">", because
    // a bare empty line would end the quote in Markdown.
    EXPECT_EQ(ResearchCite::citeLexiconBlock(
                  {"G25", "ἀγαπάω", "agapáō", "", "to love\n\n(in a social sense)", "", ""}),
              u8("> [!cite] Strong’s G25 ἀγαπάω (agapáō)\n> to love\n>\n> (in a social sense)"));
    // Library text keeps its line breaks but loses the indentation of each line.
    EXPECT_EQ(cite.citeLibraryBlock({1, "inst", 1, "Book I", "Of God", "line one\n  line two"}),
              u8("> [!cite] inst on Book I · Of God\n> line one\n> line two"));
    // A quote that cleans to nothing gives no callout.
    EXPECT_EQ(cite.citeDictionaryBlock({1, "easton", "x", "X", " ** "}), QString());
}

}  // namespace
