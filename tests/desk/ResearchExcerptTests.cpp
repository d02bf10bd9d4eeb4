/*
 * Checks how stored Markdown becomes short plain text for result rows, and which words of a
 * passage are picked out for a search. Whole excerpts and cut full-text snippets have separate
 * functions, because a snippet can begin or end in the middle of a link. The expected strings pin
 * what is removed and also what has to survive.
 */
#include "desk/ResearchExcerpt.h"

#include <gtest/gtest.h>

using desk::ResearchExcerpt;
using desk::TextRange;

namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }

TEST(ResearchExcerpt, PlainExcerpt) {
    // The removal is narrow: links keep their words, asterisks go and runs of white space become
    // one blank. Headings, underscores and code marks stay, an image keeps its "!", and a link
    // without words is left as it is.
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"See [John 3:16](verse://43003016).", "See John 3:16."},
        {"**bold** and *italic* and ***both***", "bold and italic and both"},
        {"one\n\ntwo", "one two"},
        {"  padded \t", "padded"},
        {"[](x) stays", "[](x) stays"},
        {"# Head _under_ `code` ![img](a.png)", "# Head _under_ `code` !img"},
        {"", ""},
        {" \n\t ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResearchExcerpt::plainExcerpt(u8(c.input)), u8(c.expected)) << c.input;
}

// Full-text snippets cut links at word boundaries; what is left of a cut link keeps only its words.
TEST(ResearchExcerpt, PlainSnippetDropsTheLinksASnippetCut) {
    // A cut can leave just the end of a link target, as in "19084006)", which is dropped while the
    // ellipsis stays. Short numbers before a bracket, such as "2)" or "1611)", are ordinary text
    // and must not be taken for one.
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"…84:6](verse://19084006); R.V., “valley of weeping,”", "…84:6; R.V., “valley of weeping,”"},
        {"…verse://19084006); R.V.", "…; R.V."},
        {"…19084006) the valley", "… the valley"},
        {"the valley of [Ps. 84:6](verse://19084…", "the valley of Ps. 84:6…"},
        {"the valley of [Ps. 84:6](verse…", "the valley of Ps. 84:6…"},
        {"the valley of [Ps. 84…", "the valley of Ps. 84…"},
        {"…6](verse://19084006) and [Judg. 2:1](verse://7002001) and [Ps…", "…6 and Judg. 2:1 and Ps…"},
        {"whole [John 3:16](verse://43003016) link", "whole John 3:16 link"},
        // Not link remnants: kept.
        {"(2) to be a harvest", "(2) to be a harvest"},
        {"…2) to be a harvest thanksgiving", "…2) to be a harvest thanksgiving"},
        {"in 1611) and after", "in 1611) and after"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResearchExcerpt::plainSnippet(u8(c.input)), u8(c.expected)) << c.input;
}

// Turns the ranges back into words, so a wrong start or length shows up as wrong text.
QStringList bolded(const QString& passage, const QStringList& terms) {
    QStringList words;
    for (const TextRange& r : ResearchExcerpt::emphasised(passage, terms))
        words << passage.mid(r.start, r.length);
    return words;
}

TEST(ResearchExcerpt, Emphasis) {
    // A term matches the beginning of a word and the whole word is marked, so "love" marks
    // "loved".
    EXPECT_EQ(bolded(u8("God so loved the world; love is kind"), {"love"}), QStringList({"loved", "love"}));
    EXPECT_EQ(bolded(u8("Grace, graceful, gracious"), {"grace"}), QStringList({"Grace", "graceful"}));
    // "lovingkindness" shares just "lov" with the term, so it is not marked.
    EXPECT_EQ(bolded(u8("Love lovingkindness loveth"), {"love"}), QStringList({"Love", "loveth"}));
    // The passage is compared without regard to case but the terms are not, so callers have to
    // pass them in lower case.
    EXPECT_TRUE(bolded(u8("Love and love"), {"Love"}).isEmpty());
    // A straight apostrophe belongs to the word, while a curly one ends it, so the second match is
    // just "God".
    EXPECT_EQ(bolded(u8("God's word, God’s word"), {"god"}), QStringList({"God's", "God"}));
    // Ranges follow the passage's order, not the order of the terms.
    EXPECT_EQ(bolded(u8("faith hope charity"), {"hope", "fa"}), QStringList({"faith", "hope"}));
    EXPECT_TRUE(bolded(u8("God so loved"), {}).isEmpty());
    EXPECT_TRUE(bolded(u8("— … —"), {"a"}).isEmpty());
}

}  // namespace
