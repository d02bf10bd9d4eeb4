#pragma once
#include "dialogue_format/Chapter.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <exception>
#include <optional>

namespace dialogue_format {

// A typeset-chapter file that does not have the chapter's JSON form. The whole file fails: no
// partial chapter is produced. what() names where the fault lies, e.g.
// "blocks[3].kind: unknown value \"nar\"".
class ChapterDecodeError : public std::exception {
public:
    explicit ChapterDecodeError(const QString& message);
    const char* what() const noexcept override { return utf8_.constData(); }
    const QString& message() const { return message_; }

private:
    QString message_;
    QByteArray utf8_;
};

// The JSON file form of a Chapter. Decoding checks only the JSON form (required keys present and
// not null, types, integral numbers, integer dictionary keys, enumeration raw values); the rules
// of the format itself are Chapter::validate's. Unknown keys are ignored at every level.
namespace ChapterJSON {

// The largest typeset-chapter file read. The longest chapter typeset is tens of kilobytes; a file
// far beyond that is damaged, and decoding it would cost seconds and a gigabyte for nothing.
constexpr qint64 largestFile = 1024 * 1024;

// Throws ChapterDecodeError, also for input larger than `largestFile`.
Chapter decode(const QByteArray& json);
Chapter fromJsonObject(const QJsonObject& object);  // throws ChapterDecodeError
// The same, absent on failure; `error` receives the reason when given.
std::optional<Chapter> tryDecode(const QByteArray& json, QString* error = nullptr);

// Every Chapter key is written (empty collections as [] or {}); optional Block and Speaker fields
// only when present. Decoding the result gives back an equal chapter.
QJsonObject toJsonObject(const Chapter& chapter);
QByteArray encode(const Chapter& chapter, QJsonDocument::JsonFormat format = QJsonDocument::Indented);

}  // namespace ChapterJSON
}  // namespace dialogue_format
