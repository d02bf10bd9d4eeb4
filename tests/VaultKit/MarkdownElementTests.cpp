/*
 * Checks which Markdown elements a scan finds, where they lie and which of their characters are
 * concealed. render turns the element list into one line of text, and a table compares that line
 * for each input, so order, ranges and hidden marks are tested together. A last test looks at the
 * order alone. Elements may overlap: a callout's lines are also reported as quotes.
 */
#include "VaultKit/MarkdownElement.h"

#include <gtest/gtest.h>

using namespace VaultKit;
using Type = MarkdownElement::Type;

namespace {

// "kind[payload]@location+length{concealed…}" per element, in list order, so one line shows a case.
QString render(const QString& text) {
    // Nothing is sorted here, so the order of the scan's list is part of what the table checks.
    QStringList parts;
    for (const MarkdownElement& e : MarkdownElement::scan(text)) {
        QString s;
        switch (e.kind.type) {
            case Type::heading:
                s = QStringLiteral("h%1").arg(e.kind.level);
                break;
            case Type::verseCallout:
                s = QStringLiteral("verse[%1]").arg(e.kind.label);
                break;
            case Type::citeCallout:
                s = QStringLiteral("cite[%1]").arg(e.kind.label);
                break;
            case Type::wikilink:
                // The bar is printed whenever an alias exists, even an empty one: [[a|]] gives
                // wiki[a|], while [[a]] gives wiki[a].
                s = QStringLiteral("wiki[%1%2]")
                        .arg(e.kind.target, e.kind.alias ? u'|' + *e.kind.alias : QString());
                break;
            case Type::bold:
                s = QStringLiteral("bold");
                break;
            case Type::italic:
                s = QStringLiteral("italic");
                break;
            case Type::code:
                s = QStringLiteral("code");
                break;
            case Type::quote:
                s = QStringLiteral("quote");
                break;
            case Type::callout:
                s = QStringLiteral("callout[%1:%2]").arg(e.kind.target, e.kind.label);
                break;
            case Type::verseNumber:
                s = QStringLiteral("vn");
                break;
        }
        // Location and length count UTF-16 units from the start of the text, as QString does.
        s += QStringLiteral("@%1+%2{").arg(e.range.location).arg(e.range.length);
        QStringList hidden;
        // Concealed ranges are shown as the text they cover, so a range off by one is visible.
        // {[!,]} means two ranges, with the callout's type word between them left in view.
        for (const TextRange& r : e.concealed) hidden.append(text.mid(r.location, r.length));
        s += hidden.join(u',') + u'}';
        parts.append(s);
    }
    return parts.join(u' ');
}

struct Case {
    const char* name;
    const char16_t* text;
    // Empty when the scan must find nothing.
    const char16_t* expected;
};

// In the three-line verse callout the quote lines are 20, 9 and 10 long and start at 0, 21 and 31,
// so the callout spans 0+41, line ends between them included. Its marker hides the space after it,
// or the line end when no label follows, and nothing more when the text stops there. A callout
// covers the whole run of quote lines, so in the builders' case the verse callout also spans the
// cite callout's line.
const Case cases[] = {
    {"level two heading", u"## Notes", u"h2@0+8{## }"},
    {"heading with a tab", u"###\tThree\nbody", u"h3@0+9{###\t}"},
    {"seven hashes", u"####### word", u""},
    {"hash then word", u"#tag here", u""},
    {"heading on a later line", u"x\n# T\n", u"h1@2+3{# }"},
    {"bold span", u"**strong**", u"bold@0+10{**,**}"},
    {"bold then italic", u"**b** and *i*", u"bold@0+5{**,**} italic@10+3{*,*}"},
    {"italic inside a word is none", u"a*b*c", u""},
    {"code span", u"use `x` here", u"code@4+3{`,`}"},
    {"code inside a fence", u"```\n`in`\n```", u"code@4+4{`,`}"},
    {"three quote lines", u"> a\n> b\n>c", u"quote@0+3{> } quote@4+3{> } quote@8+2{>}"},
    {"verse callout of three lines", u"> [!verse] John 3:16\n> For God\n> so loved",
     u"quote@0+20{> } quote@21+9{> } quote@31+10{> } verse[John 3:16]@0+41{[!verse] }"},
    {"cite callout label", u"> [!cite] Matthew Henry on John 3:16\n> text",
     u"quote@0+36{> } quote@37+6{> } cite[Matthew Henry on John 3:16]@0+43{[!cite] }"},
    {"bare marker has an empty label", u"> [!verse]\n> a",
     u"quote@0+10{> } quote@11+3{> } verse[]@0+14{[!verse]\n}"},
    {"marker ending the text hides only itself", u"> [!cite]", u"quote@0+9{> } cite[]@0+9{[!cite]}"},
    {"note callout with a title", u"> [!note] Keep this\n> body",
     u"quote@0+19{> } quote@20+6{> } callout[note:Keep this]@0+26{[!note] }"},
    {"callout without a title keeps its type word", u"> [!tip]\n> x",
     u"quote@0+8{> } quote@9+3{> } callout[tip:]@0+12{[!,]}"},
    {"the builders' callouts are not generic ones", u"> [!verse] Rom 8:28\n> [!cite] A on B",
     u"quote@0+19{> } quote@20+16{> } verse[Rom 8:28]@0+36{[!verse] } cite[A on B]@20+16{[!cite] }"},
    {"a callout needs its marker at the line start", u"x > [!note] T", u""},
    {"verse numbers of a numbered insert", u"> ^28^ And we ^29^", u"quote@0+18{> } vn@2+4{^,^} vn@14+4{^,^}"},
    {"no digits, too many, or a space: no verse number", u"^a^ ^1234^ ^ 2^", u""},
    {"wikilink", u"see [[ Prayer journal ]]", u"wiki[Prayer journal]@4+20{[[,]]}"},
    {"wikilink with alias", u"[[John 3:16|the verse]]", u"wiki[John 3:16|the verse]@0+23{[[John 3:16|,]]}"},
    {"empty alias", u"[[a|]]", u"wiki[a|]@0+6{[[a|,]]}"},
    {"heading part is no link", u"[[Note#Section]]", u""},
    {"overlapping elements all reported", u"# **[[A]]**", u"h1@0+11{# } bold@2+9{**,**} wiki[A]@4+5{[[,]]}"},
    {"unicode word before an asterisk", u"é*x*", u""},
};

}  // namespace

// The name of the case goes into the failure, since the two rendered lines do not say which input
// they came from.
TEST(MarkdownElementTest, ScansTheTableOfCases) {
    for (const Case& c : cases)
        EXPECT_EQ(render(QString::fromUtf16(c.text)), QString::fromUtf16(c.expected)) << c.name;
}

TEST(MarkdownElementTest, ListIsGroupedByPatternInTextOrder) {
    // The italic comes first in the text but the heading heads the list, and both bolds precede
    // it: the pattern decides first, the position only within a pattern. The > in the middle of a
    // line is no quote.
    const QString text = QStringLiteral("*i* **b**\n# H\n**c** `d` [[e]] > not a quote\n> q");
    QList<Type> types;
    for (const MarkdownElement& e : MarkdownElement::scan(text)) types.append(e.kind.type);
    EXPECT_EQ(types, (QList<Type>{Type::heading, Type::bold, Type::bold, Type::italic, Type::code,
                                  Type::quote, Type::wikilink}));
}
