#pragma once
#include "dialogue_format/ValidationIssue.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace dialogue_format {

// A typeset chapter: one chapter of Scripture cut into blocks of narration, speech, poetry, prose
// and lists, with its speakers, scenes, profiles and conversations. Plain values throughout. Verses
// are numbers within the chapter (1, 2, 3 …), never whole verse identifiers.

struct Display {
    QString bookTitle;
    QString chapterDisplay;
    QString subtitle;
    QString runningHead;

    bool operator==(const Display&) const = default;
};

struct Speaker {
    // The divine speakers, who get fixed colours.
    enum class Reserved { christ, lordGod, spirit };

    QString name;
    std::optional<Reserved> reserved;

    bool operator==(const Speaker&) const = default;
};

struct Profile {
    enum class Kind { person, place };

    QString key;
    QString id;
    QString name;
    QString shortText;  // "short" in the file (a keyword in C++)
    Kind kind = Kind::person;

    bool operator==(const Profile&) const = default;
};

struct Conversation {
    QString letter;
    QString label;
    QString vv;
    std::int64_t firstVerse = 0;
    std::int64_t lastVerse = 0;

    bool operator==(const Conversation&) const = default;
};

// In the order of the list of all cases.
enum class BlockKind { narr, attrib, speech, poetry, prose, list };

struct PoeticLine {
    QString text;
    std::int64_t indent = 0;

    bool operator==(const PoeticLine&) const = default;
};

struct Block {
    std::int64_t v = 0;
    BlockKind kind = BlockKind::narr;
    std::optional<QString> sp;
    std::optional<QString> to;
    std::optional<QString> voice;
    std::optional<bool> christ;
    std::optional<bool> standalone;
    std::optional<std::int64_t> unit;
    std::optional<QString> conn;
    std::optional<bool> paren;
    std::optional<QString> item;
    std::optional<QStringList> em;
    std::optional<QString> text;
    std::optional<QList<PoeticLine>> lines;

    // The lines joined with one space when lines are present (even none), else the text, else "".
    QString plainText() const;

    bool operator==(const Block&) const = default;
};

struct Chapter {
    std::int64_t schemaVersion = 1;
    QString book;
    std::int64_t chapter = 0;
    Display display;
    QList<Speaker> speakers;
    QList<QStringList> scenes;
    QMap<std::int64_t, std::int64_t> sceneOf;
    QList<Profile> profiles;
    QMap<std::int64_t, QStringList> verseProfiles;
    QList<Conversation> conversations;
    QMap<std::int64_t, QString> convOf;
    QList<Block> blocks;
    // Titles printed above verses (a psalm's title, Psalm 119's acrostic letters), verse → text.
    // The reader fills them from the scripture store; the typeset-chapter file does not carry them.
    QMap<std::int64_t, QString> headings;

    // For each verse that has blocks: the plain texts of its blocks joined with one space, then
    // re-spaced (runs of whitespace become one space, none at either end).
    QMap<std::int64_t, QString> verseTexts() const;

    // The rules of the format that decoding does not enforce; empty when the chapter is clean.
    QList<ValidationIssue> validate() const;

    bool operator==(const Chapter&) const = default;
};

// Raw values of the enumerations as the file carries them; the parsers give no value for any
// other text.
QString rawValue(BlockKind kind);
QString rawValue(Speaker::Reserved reserved);
QString rawValue(Profile::Kind kind);
std::optional<BlockKind> blockKindFromRaw(const QString& raw);
std::optional<Speaker::Reserved> reservedFromRaw(const QString& raw);
std::optional<Profile::Kind> profileKindFromRaw(const QString& raw);

// Every case of BlockKind, in declaration order.
const QList<BlockKind>& allBlockKinds();

}  // namespace dialogue_format
