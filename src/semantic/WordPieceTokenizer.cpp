/*
 * Turns text into the integer identifiers that a BERT-style model takes. Encoding lower-cases and
 * decomposes the text, strips its marks, cuts it into basic tokens and then cuts each token into
 * the longest pieces found in the vocabulary. Decomposition has to come before stripping, because
 * only then is an accent a character of its own that can be removed. Just the last step needs the
 * vocabulary, so the earlier ones are static.
 */
#include "semantic/WordPieceTokenizer.h"

#include "semantic/SemanticError.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <QFile>
#include <QStringDecoder>

namespace semantic {
namespace {

// Counted in code points, not UTF-16 units; a longer token becomes one unknown identifier without
// any search.
constexpr qsizetype longestWord = 100;

// Full Unicode lower-casing (root locale, so no language-specific rules), then canonical decomposition.
QString lowerDecomposed(const QString& text) {
    if (text.isEmpty()) return text;
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    UErrorCode status = U_ZERO_ERROR;
    // Lower-casing can lengthen text: İ becomes an i and a combining dot. The room for threefold
    // growth normally spares a second call.
    std::u16string lower(size_t(text.size()) * 3 + 8, u'\0');
    int32_t length =
        u_strToLower(lower.data(), int32_t(lower.size()), source, int32_t(text.size()), "", &status);
    // On overflow ICU returns the length it needs. The status must be reset first, because ICU
    // functions do nothing when handed a failing one.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        lower.resize(size_t(length));
        length = u_strToLower(lower.data(), length, source, int32_t(text.size()), "", &status);
    }
    if (U_FAILURE(status)) return text;
    // Cuts off the unused end of the buffer, whose null characters would otherwise be normalised
    // as text.
    lower.resize(size_t(length));

    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    if (U_FAILURE(status)) return QString::fromStdU16String(lower);
    // Decomposing also lengthens text: é becomes e followed by U+0301.
    std::u16string decomposed(lower.size() * 4 + 8, u'\0');
    length = unorm2_normalize(nfd, lower.data(), int32_t(lower.size()), decomposed.data(),
                              int32_t(decomposed.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        decomposed.resize(size_t(length));
        length =
            unorm2_normalize(nfd, lower.data(), int32_t(lower.size()), decomposed.data(), length, &status);
    }
    if (U_FAILURE(status)) return QString::fromStdU16String(lower);
    decomposed.resize(size_t(length));
    return QString::fromStdU16String(decomposed);
}

// Calls f(scalar, start, length) for every code point of the text (a lone surrogate is one point).
template <typename F>
void forEachScalar(const QString& text, F&& f) {
    const auto* s = reinterpret_cast<const UChar*>(text.utf16());
    const int32_t n = int32_t(text.size());
    for (int32_t i = 0; i < n;) {
        const int32_t start = i;
        UChar32 c;
        // Advances i by one unit, or by two for a surrogate pair, which is why the loop header has
        // no increment.
        U16_NEXT(s, i, n, c);
        f(c, start, i - start);
    }
}

bool isPunctuation(UChar32 c) {
    // These ranges make every ASCII symbol a token of its own, including $ and +, which Unicode
    // classes as symbols and the switch below would not catch.
    if ((c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
        (c >= 0x7B && c <= 0x7E))
        return true;
    switch (u_charType(c)) {
        case U_CONNECTOR_PUNCTUATION:
        case U_DASH_PUNCTUATION:
        case U_START_PUNCTUATION:
        case U_END_PUNCTUATION:
        case U_INITIAL_PUNCTUATION:
        case U_FINAL_PUNCTUATION:
        case U_OTHER_PUNCTUATION:
            return true;
        default:
            return false;
    }
}

bool isIdeograph(UChar32 c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x20000 && c <= 0x2A6DF) ||
           (c >= 0x2A700 && c <= 0x2CEAF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F);
}

// A space ends the current word, an ownToken ends it and stands alone, and a letter extends it. A
// dropped character does not end the word: a soft hyphen between ab and c leaves abc.
enum class ScalarKind { dropped, space, ownToken, letter };

ScalarKind kindOf(UChar32 c) {
    if (c == 0 || c == 0xFFFD) return ScalarKind::dropped;
    // Tab and line ends are control characters by category, so they must be caught before the
    // switch, which would drop them and join the words on either side.
    if (c == '\t' || c == '\n' || c == '\r') return ScalarKind::space;
    switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
            return ScalarKind::dropped;
        case U_SPACE_SEPARATOR:
            return ScalarKind::space;
        default:
            break;
    }
    if (c == ' ') return ScalarKind::space;
    if (isPunctuation(c) || isIdeograph(c)) return ScalarKind::ownToken;
    return ScalarKind::letter;
}

}  // namespace

WordPieceTokenizer::WordPieceTokenizer(const QString& vocabText, qsizetype maxLength)
    : maxLength_(maxLength) {
    std::int32_t counter = 0;
    for (QStringView line : QStringView(vocabText).split(u'\n')) {
        // Skipped without counting: the lines [PAD], blank, the give the identifiers 0 and 1.
        if (line.isEmpty() && counter > 0) continue;
        // Trimming also removes the carriage return of Windows line ends, which would keep a token
        // from matching.
        vocab_.insert(line.trimmed().toString(), counter);
        ++counter;
    }
    if (!vocab_.isEmpty()) {
        clsID_ = vocab_.value("[CLS]", 101);
        sepID_ = vocab_.value("[SEP]", 102);
        unkID_ = vocab_.value("[UNK]", 100);
        padID_ = vocab_.value("[PAD]", 0);
    }
}

WordPieceTokenizer WordPieceTokenizer::initFromFile(const QString& path, qsizetype maxLength) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw ModelError("cannot read the vocabulary " + path);
    const QByteArray bytes = file.readAll();
    // The file is decoded in a single call, so a character cut off at its end is an error and not
    // the start of a next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens on conversion to QString. Declared with auto, the text would not yet be
    // decoded when hasError is asked.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) throw ModelError("the vocabulary " + path + " is not UTF-8 text");
    return WordPieceTokenizer(text, maxLength);
}

QString WordPieceTokenizer::stripMarks(const QString& text) {
    QString out;
    out.reserve(text.size());
    forEachScalar(text, [&](UChar32 c, int32_t start, int32_t length) {
        // The Diacritic property also covers spacing characters such as ^, so a^b becomes ab
        // before punctuation is looked at.
        if (u_hasBinaryProperty(c, UCHAR_DIACRITIC) || u_charType(c) == U_NON_SPACING_MARK) return;
        out.append(QStringView(text).mid(start, length));
    });
    return out;
}

// "Café, no" gives cafe, a comma and no.
QStringList WordPieceTokenizer::basicTokens(const QString& text) {
    const QString cleaned = stripMarks(lowerDecomposed(text));
    QStringList tokens;
    QString word;
    forEachScalar(cleaned, [&](UChar32 c, int32_t start, int32_t length) {
        switch (kindOf(c)) {
            case ScalarKind::dropped:
                return;
            case ScalarKind::space:
                // The exchange hands the word over and leaves an empty one for the next letters.
                if (!word.isEmpty()) tokens.append(std::exchange(word, {}));
                return;
            case ScalarKind::ownToken:
                if (!word.isEmpty()) tokens.append(std::exchange(word, {}));
                tokens.append(cleaned.mid(start, length));
                return;
            case ScalarKind::letter:
                word.append(QStringView(cleaned).mid(start, length));
                return;
        }
    });
    // The last word has no space or punctuation after it to push it out.
    if (!word.isEmpty()) tokens.append(word);
    return tokens;
}

void WordPieceTokenizer::appendPieces(const QString& token, QList<std::int32_t>& pieces) const {
    // Scalar boundaries in UTF-16 units: bounds[i] is where scalar i starts.
    QList<qsizetype> bounds;
    // Cutting at these boundaries keeps a surrogate pair whole.
    forEachScalar(token, [&](UChar32, int32_t start, int32_t) { bounds.append(start); });
    const qsizetype count = bounds.size();
    // An end marker, so that bounds[end] is valid when end equals count.
    bounds.append(token.size());
    if (count > longestWord) {
        pieces.append(unkID_);
        return;
    }
    const qsizetype first = pieces.size();
    QString candidate;
    // Tries the longest rest first and shortens it by one code point at a time. With un and
    // ##happy known but no longer match, unhappy yields un at 0 to 2 and then ##happy at 2 to 7.
    for (qsizetype start = 0; start < count;) {
        qsizetype end = count;
        bool found = false;
        for (; end > start; --end) {
            candidate.clear();
            if (start > 0) candidate.append(QLatin1String("##"));
            candidate.append(QStringView(token).mid(bounds[start], bounds[end] - bounds[start]));
            const auto it = vocab_.constFind(candidate);
            if (it != vocab_.constEnd()) {
                pieces.append(it.value());
                found = true;
                break;
            }
        }
        if (!found) {
            // One part without a match discards all of this token's pieces, while anything in the
            // list before them stays.
            pieces.resize(first);
            pieces.append(unkID_);
            return;
        }
        start = end;
    }
}

QList<std::int32_t> WordPieceTokenizer::encode(const QString& text) const {
    QList<std::int32_t> ids{clsID_};
    // With maxLength 8 the list grows to 7 entries, the leading identifier and six pieces, before
    // the separator makes it 8. The inner check may therefore cut a token between its pieces.
    const qsizetype room = maxLength_ - 1;  // identifiers before the separator
    QList<std::int32_t> pieces;
    for (const QString& token : basicTokens(text)) {
        if (ids.size() >= room) break;  // nothing more fits; later tokens would add nothing
        pieces.clear();
        appendPieces(token, pieces);
        for (std::int32_t piece : pieces) {
            if (ids.size() >= room) break;
            ids.append(piece);
        }
    }
    ids.append(sepID_);
    return ids;
}

}  // namespace semantic
