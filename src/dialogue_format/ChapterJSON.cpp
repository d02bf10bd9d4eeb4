/*
 * Converts a Chapter to and from its JSON form. Decoding goes from bytes to a QJsonDocument, then
 * to its top-level object, then to one reader per type, and each reader receives a value together
 * with the path that led to it. The first mismatch throws through fail, so a caller gets a
 * complete Chapter or none; tryDecode turns that exception into an empty optional. Encoding builds
 * the same keys from the value. Rules that relate several fields to each other are left to
 * Chapter::validate.
 */
#include "dialogue_format/ChapterJSON.h"

#include <QJsonArray>
#include <QJsonParseError>
#include <QVariant>
#include <cmath>

namespace dialogue_format {

// The UTF-8 copy is made here because what() hands out a bare pointer: the bytes must live as long
// as the exception, and a temporary conversion inside what() would already be gone.
ChapterDecodeError::ChapterDecodeError(const QString& message) : message_(message), utf8_(message.toUtf8()) {}

namespace {

// An empty path stands for the document as a whole, so the message then has no prefix. Because
// this never returns, callers may dereference an optional right after a failed test has called it.
[[noreturn]] void fail(const QString& path, const QString& what) {
    throw ChapterDecodeError(path.isEmpty() ? what : path + QStringLiteral(": ") + what);
}

// At the root this gives "book" rather than ".book"; below it, "blocks[3]" and "kind" give
// "blocks[3].kind".
QString member(const QString& path, const QString& key) {
    return path.isEmpty() ? key : path + QLatin1Char('.') + key;
}

// Indexes count from zero, so "blocks[3]" is the fourth block.
QString element(const QString& path, qsizetype index) {
    return path + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// A JSON number meant as a 64-bit integer: either parsed as one, or a double with an integral value
// that fits. 1.5, 1e300 and NaN-like values are refused.
std::int64_t readInteger(const QJsonValue& value, const QString& path) {
    // JSON has a single number type, and isDouble is true for whole numbers as well.
    if (!value.isDouble()) fail(path, QStringLiteral("expected an integer"));
    // A number held as an integer is taken as it is. Going through a double would round beyond
    // 2^53: 9007199254740993 would become 9007199254740992.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong) return variant.toLongLong();
    const double d = value.toDouble();
    // 2^63 is exactly representable; every double below it in magnitude converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    // The two bounds differ on purpose: 2^63 is one more than the largest 64-bit integer, while
    // -2^63 is itself the smallest. The test has to precede the cast, since casting a double that
    // is out of range is undefined behaviour.
    if (!std::isfinite(d) || std::trunc(d) != d || d >= limit || d < -limit)
        fail(path, QStringLiteral("expected an integer"));
    return static_cast<std::int64_t>(d);
}

// The type test matters here and in the three readers below: Qt's toString, toBool, toArray and
// toObject return a default for a value of the wrong type, so a number in place of a name would
// otherwise turn into an empty string without notice.
QString readText(const QJsonValue& value, const QString& path) {
    if (!value.isString()) fail(path, QStringLiteral("expected a string"));
    return value.toString();
}

bool readBool(const QJsonValue& value, const QString& path) {
    if (!value.isBool()) fail(path, QStringLiteral("expected a boolean"));
    return value.toBool();
}

QJsonArray readArray(const QJsonValue& value, const QString& path) {
    if (!value.isArray()) fail(path, QStringLiteral("expected an array"));
    return value.toArray();
}

QJsonObject readObject(const QJsonValue& value, const QString& path) {
    if (!value.isObject()) fail(path, QStringLiteral("expected an object"));
    return value.toObject();
}

// One element that is null or not a string fails the whole list, and the path names it, as in
// "blocks[0].em[2]".
QStringList readTextArray(const QJsonValue& value, const QString& path) {
    const QJsonArray array = readArray(value, path);
    QStringList result;
    result.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) result.append(readText(array.at(i), element(path, i)));
    return result;
}

// Absent and null are the same on input.
bool isMissing(const QJsonObject& object, const QString& key) {
    const auto it = object.constFind(key);
    return it == object.constEnd() || it->isNull();
}

// The value returned is neither absent nor null, but its type is still unchecked; the reader
// wrapped around the call does that.
QJsonValue required(const QJsonObject& object, const QString& key, const QString& path) {
    if (isMissing(object, key)) fail(member(path, key), QStringLiteral("required key missing or null"));
    return object.value(key);
}

// The result type follows from the reader, so readText gives an optional QString. Only an absent
// or null key gives no value; a key present with the wrong type still throws.
template <typename Read>
auto optional(const QJsonObject& object, const QString& key, const QString& path, Read read)
    -> std::optional<decltype(read(QJsonValue(), QString()))> {
    if (isMissing(object, key)) return std::nullopt;
    return read(object.value(key), member(path, key));
}

// Member names are verse numbers written in decimal: an optional sign and digits, leading zeros
// accepted ("01" is verse 1); anything else is an error.
std::int64_t readVerseKey(const QString& name, const QString& path) {
    // The scan admits ASCII digits only, so "1.0", "1 " and digits of other scripts are refused
    // whatever toLongLong would make of them.
    bool digits = !name.isEmpty();
    for (qsizetype i = 0; i < name.size() && digits; ++i) {
        const QChar c = name.at(i);
        // A sign counts only in first place and with something after it: "+5" is verse 5, while
        // "-" alone is refused. Negative numbers pass, as the range is not checked here.
        const bool sign = i == 0 && name.size() > 1 && (c == QLatin1Char('+') || c == QLatin1Char('-'));
        digits = sign || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    }
    bool ok = false;
    // ok stays false when the scan refused the name and also when the number overflows, so
    // 9223372036854775808 ends in the same error.
    const std::int64_t verse = digits ? name.toLongLong(&ok, 10) : 0;
    if (!ok) fail(path, QStringLiteral("member name %1 is not an integer").arg(quoted(name)));
    return verse;
}

template <typename T, typename Read>
QMap<std::int64_t, T> readVerseMap(const QJsonObject& object, const QString& key, Read read) {
    QMap<std::int64_t, T> result;
    // An absent map decodes like an empty one, so the two cannot be told apart afterwards.
    if (isMissing(object, key)) return result;
    const QJsonObject map = readObject(object.value(key), key);
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QString path = key + QLatin1Char('.') + it.key();
        // A bad name is reported under the map's own path, a bad value under the member's. Names
        // that mean the same verse, such as "1" and "01", share one entry, and the one visited
        // later replaces the other.
        result.insert(readVerseKey(it.key(), key), read(it.value(), path));
    }
    return result;
}

// The key doubles as the path, which is right only for lists at the top level of the file; a
// nested list would be reported without its parent.
template <typename T, typename Read>
QList<T> readList(const QJsonObject& object, const QString& key, Read read) {
    QList<T> result;
    if (isMissing(object, key)) return result;
    const QJsonArray array = readArray(object.value(key), key);
    result.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) result.append(read(array.at(i), element(key, i)));
    return result;
}

Display readDisplay(const QJsonValue& value, const QString& path) {
    const QJsonObject o = readObject(value, path);
    // The values follow the declaration order of Display's fields. All four are strings, so a
    // swapped pair would still compile.
    return Display{readText(required(o, "bookTitle", path), member(path, "bookTitle")),
                   readText(required(o, "chapterDisplay", path), member(path, "chapterDisplay")),
                   readText(required(o, "subtitle", path), member(path, "subtitle")),
                   readText(required(o, "runningHead", path), member(path, "runningHead"))};
}

Speaker readSpeaker(const QJsonValue& value, const QString& path) {
    const QJsonObject o = readObject(value, path);
    Speaker speaker;
    speaker.name = readText(required(o, "name", path), member(path, "name"));
    // An unlisted value fails the file instead of passing for an ordinary speaker; only an absent
    // or null key leaves reserved empty.
    speaker.reserved = optional(o, "reserved", path, [](const QJsonValue& v, const QString& p) {
        const QString raw = readText(v, p);
        const auto reserved = reservedFromRaw(raw);
        if (!reserved) fail(p, QStringLiteral("unknown value %1").arg(quoted(raw)));
        return *reserved;
    });
    return speaker;
}

Profile readProfile(const QJsonValue& value, const QString& path) {
    const QJsonObject o = readObject(value, path);
    Profile profile;
    profile.key = readText(required(o, "key", path), member(path, "key"));
    profile.id = readText(required(o, "id", path), member(path, "id"));
    profile.name = readText(required(o, "name", path), member(path, "name"));
    profile.shortText = readText(required(o, "short", path), member(path, "short"));
    // A profile without a kind is a person; a kind with unknown text is an error, not a person.
    profile.kind = optional(o, "kind", path, [](const QJsonValue& v, const QString& p) {
                       const QString raw = readText(v, p);
                       const auto kind = profileKindFromRaw(raw);
                       if (!kind) fail(p, QStringLiteral("unknown value %1").arg(quoted(raw)));
                       return *kind;
                   }).value_or(Profile::Kind::person);
    return profile;
}

Conversation readConversation(const QJsonValue& value, const QString& path) {
    const QJsonObject o = readObject(value, path);
    Conversation conversation;
    conversation.letter = readText(required(o, "letter", path), member(path, "letter"));
    conversation.label = readText(required(o, "label", path), member(path, "label"));
    conversation.vv = readText(required(o, "vv", path), member(path, "vv"));
    const QString versesPath = member(path, "verses");
    const QJsonArray verses = readArray(required(o, "verses", path), versesPath);
    // Elements beyond the second are not read at all.
    if (verses.size() < 2) fail(versesPath, QStringLiteral("expected at least two verses"));
    // The order of the two numbers is not compared here: [7, 3] decodes, and validate reports it
    // as an inverted range.
    conversation.firstVerse = readInteger(verses.at(0), element(versesPath, 0));
    conversation.lastVerse = readInteger(verses.at(1), element(versesPath, 1));
    return conversation;
}

// Whole numbers of either sign are accepted as the indent; the range 0 to 3 is checked by
// validate.
PoeticLine readLine(const QJsonValue& value, const QString& path) {
    const QJsonObject o = readObject(value, path);
    return PoeticLine{readText(required(o, "text", path), member(path, "text")),
                      readInteger(required(o, "indent", path), member(path, "indent"))};
}

// Fields are read whatever the kind is, so a narr block with lines decodes, and validate judges
// the combination. Presence is kept apart from content: an empty text stays a present text.
Block readBlock(const QJsonValue& value, const QString& path) {
    const QJsonObject o = readObject(value, path);
    Block block;
    block.v = readInteger(required(o, "v", path), member(path, "v"));
    const QString kindPath = member(path, "kind");
    const QString rawKind = readText(required(o, "kind", path), kindPath);
    const auto kind = blockKindFromRaw(rawKind);
    if (!kind) fail(kindPath, QStringLiteral("unknown value %1").arg(quoted(rawKind)));
    block.kind = *kind;
    block.sp = optional(o, "sp", path, readText);
    block.to = optional(o, "to", path, readText);
    block.voice = optional(o, "voice", path, readText);
    block.christ = optional(o, "christ", path, readBool);
    block.standalone = optional(o, "standalone", path, readBool);
    block.unit = optional(o, "unit", path, readInteger);
    block.conn = optional(o, "conn", path, readText);
    block.paren = optional(o, "paren", path, readBool);
    block.item = optional(o, "item", path, readText);
    block.em = optional(o, "em", path, readTextArray);
    block.text = optional(o, "text", path, readText);
    // An empty array gives a list that is present but has no lines. The difference counts, because
    // Block::plainText prefers lines to text whenever lines are present.
    block.lines = optional(o, "lines", path, [](const QJsonValue& v, const QString& p) {
        const QJsonArray array = readArray(v, p);
        QList<PoeticLine> lines;
        lines.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) lines.append(readLine(array.at(i), element(p, i)));
        return lines;
    });
    return block;
}

// Verse numbers are written in plain decimal, so a name read as "01" comes out as "1". QJsonObject
// sorts names as text, which puts "10" before "2"; decoding restores numeric order through the
// QMap.
template <typename T>
QJsonObject verseMapToJson(const QMap<std::int64_t, T>& map) {
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // The last branch serves the integer map. It casts because std::int64_t is long on some
        // platforms while qint64 is long long, and QJsonValue has no constructor for long, which
        // would make the call ambiguous.
        if constexpr (std::is_same_v<T, QStringList>)
            object.insert(QString::number(it.key()), QJsonArray::fromStringList(it.value()));
        else if constexpr (std::is_same_v<T, QString>)
            object.insert(QString::number(it.key()), it.value());
        else
            object.insert(QString::number(it.key()), qint64(it.value()));
    }
    return object;
}

QJsonObject blockToJson(const Block& b) {
    QJsonObject o;
    o.insert("v", qint64(b.v));
    o.insert("kind", rawValue(b.kind));
    if (b.sp) o.insert("sp", *b.sp);
    if (b.to) o.insert("to", *b.to);
    if (b.voice) o.insert("voice", *b.voice);
    // This and the similar tests ask whether a value is present, not whether it is true: christ
    // set to false is written as false and survives a round trip.
    if (b.christ) o.insert("christ", *b.christ);
    if (b.standalone) o.insert("standalone", *b.standalone);
    if (b.unit) o.insert("unit", qint64(*b.unit));
    if (b.conn) o.insert("conn", *b.conn);
    if (b.paren) o.insert("paren", *b.paren);
    if (b.item) o.insert("item", *b.item);
    if (b.em) o.insert("em", QJsonArray::fromStringList(*b.em));
    if (b.text) o.insert("text", *b.text);
    // Lines that are present but empty are written as [], so that they come back as present.
    if (b.lines) {
        QJsonArray lines;
        for (const PoeticLine& line : *b.lines)
            lines.append(QJsonObject{{"text", line.text}, {"indent", qint64(line.indent)}});
        o.insert("lines", lines);
    }
    return o;
}

}  // namespace

namespace ChapterJSON {

// Members are read in a fixed order, and with several faults the first one met is the one
// reported. The schema version is stored without being compared, so version 2 decodes and validate
// reports it.
Chapter fromJsonObject(const QJsonObject& o) {
    const QString root;
    Chapter chapter;
    chapter.schemaVersion = readInteger(required(o, "schemaVersion", root), "schemaVersion");
    chapter.book = readText(required(o, "book", root), "book");
    chapter.chapter = readInteger(required(o, "chapter", root), "chapter");
    chapter.display = readDisplay(required(o, "display", root), "display");
    chapter.speakers = readList<Speaker>(o, "speakers", readSpeaker);
    chapter.scenes = readList<QStringList>(o, "scenes", readTextArray);
    chapter.sceneOf = readVerseMap<std::int64_t>(o, "sceneOf", readInteger);
    chapter.profiles = readList<Profile>(o, "profiles", readProfile);
    chapter.verseProfiles = readVerseMap<QStringList>(o, "verseProfiles", readTextArray);
    chapter.conversations = readList<Conversation>(o, "conversations", readConversation);
    chapter.convOf = readVerseMap<QString>(o, "convOf", readText);
    // Unlike the other lists, blocks must be in the file, though the array may be empty.
    const QJsonArray blocks = readArray(required(o, "blocks", root), "blocks");
    chapter.blocks.reserve(blocks.size());
    for (qsizetype i = 0; i < blocks.size(); ++i)
        chapter.blocks.append(readBlock(blocks.at(i), element("blocks", i)));
    return chapter;
}

Chapter decode(const QByteArray& json) {
    // The size is tested before parsing, so an oversized file costs no parse. Exactly 1048576
    // bytes still pass. fromJsonObject has no such limit.
    if (json.size() > largestFile)
        fail({}, QStringLiteral("the file is %1 bytes, larger than the %2 bytes a chapter may take")
                     .arg(json.size())
                     .arg(largestFile));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        fail({}, QStringLiteral("invalid JSON at offset %1: %2").arg(error.offset).arg(error.errorString()));
    // A top-level array is valid JSON and gets past the parser, so it has to be refused here.
    if (!document.isObject()) fail({}, QStringLiteral("expected a JSON object at the top level"));
    return fromJsonObject(document.object());
}

// Only ChapterDecodeError is caught; other exceptions, such as a failed allocation, go on to the
// caller. On success error is left untouched, so an earlier text in it remains.
std::optional<Chapter> tryDecode(const QByteArray& json, QString* error) {
    try {
        return decode(json);
    } catch (const ChapterDecodeError& e) {
        if (error) *error = e.message();
        return std::nullopt;
    }
}

// headings is not written and decoding leaves it empty, so a chapter compares equal after a round
// trip only if its headings were empty.
QJsonObject toJsonObject(const Chapter& c) {
    QJsonObject o;
    o.insert("schemaVersion", qint64(c.schemaVersion));
    o.insert("book", c.book);
    o.insert("chapter", qint64(c.chapter));
    o.insert("display", QJsonObject{{"bookTitle", c.display.bookTitle},
                                    {"chapterDisplay", c.display.chapterDisplay},
                                    {"subtitle", c.display.subtitle},
                                    {"runningHead", c.display.runningHead}});
    QJsonArray speakers;
    for (const Speaker& s : c.speakers) {
        QJsonObject speaker{{"name", s.name}};
        if (s.reserved) speaker.insert("reserved", rawValue(*s.reserved));
        speakers.append(speaker);
    }
    o.insert("speakers", speakers);
    QJsonArray scenes;
    for (const QStringList& scene : c.scenes) scenes.append(QJsonArray::fromStringList(scene));
    o.insert("scenes", scenes);
    o.insert("sceneOf", verseMapToJson(c.sceneOf));
    // The kind is written even for a person, so a file that left it out gains the key when it is
    // decoded and encoded again.
    QJsonArray profiles;
    for (const Profile& p : c.profiles)
        profiles.append(QJsonObject{{"key", p.key},
                                    {"id", p.id},
                                    {"name", p.name},
                                    {"short", p.shortText},
                                    {"kind", rawValue(p.kind)}});
    o.insert("profiles", profiles);
    o.insert("verseProfiles", verseMapToJson(c.verseProfiles));
    // The first and last verse go out as one two-element array, the form readConversation takes
    // apart: 3 and 7 become [3, 7].
    QJsonArray conversations;
    for (const Conversation& conv : c.conversations)
        conversations.append(
            QJsonObject{{"letter", conv.letter},
                        {"label", conv.label},
                        {"vv", conv.vv},
                        {"verses", QJsonArray{qint64(conv.firstVerse), qint64(conv.lastVerse)}}});
    o.insert("conversations", conversations);
    o.insert("convOf", verseMapToJson(c.convOf));
    QJsonArray blocks;
    for (const Block& b : c.blocks) blocks.append(blockToJson(b));
    o.insert("blocks", blocks);
    return o;
}

QByteArray encode(const Chapter& chapter, QJsonDocument::JsonFormat format) {
    return QJsonDocument(toJsonObject(chapter)).toJson(format);
}

}  // namespace ChapterJSON
}  // namespace dialogue_format
