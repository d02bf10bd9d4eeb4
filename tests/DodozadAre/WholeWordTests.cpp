/*
 * Checks wholeWordAt, which gives the position of a word at or after a start index, or -1, in two
 * ways. A table fixes the answers for chosen texts, among them word characters touching the match
 * and empty input. Then random texts are searched both by the function and by a regular
 * expression, and the two positions must agree.
 */
#include "DodozadAre/WholeWord.h"

#include <gtest/gtest.h>
#include <QRegularExpression>
#include <random>

using DodozadAre::wholeWordAt;

TEST(WholeWord, FindsTheWordOnlyWhereItStandsAlone) {
    struct Case {
        const char* text;
        const char* word;
        qsizetype from;
        qsizetype at;
    };
    for (const Case& c : {
             Case{"the heart of art", "art", 0, 13},  // not inside "heart"
             Case{"Firmament, and firmament", "firmament", 1, 15},
             Case{"FIRMAMENT", "firmament", 0, 0},            // case ignored
             Case{"o\u2019er the hills", "o\u2019er", 0, 0},  // the apostrophe inside the word
             Case{"Cæsar\u2019s", "Cæsar", 0, 0},
             Case{"art_ art2 art", "art", 0, 10},  // underscore and digit are word characters
             Case{"wist", "wist", 1, -1},
             Case{"", "wist", 0, -1},
             Case{"wist", "", 0, -1},
         })
        EXPECT_EQ(wholeWordAt(QString::fromUtf8(c.text), QString::fromUtf8(c.word), c.from), c.at)
            << c.text << " / " << c.word;
}

// The search answers as the pattern it replaced did, on text mixing words, punctuation, archaic
// letters and case.
TEST(WholeWord, AgreesWithAUnicodeWordBoundaryPattern) {
    const QStringList pieces{"art", "heart", "Art", "o\u2019er", "\u2019tis", "æ", "Cæsar",
                             "_",   "2",     " ",   " ",         ",",         ";", "\u2019",
                             "-",   "the",   "THE", "wist",      "ye",        "x"};
    // No word here is empty: the pattern would then match at a bare word boundary, while
    // wholeWordAt is expected to give -1.
    const QStringList words{"art", "o\u2019er", "\u2019tis", "Cæsar", "the", "wist", "ye", "æ", "x"};
    // The fixed seed repeats the same rounds on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int count = int(random() % 12);
        for (int i = 0; i < count; ++i) text += pieces.at(int(random() % pieces.size()));
        const QString word = words.at(int(random() % words.size()));
        const qsizetype from = text.isEmpty() ? 0 : qsizetype(random() % (text.size() + 1));
        // Unicode properties make æ a word character. The apostrophe ’ is not one, so the boundary
        // before "’tis" holds only when a word character stands ahead of it, as in "art’tis".
        const QRegularExpression pattern(
            "\\b" + QRegularExpression::escape(word) + "\\b",
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        // The search starts at the offset but still sees the character before it, so from 2 in
        // "heart" there is no "art".
        const QRegularExpressionMatch match = pattern.match(text, from);
        EXPECT_EQ(wholeWordAt(text, word, from), match.hasMatch() ? match.capturedStart() : -1)
            << qPrintable(text) << " / " << qPrintable(word) << " from " << from;
    }
}
