#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace semantic {

// The lower-cased, accent-stripped WordPiece scheme of BERT-style models: text → basic tokens →
// greedy longest-match pieces ("##" marks a continuation) framed by [CLS] … [SEP]. An immutable value,
// safe on any thread.
class WordPieceTokenizer {
public:
    // The vocabulary is one token per line; a token's identifier is the counter at its line (blank
    // lines after the first do not count, a line of spaces is the empty token, a later duplicate wins).
    // Never fails: an empty text gives an empty vocabulary with the default special identifiers.
    WordPieceTokenizer(const QString& vocabText, qsizetype maxLength);
    // Reads the vocabulary from a UTF-8 file; throws ModelError when it cannot be read or is not UTF-8.
    static WordPieceTokenizer initFromFile(const QString& path, qsizetype maxLength);

    // [clsID, pieces…, sepID], at most maxLength identifiers when maxLength ≥ 2. Never fails.
    QList<std::int32_t> encode(const QString& text) const;
    // Lower-cased, decomposed, marks stripped, split at white space, punctuation and CJK ideographs.
    static QStringList basicTokens(const QString& text);
    // The text without scalars of the Diacritic property or of category Mn.
    static QString stripMarks(const QString& text);

    const QHash<QString, std::int32_t>& vocab() const { return vocab_; }
    std::int32_t clsID() const { return clsID_; }
    std::int32_t sepID() const { return sepID_; }
    std::int32_t unkID() const { return unkID_; }
    std::int32_t padID() const { return padID_; }
    qsizetype maxLength() const { return maxLength_; }

private:
    // The pieces of one basic token, or just unkID when it cannot be cut.
    void appendPieces(const QString& token, QList<std::int32_t>& pieces) const;

    QHash<QString, std::int32_t> vocab_;
    std::int32_t clsID_ = 101;
    std::int32_t sepID_ = 102;
    std::int32_t unkID_ = 100;
    std::int32_t padID_ = 0;
    qsizetype maxLength_ = 0;
};

}  // namespace semantic
