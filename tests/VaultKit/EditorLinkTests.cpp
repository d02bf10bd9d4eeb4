#include "VaultKit/EditorLink.h"
#include "VaultKit/LinkURL.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace VaultKit;

namespace VaultKit {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in EditorLink's own
// namespace; in the anonymous one below it would not be found.
void PrintTo(const EditorLink& link, std::ostream* os) {
    *os << (link.kind == EditorLink::Kind::verse ? "verse " : "wiki ") << link.id << " \""
        << link.target.toStdString() << '"';
}
}  // namespace VaultKit

namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }

TEST(EditorLink, LinksRoundTripThroughTheirURLs) {
    EXPECT_EQ(EditorLink::verseURL(43003016), u8("velmaran://verse/43003016"));
    EXPECT_EQ(EditorLink::wikiURL(u8("Prayer journal")), u8("velmaran://wiki?t=Prayer%20journal"));

    // Characters with a meaning in a query (& = ? # + %) come back whole only if the URL escapes
    // them. The empty target has to return as a link too, not as a refusal.
    const EditorLink links[] = {
        EditorLink::verse(43003016),
        EditorLink::verse(45008028),
        EditorLink::verse(-5),
        EditorLink::verse(std::numeric_limits<std::int64_t>::max()),
        EditorLink::verse(std::numeric_limits<std::int64_t>::min()),
        EditorLink::wiki(u8("Prayer journal")),
        EditorLink::wiki(u8("Q&A = answers? #1 + 50% / more")),
        EditorLink::wiki(u8("Studies/Römer 8 — 𝔸")),
        EditorLink::wiki(u8("")),
    };
    for (const EditorLink& link : links)
        EXPECT_EQ(EditorLink::fromURL(link.url()), link) << link.url().toStdString();
}

TEST(EditorLink, ReadsOnlyWellFormedEditorURLs) {
    // The first t decides: t=A%2FB&t=second gives A/B, while t&t=late is refused because its first
    // t has no value. A plus sign stays a plus sign. The verse id is the last part of the path,
    // and query and fragment are ignored.
    const struct {
        const char* url;
        std::optional<EditorLink> link;
    } cases[] = {
        {"velmaran://verse/43003016", EditorLink::verse(43003016)},
        {"velmaran://verse/+43003016", EditorLink::verse(43003016)},
        {"velmaran://verse/x/43003016?from=preview#top", EditorLink::verse(43003016)},
        {"velmaran://wiki?x=1&t=A%2FB&t=second", EditorLink::wiki(u8("A/B"))},
        {"velmaran://wiki/?t=a+b", EditorLink::wiki(u8("a+b"))},
        {"velmaran://wiki?t=", EditorLink::wiki(u8(""))},
        // Refused.
        {"velmaran://verse/abc", std::nullopt},
        {"velmaran://verse/", std::nullopt},
        {"velmaran://verse", std::nullopt},
        {"velmaran://verse/12a", std::nullopt},
        {"velmaran://verse/-", std::nullopt},
        {"velmaran://verse/ 12", std::nullopt},
        {"velmaran://verse/9223372036854775808", std::nullopt},
        {"velmaran://verse/-9223372036854775809", std::nullopt},
        {"velmaran://verse/99999999999999999999999", std::nullopt},
        {"velmaran://other/1", std::nullopt},
        {"velmaran:///43003016", std::nullopt},
        {"velmaran:verse/43003016", std::nullopt},
        {"Velmaran://verse/43003016", std::nullopt},
        {"verse://43003016", std::nullopt},
        {"https://verse/43003016", std::nullopt},
        {"velmaran://wiki?t", std::nullopt},
        {"velmaran://wiki?s=Prayer", std::nullopt},
        {"velmaran://wiki", std::nullopt},
        {"velmaran://wiki?t&t=late", std::nullopt},
        {"", std::nullopt},
        {"://verse/1", std::nullopt},
        {"43003016", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(EditorLink::fromURL(u8(c.url)), c.link) << c.url;
}

TEST(EditorLink, SignedDecimalsStopAtTheEdgesOf64Bits) {
    // The negative side reaches one further than the positive, so 9223372036854775808 is refused
    // without a minus sign and read with one.
    const struct {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"0", 0},
        {"-0", 0},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
        {"١٢", std::nullopt},  // digits of another script
        {"--1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(readSignedDecimal(u8(c.text)), c.value) << c.text;
}

}  // namespace
