/*
 * Checks the two steps of completing a wikilink: finding the partial target before the caret, and
 * turning that partial into a list of offers. References from the parser come ahead of note
 * titles, and the list as a whole is capped. Both steps answer with an optional, empty when there
 * is nothing to complete.
 */
#include "VaultKit/WikilinkCompletion.h"
#include "VaultTestSupport.h"

#include <gtest/gtest.h>

using namespace VaultKit;

namespace {

class WikilinkCompletionTest : public ::testing::Test {
protected:
    ReferenceParser parser{vaulttest::bookTable()};
    QStringList offered(const QString& partial, const QStringList& titles = {}) const {
        // Turns "no completions" into an empty list, so a test that must tell the two apart calls
        // completions() directly.
        return WikilinkCompletion::completions(partial, parser, titles).value_or(QStringList{});
    }
};

}  // namespace

TEST_F(WikilinkCompletionTest, RangeIsThePartialTargetAfterAnUnclosedOpening) {
    struct Case {
        const char16_t* text;
        qsizetype caret;
        std::optional<TextRange> expected;
    };
    // A range is start and length: in "see [[joh" the brackets take 4 and 5, so the target starts
    // at 6 and the caret at 9 makes it 3 long. A closed link, a line feed or a single closing
    // bracket after the opening gives no range, and neither does a caret beyond the end of the
    // text.
    const Case cases[] = {
        {u"see [[joh", 9, TextRange{6, 3}},
        {u"[[", 2, TextRange{2, 0}},
        {u"[[done]] and [[ne", 17, TextRange{15, 2}},
        {u"[[done]] after", 14, std::nullopt},
        {u"[[open\nnext line", 16, std::nullopt},
        {u"[[a] b", 6, std::nullopt},
        {u"x", 5, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WikilinkCompletion::range(QString::fromUtf16(c.text), c.caret), c.expected)
            << QString::fromUtf16(c.text).toStdString();
}

TEST_F(WikilinkCompletionTest, ReferencesFirstThenTitles) {
    EXPECT_EQ(offered(QStringLiteral("joh"), {QStringLiteral("Johnson notes"), QStringLiteral("Other")}),
              (QStringList{QStringLiteral("John"), QStringLiteral("Johnson notes")}));
    EXPECT_EQ(offered(QStringLiteral("John 3")),
              (QStringList{QStringLiteral("John 3"), QStringLiteral("John 3:1")}));
    EXPECT_EQ(offered(QStringLiteral("John 3:16")), QStringList{QStringLiteral("John 3:16")});
    // The short book name and the leading zero are both normalised in what is offered.
    EXPECT_EQ(offered(QStringLiteral("jn 03")),
              (QStringList{QStringLiteral("John 3"), QStringLiteral("John 3:1")}));
    EXPECT_EQ(offered(QStringLiteral("Nobook 3")), QStringList{});
    EXPECT_FALSE(WikilinkCompletion::completions(QStringLiteral("zzz"), parser, {}));
    EXPECT_EQ(offered(QStringLiteral("John"), {QStringLiteral("John")}), QStringList{QStringLiteral("John")})
        << "no repeats";
}

TEST_F(WikilinkCompletionTest, StopsAtTwelve) {
    QStringList titles;
    for (int i = 1; i <= 40; ++i) titles.append(QStringLiteral("Journal %1").arg(i));
    EXPECT_EQ(offered(QString(), titles), titles.mid(0, 12));
    const QStringList list = offered(QStringLiteral("jo"), titles);
    ASSERT_EQ(list.size(), 12);
    // The books come in Bible order, not alphabetically. These five leave room for seven titles
    // under the limit of twelve.
    EXPECT_EQ(list.mid(0, 5),
              (QStringList{QStringLiteral("Joshua"), QStringLiteral("Job"), QStringLiteral("Joel"),
                           QStringLiteral("Jonah"), QStringLiteral("John")}));
    EXPECT_EQ(list.mid(5), titles.mid(0, 7));
}
