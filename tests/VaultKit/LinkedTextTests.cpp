/*
 * Turns note text into runs of text, link and style, and decides which link targets may be opened.
 * linkedText resolves the inline markup and links the scripture references it finds; when
 * InlineMarkdown::parse rejects the markup, the whole text comes back as one plain run. LinkTarget
 * then sorts a link's raw address into a verse, a system link or neither.
 */
#include "VaultKit/LinkedText.h"

#include <gtest/gtest.h>

using namespace VaultKit;

namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }

// An empty link and zero intents mark a run as plain text, so the expected lists need no separate
// kind.
InlineRun plain(const char* text) { return {u8(text), QString(), 0}; }
// The intents are bit flags: nested markup combines them, as in strong | emphasis for the b of **a
// *b* c**.
InlineRun styled(const char* text, unsigned intents) { return {u8(text), QString(), intents}; }
InlineRun linked(const char* text, const char* link, unsigned intents = 0) {
    return {u8(text), u8(link), intents};
}

struct LinkedCase {
    const char* name;
    const char* input;
    QList<InlineRun> expected;
};

TEST(LinkedText, RendersReferencesAndInlineMarkdown) {
    // Neighbouring text of the same style and link forms one run, even where escapes were removed:
    // \*not\* \[x\] gives the single run *not* [x]. A change of style splits a link in two, and
    // both halves keep its address.
    const LinkedCase cases[] = {
        {"no markup", "Grace is unmerited favour.", {plain("Grace is unmerited favour.")}},
        {"blank line between notes", "First note.\n\nSecond note.", {plain("First note.\n\nSecond note.")}},
        {"block markers stay text",
         "# Heading\n- item\n> quote\n1. one",
         {plain("# Heading\n- item\n> quote\n1. one")}},
        {"spaces kept", "  two  spaces\n", {plain("  two  spaces\n")}},
        {"strong then a verse",
         "**Beginning** see Genesis 1:1.",
         {styled("Beginning", InlineRun::strong), plain(" see "), linked("Genesis 1:1", "verse://1001001"),
          plain(".")}},
        {"unresolved references plain", "Hezzle 3:4 and Jude 2:1", {plain("Hezzle 3:4 and Jude 2:1")}},
        {"emphasis, code and a web link",
         "*so* `loved` [site](https://example.org/a)",
         {styled("so", InlineRun::emphasis), plain(" "), styled("loved", InlineRun::code), plain(" "),
          linked("site", "https://example.org/a")}},
        {"styled link label",
         "[**Rom** 1:17](verse://45001017)",
         {linked("Rom", "verse://45001017", InlineRun::strong), linked(" 1:17", "verse://45001017")}},
        {"unmatched delimiters are text",
         "a * b ** c _d snake_case_name 2*3",
         {plain("a * b ** c _d snake_case_name 2*3")}},
        {"escapes", "\\*not\\* \\[x\\]", {plain("*not* [x]")}},
        {"brackets without destination", "[sic] and [a]", {plain("[sic] and [a]")}},
        {"nested emphasis",
         "**a *b* c**",
         {styled("a ", InlineRun::strong), styled("b", InlineRun::strong | InlineRun::emphasis),
          styled(" c", InlineRun::strong)}},
        // Rejected texts come back exactly as given, references unlinked.
        {"unclosed code span", "see `Rom 8:28", {plain("see `Rom 8:28")}},
        {"unclosed link destination",
         "[John 3:16](verse://43003016",
         {plain("[John 3:16](verse://43003016")}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(LinkedText::linkedText(u8(c.input)), c.expected) << c.name;
}

TEST(InlineMarkdown, RejectsTheDefinedFailures) {
    // A code span closes only at a run of as many backticks as opened it, so neither the pair nor
    // the single one here finds its partner.
    EXPECT_FALSE(InlineMarkdown::parse(u"a `` b ` c"));
    EXPECT_FALSE(InlineMarkdown::parse(u"[a](b"));
    QString deep;
    // Counting up to and including maxDepth nests the links one level deeper than allowed.
    for (int i = 0; i <= InlineMarkdown::maxDepth; ++i) deep += QStringLiteral("[");
    deep += QStringLiteral("x");
    for (int i = 0; i <= InlineMarkdown::maxDepth; ++i) deep += QStringLiteral("](y)");
    EXPECT_FALSE(InlineMarkdown::parse(deep));
    // The single backtick is content here, because the span opened with two and ends at the next
    // two.
    EXPECT_TRUE(InlineMarkdown::parse(u"`` a ` b ``"));
}

TEST(LinkTarget, ClassifiesRawHrefs) {
    using Kind = LinkTarget::Kind;
    const struct {
        const char* href;
        LinkTarget expected;
    } cases[] = {
        {"verse://45001017", {Kind::verse, 45001017}},
        {"verse://+5", {Kind::verse, 5}},
        {"verse://abc", {}},
        {"verse://", {}},
        {"VERSE://1", {}},
        {"verse://99999999999999999999", {}},
        {"https://example.org/x", {Kind::system, 0}},
        {"http://example.org", {Kind::system, 0}},
        {"mailto:someone@example.org", {Kind::system, 0}},
        {"file:///etc/passwd", {}},
        {"/usr/share/applications/evil.desktop", {}},
        {"evil-scheme://run", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(LinkTarget::classify(u8(c.href)), c.expected) << c.href;
}

}  // namespace
