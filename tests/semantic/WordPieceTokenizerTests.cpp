/*
 * Pins down the tokenizer from vocabulary text to final identifiers. The first tests cover how
 * lines become identifiers and how text is normalised and split; the later ones run encode, which
 * wraps the resulting pieces in the [CLS] and [SEP] identifiers and cuts them to the maximum
 * length. Most vocabularies are written inline, so an expected identifier can be counted off from
 * the line order, starting at 0. The last two tests use the shared semantic fixtures to compare
 * with stored reference identifiers and to load a vocabulary from disk.
 */
#include "SemanticFixture.h"
#include "semantic/SemanticError.h"
#include "semantic/WordPieceTokenizer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QTemporaryDir>

using semantic::WordPieceTokenizer;
using Ids = QList<std::int32_t>;

namespace {

using namespace std::string_view_literals;

}  // namespace

TEST(WordPieceTokenizer, VocabularyLinesCountLikeTheFileDoes) {
    struct Case {
        const char* text;
        QHash<QString, std::int32_t> vocab;
    };
    const Case cases[] = {
        {"a\nb\n", {{"a", 0}, {"b", 1}}},                    // the final line feed adds nothing
        {"a\n\nb", {{"a", 0}, {"b", 1}}},                    // a blank line after the first uses no id
        {"a\n  \nb", {{"a", 0}, {"", 1}, {"b", 2}}},         // a line of spaces is the empty token
        {"\na\n", {{"", 0}, {"a", 1}}},                      // an empty first line is the empty token
        {"a\r\nb\r\n", {{"a", 0}, {"b", 1}}},                // CRLF line ends
        {"a\nb\na", {{"a", 2}, {"b", 1}}},                   // a later duplicate wins; the counter moves on
        {" [CLS] \n[SEP]\t", {{"[CLS]", 0}, {"[SEP]", 1}}},  // trimmed both ends
    };
    for (const Case& c : cases) EXPECT_EQ(WordPieceTokenizer(c.text, 512).vocab(), c.vocab) << c.text;
}

TEST(WordPieceTokenizer, SpecialIdentifiersComeFromTheVocabularyOrDefault) {
    // Identifiers follow line order, so [PAD] is 0, [UNK] 1, [CLS] 2 and [SEP] 3; the expected
    // list is in the order cls, sep, unk, pad.
    const WordPieceTokenizer own("[PAD]\n[UNK]\n[CLS]\n[SEP]\n", 512);
    EXPECT_EQ((Ids{own.clsID(), own.sepID(), own.unkID(), own.padID()}), (Ids{2, 3, 1, 0}));
    const WordPieceTokenizer noPad("x\n[CLS]\n[SEP]\n[UNK]\n", 512);
    EXPECT_EQ((Ids{noPad.clsID(), noPad.sepID(), noPad.unkID(), noPad.padID()}), (Ids{1, 2, 3, 0}));
    // With no vocabulary the defaults apply and no word can match. The sentence splits into faith,
    // hope, the comma and love, which gives four unknowns of 100 between 101 and 102.
    const WordPieceTokenizer empty("", 7);
    EXPECT_EQ((Ids{empty.clsID(), empty.sepID(), empty.unkID(), empty.padID()}), (Ids{101, 102, 100, 0}));
    EXPECT_EQ(empty.maxLength(), 7);
    EXPECT_EQ(empty.encode("faith hope, love"), (Ids{101, 100, 100, 100, 100, 102}));
}

TEST(WordPieceTokenizer, BasicTokensNormaliseAndSplit) {
    struct Case {
        std::u16string_view text;
        QStringList expected;
    };
    const Case cases[] = {
        {u"Unbelief, Café!"sv, {"unbelief", ",", "cafe", "!"}},
        {u"naïve"sv, {"naive"}},
        {u"nai\u0308ve"sv, {"naive"}},
        {u"a^b"sv, {"ab"}},
        {u"a`b\u00a8c\u00b4d"sv, {"abcd"}},
        {u"don't"sv, {"don", "'", "t"}},
        {u"3.14"sv, {"3", ".", "14"}},
        {u"word\u000bword"sv, {"wordword"}},
        {u"word\u000cword"sv, {"wordword"}},
        {u"word\u200bword"sv, {"wordword"}},
        {u"a\u0000b\ufffdc"sv, {"abc"}},
        {u"x\u00a0y\tz\r\nw"sv, {"x", "y", "z", "w"}},
        {u"x\u2003y"sv, {"x", "y"}},
        {u"90\u00b0 5\u20ac"sv, {"90\u00b0", "5\u20ac"}},
        {u"a\u2028b"sv, {"a\u2028b"}},
        {u"\u00bfQu\u00e9?"sv, {"\u00bf", "que", "?"}},
        {u"loved\u2014lovely"sv, {"loved", "\u2014", "lovely"}},
        {u"\u79c1\u306f"sv, {"\u79c1", "\u306f"}},
        {u"\u00c9MILE \u0130"sv, {"emile", "i"}},
        {u""sv, {}},
        {u" \t\u0301\u0007 "sv, {}},
    };
    for (const Case& c : cases) {
        // The length is passed explicitly because one case holds a U+0000 in the middle; a
        // conversion that stops at the terminator would test only its first letter.
        const QString text = QString::fromUtf16(c.text.data(), qsizetype(c.text.size()));
        EXPECT_EQ(WordPieceTokenizer::basicTokens(text), c.expected) << text.toStdString();
    }
    // stripMarks drops the combining acute as well as the free-standing circumflex and grave,
    // leaving just the letters.
    EXPECT_EQ(WordPieceTokenizer::stripMarks(QString::fromUtf16(u"e\u0301a^`")), "ea");
}

TEST(WordPieceTokenizer, PiecesAreGreedyAndAWordThatDoesNotCutIsOneUnknown) {
    // By line order un is 4, ##bel 5, ##ief 6, unbe 7, ##lief 8, a 9, ##a 10 and the musical
    // symbol's continuation piece 11.
    const WordPieceTokenizer t(
        "[PAD]\n[UNK]\n[CLS]\n[SEP]\nun\n##bel\n##ief\nunbe\n##lief\na\n##a\n##\U0001D11E\n", 512);
    EXPECT_EQ(t.encode("unbelief"), (Ids{2, 7, 8, 3}));  // the longest first piece wins: unbe ##lief
    EXPECT_EQ(t.encode("unbel"), (Ids{2, 1, 3}));        // unbe leaves "l": no going back to un ##bel
    EXPECT_EQ(t.encode(QString::fromUtf16(u"unbelief\u2603")), (Ids{2, 1, 3}));  // not un ##bel ##ief [UNK]
    EXPECT_EQ(t.encode(""), (Ids{2, 3}));
    EXPECT_EQ(t.encode(" \u0007\u0301 "), (Ids{2, 3}));

    // One hundred characters is the longest word still cut into pieces: a first "a" (9), then 99
    // times ##a (10), plus the two markers, makes 102. One more character turns the whole word
    // into a single unknown.
    const Ids hundred = t.encode(QString(100, 'a'));
    ASSERT_EQ(hundred.size(), 102);
    EXPECT_EQ(hundred[1], 9);
    EXPECT_EQ(hundred[100], 10);
    EXPECT_EQ(t.encode(QString(101, 'a')), (Ids{2, 1, 3}));
    // A scalar beyond the BMP counts once.
    const Ids astral = t.encode(QString(99, 'a') + QString::fromUtf16(u"\U0001D11E"));
    ASSERT_EQ(astral.size(), 102);
    EXPECT_EQ(astral[100], 11);
}

TEST(WordPieceTokenizer, TheResultNeverExceedsTheMaximumLength) {
    const QString vocab = "[PAD]\n[UNK]\n[CLS]\n[SEP]\nun\n##bel\n##ief\nword\n";
    QString thousand;
    for (int i = 0; i < 1000; ++i) thousand += "word ";
    struct Case {
        qsizetype maxLength;
        QString text;
        Ids expected;
    };
    // The room for pieces is the maximum less the two markers: 3 leaves one piece and 5 leaves
    // three. Both markers are expected even for 0 and 1.
    const Case cases[] = {
        {0, "word word", {2, 3}},
        {1, "word word", {2, 3}},
        {2, "word word", {2, 3}},
        {3, "word word", {2, 7, 3}},
        {3, "unbelief word", {2, 4, 3}},  // a token may be cut between its pieces
        {5, "unbelief word", {2, 4, 5, 6, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WordPieceTokenizer(vocab, c.maxLength).encode(c.text), c.expected) << c.maxLength;
    // Of the thousand words, 510 fit between the markers, so index 510 holds the last kept word
    // and index 511 the closing [SEP].
    const Ids full = WordPieceTokenizer(vocab, 512).encode(thousand);
    ASSERT_EQ(full.size(), 512);
    EXPECT_EQ(full.first(), 2);
    EXPECT_EQ(full[510], 7);
    EXPECT_EQ(full.last(), 3);
}

TEST(WordPieceTokenizer, IdentifiersEqualTheReferenceTokenizers) {
    const WordPieceTokenizer t(semanticfixture::vocabText(), 512);
    const QJsonArray cases = semanticfixture::reference().value("tokens").toArray();
    // Without this floor an absent or empty reference list would let the loop below pass without
    // comparing anything.
    ASSERT_GE(cases.size(), 10);
    for (const QJsonValue& c : cases) {
        Ids expected;
        for (const QJsonValue& id : c["ids"].toArray()) expected.append(id.toInt());
        EXPECT_EQ(t.encode(c["text"].toString()), expected) << c["text"].toString().toStdString();
    }
}

TEST(WordPieceTokenizer, ReadsAVocabularyFile) {
    const auto fromFile = WordPieceTokenizer::initFromFile(semanticfixture::dir() + "/vocab.txt", 512);
    EXPECT_EQ(fromFile.vocab(), WordPieceTokenizer(semanticfixture::vocabText(), 512).vocab());
    EXPECT_EQ(fromFile.clsID(), 2);

    QTemporaryDir dir;
    EXPECT_THROW(WordPieceTokenizer::initFromFile(dir.path() + "/missing.txt", 512), semantic::ModelError);
    QFile bad(dir.path() + "/bad.txt");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The bytes 0xFF and 0xFE never occur in valid UTF-8, so the vocabulary must be refused rather
    // than read with replacement characters.
    bad.write("faith\n\xff\xfe\n");
    // Closing flushes the buffered bytes, so the tokenizer reads the complete file.
    bad.close();
    EXPECT_THROW(WordPieceTokenizer::initFromFile(bad.fileName(), 512), semantic::ModelError);
}
