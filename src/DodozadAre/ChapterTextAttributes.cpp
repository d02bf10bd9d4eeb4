/*
 * Stores and reads back the meaning that custom format properties give to parts of a document. The
 * position readers go through charFormatAt to the run under a position, while the block readers
 * look at the paragraph's format; both report a missing attribute as nullopt rather than as zero.
 * applyAppearance walks the whole document and re-colours the runs whose stored colour tokens
 * resolve to something other than their present colours.
 */
#include "DodozadAre/ChapterTextAttributes.h"

#include <QTextCursor>
#include <limits>

namespace DodozadAre::ChapterTextAttributes {

QString keyName(int property) {
    switch (property) {
        case railColor:
            return QStringLiteral("velmaran.railColor");
        case railTurn:
            return QStringLiteral("velmaran.railTurn");
        case convHeadRule:
            return QStringLiteral("velmaran.convHeadRule");
        case verseAnchor:
            return QStringLiteral("velmaran.verseAnchor");
        case verseID:
            return QStringLiteral("velmaran.verseID");
        case glossDefinition:
            return QStringLiteral("velmaran.glossDefinition");
        case glossWord:
            return QStringLiteral("velmaran.glossWord");
        case glossWebster:
            return QStringLiteral("velmaran.glossWebster");
        case verseNumberTap:
            return QStringLiteral("velmaran.verseNumberTap");
        case chapterNavDelta:
            return QStringLiteral("velmaran.chapterNavDelta");
        default:
            return {};
    }
}

// Both limits still count as fitting: 2147483647 is stored as an int, 2147483648 as a qlonglong.
QVariant integerValue(std::int64_t value) {
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        return int(value);
    return QVariant::fromValue<qlonglong>(value);
}

namespace {
// Presence is tested first because a missing property would convert to 0, which is also a possible
// turn. toLongLong reads both forms that integerValue stores.
std::optional<std::int64_t> intProperty(const QTextFormat& format, int property) {
    if (!format.hasProperty(property)) return std::nullopt;
    return format.property(property).toLongLong();
}
}  // namespace

std::optional<QTextCharFormat> charFormatAt(const QTextDocument& document, int position) {
    const QTextBlock block = document.findBlock(position);
    // A block's length includes its closing separator, hence the −1: a block at position 10 with
    // five letters has length 6, so 14 is its last character and 15 yields none.
    if (!block.isValid() || position >= block.position() + block.length() - 1) return std::nullopt;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (position >= fragment.position() && position < fragment.position() + fragment.length())
            return fragment.charFormat();
    }
    return std::nullopt;
}

std::optional<std::int64_t> verseAt(const QTextDocument& document, int position) {
    // The run is asked before the paragraph because a prose paragraph can span several verses. On
    // a block boundary there is no run, so the paragraph's own verse answers.
    if (const auto format = charFormatAt(document, position))
        if (auto verse = intProperty(*format, verseID)) return verse;
    return blockVerse(document.findBlock(position));
}

std::optional<GlossMark> glossAt(const QTextDocument& document, int position) {
    const auto format = charFormatAt(document, position);
    // The word alone decides whether there is a gloss; any of the other three strings that is
    // missing comes back empty.
    if (!format || !format->hasProperty(glossWord)) return std::nullopt;
    return GlossMark{format->stringProperty(glossWord), format->stringProperty(glossDefinition),
                     format->stringProperty(glossWebster), format->stringProperty(glossSource)};
}

std::optional<std::int64_t> verseNumberTapAt(const QTextDocument& document, int position) {
    const auto format = charFormatAt(document, position);
    return format ? intProperty(*format, verseNumberTap) : std::nullopt;
}

std::optional<std::int64_t> chapterNavDeltaAt(const QTextDocument& document, int position) {
    const auto format = charFormatAt(document, position);
    return format ? intProperty(*format, chapterNavDelta) : std::nullopt;
}

// Unlike verseAt, this never falls back to the paragraph: nullopt means only that the run itself
// carries no verse.
std::optional<std::int64_t> fragmentVerse(const QTextFragment& fragment) {
    const QTextCharFormat format = fragment.charFormat();
    if (!format.hasProperty(verseID)) return std::nullopt;
    return format.property(verseID).toLongLong();
}

std::optional<std::int64_t> blockVerse(const QTextBlock& block) {
    return block.isValid() ? intProperty(block.blockFormat(), verseID) : std::nullopt;
}

std::optional<std::int64_t> blockTurn(const QTextBlock& block) {
    return block.isValid() ? intProperty(block.blockFormat(), railTurn) : std::nullopt;
}

std::optional<std::int64_t> blockAnchor(const QTextBlock& block) {
    return block.isValid() ? intProperty(block.blockFormat(), verseAnchor) : std::nullopt;
}

// The colour is returned unresolved, so the caller still has to resolve it for the appearance it
// draws in.
std::optional<DynamicColor> blockRailColor(const QTextBlock& block) {
    if (!block.isValid() || !block.blockFormat().hasProperty(railColor)) return std::nullopt;
    return block.blockFormat().property(railColor).value<DynamicColor>();
}

QTextBlock anchorBlock(const QTextDocument& document, std::int64_t verse) {
    // A linear walk from the start in which the first match wins. A block without an anchor gives
    // nullopt, which equals no number, so even a search for 0 passes over it.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (blockAnchor(block) == verse) return block;
    return {};
}

void applyAppearance(QTextDocument& document, Appearance appearance) {
    // Collect first: re-formatting merges fragments under a running iterator.
    struct Change {
        int position;
        int length;
        QTextCharFormat format;
    };
    QList<Change> changes;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // A copy of the run's whole format, because setCharFormat below replaces everything:
            // font, verse and gloss attributes would be lost if only the colours were set.
            QTextCharFormat format = fragment.charFormat();
            if (format.hasProperty(foregroundToken))
                format.setForeground(
                    format.property(foregroundToken).value<DynamicColor>().resolve(appearance));
            if (format.hasProperty(underlineToken))
                format.setUnderlineColor(
                    format.property(underlineToken).value<DynamicColor>().resolve(appearance));
            // Runs that already have the right colours are left out, so a repeated call with the
            // same appearance leaves the document untouched.
            if (format != fragment.charFormat())
                changes.append({fragment.position(), fragment.length(), format});
        }
    }
    if (changes.isEmpty()) return;
    QTextCursor cursor(&document);
    // One edit block groups all the changes into a single document update. The collected positions
    // stay valid throughout, since formatting moves no characters.
    cursor.beginEditBlock();
    for (const Change& change : changes) {
        cursor.setPosition(change.position);
        cursor.setPosition(change.position + change.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(change.format);
    }
    cursor.endEditBlock();
}

}  // namespace DodozadAre::ChapterTextAttributes
