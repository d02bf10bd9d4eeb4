#pragma once
#include "DodozadAre/Tokens.h"

#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFormat>
#include <cstdint>
#include <optional>

namespace DodozadAre {

// The attributes by which a built chapter text (ChapterBuilder) tells the reading view what its
// characters mean. The builder is their only writer; the views read them, preferably through the
// helpers below. Each attribute is a custom QTextFormat property; its `velmaran.*` name (keyName)
// is for messages and tests.
//
// A built text is a QTextDocument with one QTextBlock per paragraph. What covers a whole paragraph
// lives on the block's QTextBlockFormat; what covers a stretch of characters lives on the
// QTextCharFormat of those characters. A paragraph's closing line feed is the block boundary
// itself, so the block attributes are the ones that "include the line feed".
//
// Block attributes (QTextBlockFormat::property):
//   railColor   DynamicColor  attribution and speech paragraphs: the colour of the turn's rail
//                            (a speaker palette colour, or Tokens::standardGray()).
//   railTurn    qint64        every dialogue paragraph: its turn, from −1 upward; the lines of one
//                            turn form one rail run.
//   convHeadRule any          not written by the builder; marks a conversation head if ever set.
//   verseAnchor qint64        the first paragraph of each verse: where the verse's margin notes
//                            and note dot go.
//   verseID     qint64        every paragraph that belongs to one verse (value > 0). Prose
//                            paragraphs (which can span verses), the header and footer have none.
// Character attributes (QTextCharFormat::property):
//   verseID         qint64   the verse of the characters: the whole text of every one-verse
//                            paragraph (its verse number included); in prose, each block's
//                            connective and text, but neither the verse numbers nor the spaces
//                            between blocks.
//   glossWord       QString  the first whole-word, case-insensitive match of each gloss in its
//   glossDefinition QString  verse: the word as the apparatus lists it, its short definition and
//   glossWebster    QString  its Webster entry. Always inside a range with the same verseID.
//   glossSource     QString  where the short definition comes from (with the three above).
//   verseNumberTap  qint64   every verse-number run: the number shown.
//   chapterNavDelta qint64   the footer's previous (−1) and next (+1) chapter labels.
//   foregroundToken DynamicColor  the palette colour behind the run's foreground brush, and
//   underlineToken  DynamicColor  behind its underline colour, so applyAppearance can re-colour.
//
// Besides these, runs carry only standard formatting: font, foreground, letter spacing (the
// kern), baseline offset, underline style and colour; blocks carry alignment, margins, indent and
// line height. Verses are numbers within the chapter, never whole verse identifiers.
namespace ChapterTextAttributes {

inline constexpr int railColor = QTextFormat::UserProperty + 1;
inline constexpr int railTurn = QTextFormat::UserProperty + 2;
inline constexpr int convHeadRule = QTextFormat::UserProperty + 3;
inline constexpr int verseAnchor = QTextFormat::UserProperty + 4;
inline constexpr int verseID = QTextFormat::UserProperty + 5;
inline constexpr int glossDefinition = QTextFormat::UserProperty + 6;
inline constexpr int glossWord = QTextFormat::UserProperty + 7;
inline constexpr int glossWebster = QTextFormat::UserProperty + 8;
inline constexpr int verseNumberTap = QTextFormat::UserProperty + 9;
inline constexpr int chapterNavDelta = QTextFormat::UserProperty + 10;
inline constexpr int foregroundToken = QTextFormat::UserProperty + 11;
inline constexpr int underlineToken = QTextFormat::UserProperty + 12;
inline constexpr int glossSource = QTextFormat::UserProperty + 13;

// The stored form of an integer attribute: an int when it fits (the document's format table
// hashes int values but lumps every qlonglong together, which makes building a chapter
// quadratic), else a qlonglong. Read integer attributes with toLongLong().
QVariant integerValue(std::int64_t value);

// "velmaran.railColor" … for the ten shared attributes; empty for any other property.
QString keyName(int property);

// --- Reading a built text ---

// The character format of the character at a position (none outside the text or on a block
// boundary).
std::optional<QTextCharFormat> charFormatAt(const QTextDocument& document, int position);
// The verse of the character at a position: its own verseID, else its paragraph's.
std::optional<std::int64_t> verseAt(const QTextDocument& document, int position);

struct GlossMark {
    QString word;
    QString definition;
    QString webster;
    QString source;
    bool operator==(const GlossMark&) const = default;
};
std::optional<GlossMark> glossAt(const QTextDocument& document, int position);
std::optional<std::int64_t> verseNumberTapAt(const QTextDocument& document, int position);
std::optional<std::int64_t> chapterNavDeltaAt(const QTextDocument& document, int position);

// The verse a run of text carries itself (a verse that starts inside a paragraph).
std::optional<std::int64_t> fragmentVerse(const QTextFragment& fragment);

// Paragraph attributes of a block.
std::optional<std::int64_t> blockVerse(const QTextBlock& block);
std::optional<std::int64_t> blockTurn(const QTextBlock& block);
std::optional<std::int64_t> blockAnchor(const QTextBlock& block);
std::optional<DynamicColor> blockRailColor(const QTextBlock& block);
// The paragraph that carries a verse's anchor (invalid block when none does).
QTextBlock anchorBlock(const QTextDocument& document, std::int64_t verse);

// Re-resolves every run's foreground and underline colour from its tokens for an appearance (on a
// palette change); the rail colours are dynamic already and are resolved where they are drawn.
void applyAppearance(QTextDocument& document, Appearance appearance);

}  // namespace ChapterTextAttributes
}  // namespace DodozadAre
