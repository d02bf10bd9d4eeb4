/*
 * Derives plain text from a chapter's blocks and converts the format's enumerations to and from
 * their raw strings. Verse texts are built from the plain text of each block, grouped by verse
 * number. Each reverse lookup tries its enumerators against rawValue, so the strings are spelled
 * in one place only, and an unknown string gives none for the caller to handle.
 */
#include "dialogue_format/Chapter.h"

#include <QHash>

namespace dialogue_format {

QString Block::plainText() const {
    if (lines) {
        // When `lines` is set it decides the result, even if it is empty, and `text` is ignored.
        QStringList texts;
        texts.reserve(lines->size());
        for (const PoeticLine& line : *lines) texts.append(line.text);
        return texts.join(QLatin1Char(' '));
    }
    return text.value_or(QString());
}

QMap<std::int64_t, QString> Chapter::verseTexts() const {
    // Blocks of one verse are meant to be adjacent, but a verse that reappears later still
    // collects every one of its blocks in block order.
    QMap<std::int64_t, QStringList> parts;
    // The first block of a verse creates its list, so a verse whose blocks are all empty still
    // gets an entry, with an empty text.
    for (const Block& block : blocks) parts[block.v].append(block.plainText());
    QMap<std::int64_t, QString> result;
    // simplified() trims the ends and reduces each run of whitespace to one space. Blocks "In the
    // " and " beginning" join with three spaces between them and come out as "In the beginning";
    // empty blocks leave no double spaces either.
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        result.insert(it.key(), it.value().join(QLatin1Char(' ')).simplified());
    return result;
}

QString rawValue(BlockKind kind) {
    switch (kind) {
        case BlockKind::narr:
            return QStringLiteral("narr");
        case BlockKind::attrib:
            return QStringLiteral("attrib");
        case BlockKind::speech:
            return QStringLiteral("speech");
        case BlockKind::poetry:
            return QStringLiteral("poetry");
        case BlockKind::prose:
            return QStringLiteral("prose");
        case BlockKind::list:
            return QStringLiteral("list");
    }
    // A value outside the enumerators gives a null string, as in the two overloads below.
    return {};
}

QString rawValue(Speaker::Reserved reserved) {
    switch (reserved) {
        case Speaker::Reserved::christ:
            return QStringLiteral("christ");
        case Speaker::Reserved::lordGod:
            // The raw string has an underscore, unlike the enumerator, so the two spellings are
            // not interchangeable.
            return QStringLiteral("lord_god");
        case Speaker::Reserved::spirit:
            return QStringLiteral("spirit");
    }
    return {};
}

QString rawValue(Profile::Kind kind) {
    switch (kind) {
        case Profile::Kind::person:
            return QStringLiteral("person");
        case Profile::Kind::place:
            return QStringLiteral("place");
    }
    return {};
}

const QList<BlockKind>& allBlockKinds() {
    // blockKindFromRaw recognises only the kinds in this list, so a new enumerator has to be added
    // here as well as to rawValue.
    static const QList<BlockKind> kinds{BlockKind::narr,   BlockKind::attrib, BlockKind::speech,
                                        BlockKind::poetry, BlockKind::prose,  BlockKind::list};
    return kinds;
}

std::optional<BlockKind> blockKindFromRaw(const QString& raw) {
    for (BlockKind kind : allBlockKinds())
        if (rawValue(kind) == raw) return kind;
    return std::nullopt;
}

std::optional<Speaker::Reserved> reservedFromRaw(const QString& raw) {
    // This list is separate from the switch in rawValue: a reserved speaker added there but not
    // here could be written but not read back. The same holds for the profile kinds below.
    for (auto r : {Speaker::Reserved::christ, Speaker::Reserved::lordGod, Speaker::Reserved::spirit})
        if (rawValue(r) == raw) return r;
    return std::nullopt;
}

std::optional<Profile::Kind> profileKindFromRaw(const QString& raw) {
    for (auto k : {Profile::Kind::person, Profile::Kind::place})
        if (rawValue(k) == raw) return k;
    return std::nullopt;
}

}  // namespace dialogue_format
