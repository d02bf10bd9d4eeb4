/*
 * Loads small state files whole and turns a JSON object into a list of members and back, without
 * losing text it can't decode. The bytes from read() are what parseObjectMembers() takes; it finds
 * each member's limits by scanning and has Qt decode each key and value on its own, so one bad
 * value doesn't spoil the rest. encodeObjectMembers() builds the text again but writes nothing to
 * disk. Separate helpers rename a damaged file, delete leftover temporaries and pass messages to
 * the user interface.
 */
#include "platform/StateFile.h"

#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

qsizetype skipBlanks(const QByteArray& s, qsizetype i) {
    while (i < s.size() && isBlank(s.at(i))) ++i;
    return i;
}

// The end (one past the closing quote) of the JSON string starting at `i`, or -1.
qsizetype stringEnd(const QByteArray& s, qsizetype i) {
    if (i >= s.size() || s.at(i) != '"') return -1;
    for (++i; i < s.size(); ++i) {
        // A backslash takes the next byte with it, so \" doesn't close the string, while in "a\\"
        // the last quote does. Bytes of multi-byte UTF-8 characters never equal a quote or a
        // backslash, so scanning bytes is enough.
        if (s.at(i) == '\\')
            ++i;
        else if (s.at(i) == '"')
            return i + 1;
    }
    return -1;
}

// The end of one JSON value's text starting at `i`: the first ',' or '}' outside strings and
// brackets. Linear; -1 when the brackets do not close.
qsizetype valueEnd(const QByteArray& s, qsizetype i) {
    // Both bracket kinds share one counter, so [} passes here as balanced; decodeValue() then
    // finds that it doesn't decode.
    int depth = 0;
    while (i < s.size()) {
        const char c = s.at(i);
        if (c == '"') {
            i = stringEnd(s, i);
            if (i < 0) return -1;
            continue;
        }
        if (c == '[' || c == '{')
            ++depth;
        else if (c == ']' || c == '}') {
            // At depth 0 a '}' closes the object around the value, while a ']' has no opener.
            if (depth == 0) return c == '}' ? i : -1;
            --depth;
        } else if (c == ',' && depth == 0) {
            return i;
        }
        ++i;
    }
    return -1;
}

// The array around the text lets a bare number, string or literal be parsed as a document. The
// size check turns down blank text, which would give an empty array.
std::optional<QJsonValue> decodeValue(const QByteArray& raw) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson("[" + raw + "]", &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().at(0);
}

}  // namespace

StateFile::Contents StateFile::read(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A symbolic link whose target is gone also gives ENOENT and so counts as missing.
        if (errno == ENOENT) return {Status::missing, {}, {}};
        return {Status::unreadable, {}, errnoText()};
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // The reason is taken before close(), which may change errno.
        const QString reason = errnoText();
        ::close(fd);
        return {Status::unreadable, {}, reason};
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return {Status::unreadable, {}, QStringLiteral("not a regular file")};
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return {Status::tooLarge, {}, QStringLiteral("too large")};
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const QString reason = errnoText();
            ::close(fd);
            return {Status::unreadable, {}, reason};
        }
        if (n == 0) break;
        // Exactly maxBytes is still accepted; one byte more is not.
        if (bytes.size() + n > maxBytes) {  // grew while being read
            ::close(fd);
            return {Status::tooLarge, {}, QStringLiteral("too large")};
        }
        bytes.append(buffer, n);
    }
    ::close(fd);
    return {Status::read, std::move(bytes), {}};
}

QString StateFile::damagedName(const QString& fileName, const QDateTime& when) {
    return fileName + QStringLiteral(".damaged-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

std::optional<QString> StateFile::moveAside(const QString& path, const QDateTime& when) {
    const QString target = SaveFile::finalTarget(path);
    const QFileInfo info(target);
    const QString base = info.absolutePath() + u'/' + damagedName(info.fileName(), when);
    // Never replaces an earlier damaged copy: the second one in the same second gets a number.
    for (int n = 1; n < 100; ++n) {
        // The names tried are base, then base-2 up to base-99.
        const QString aside = n == 1 ? base : base + u'-' + QString::number(n);
        try {
            SaveFile::moveNoReplace(target, aside);
            return aside;
        } catch (const FileWriteError&) {
            struct stat st {};
            // If the name exists, the move failed because it is taken and the next number is
            // tried. If it doesn't, the failure has another cause that a new number wouldn't cure.
            // lstat also counts a dangling link as taken.
            if (::lstat(QFile::encodeName(aside).constData(), &st) != 0) return std::nullopt;
        }
    }
    return std::nullopt;
}

// For {"a": 1, "b": nope} this gives a with value 1, and b with raw text nope and no value. Broken
// structure, such as a missing colon, an empty value or a trailing comma, gives none for the whole
// text.
std::optional<QList<StateFile::Member>> StateFile::parseObjectMembers(const QByteArray& json) {
    qsizetype i = skipBlanks(json, json.startsWith("\xEF\xBB\xBF") ? 3 : 0);
    if (i >= json.size() || json.at(i) != '{') return std::nullopt;
    QList<Member> members;
    i = skipBlanks(json, i + 1);
    if (i < json.size() && json.at(i) == '}') {
        ++i;
    } else {
        for (;;) {
            const qsizetype keyEnd = stringEnd(json, i);
            if (keyEnd < 0) return std::nullopt;
            const auto key = decodeValue(json.mid(i, keyEnd - i));
            if (!key || !key->isString()) return std::nullopt;
            i = skipBlanks(json, keyEnd);
            if (i >= json.size() || json.at(i) != ':') return std::nullopt;
            i = skipBlanks(json, i + 1);
            const qsizetype end = valueEnd(json, i);
            if (end < 0) return std::nullopt;
            const QByteArray raw = json.mid(i, end - i).trimmed();
            if (raw.isEmpty()) return std::nullopt;
            Member member{key->toString(), raw, decodeValue(raw)};
            // Removing the earlier entry first puts a repeated key at its last position: a, b, a
            // gives b, a.
            members.removeIf([&](const Member& m) { return m.key == member.key; });
            members.append(std::move(member));
            i = end + 1;
            // `end` is on the ',' or '}' that stopped the value, and `i` is already past it.
            if (json.at(end) == '}') break;
            i = skipBlanks(json, i);
        }
    }
    // Only blanks may follow the closing brace.
    if (skipBlanks(json, i) != json.size()) return std::nullopt;
    return members;
}

QByteArray StateFile::encodeObjectMembers(const QList<Member>& members) {
    QList<Member> sorted = members;
    std::sort(sorted.begin(), sorted.end(), [](const Member& a, const Member& b) { return a.key < b.key; });
    QByteArray out = "{";
    for (qsizetype n = 0; n < sorted.size(); ++n) {
        const Member& m = sorted.at(n);
        // Qt writes the key inside an array, as ["a"]; cutting off the first and last byte leaves
        // the key quoted and escaped.
        QByteArray key = QJsonDocument(QJsonArray{m.key}).toJson(QJsonDocument::Compact);
        key = key.mid(1, key.size() - 2);
        QByteArray value = m.raw;
        // A decoded value wins over `raw`, so changing only `raw` of such a member has no effect
        // on the output.
        if (m.value) {
            value = QJsonDocument(QJsonArray{*m.value}).toJson(QJsonDocument::Compact);
            value = value.mid(1, value.size() - 2);
        }
        out += (n == 0 ? "\n    " : ",\n    ") + key + ": " + value;
    }
    out += sorted.isEmpty() ? "}\n" : "\n}\n";
    return out;
}

int StateFile::removeStaleTemporaries(const QString& folder) {
    static const QRegularExpression temporary(QStringLiteral(R"(^\..+\.[A-Za-z0-9]{6}$)"));
    int removed = 0;
    const QDir dir(folder);
    // The names looked for begin with a dot, so they are listed only with QDir::Hidden.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!temporary.match(name).hasMatch()) continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat st {};
        // lstat looks at the entry itself, so a symbolic link with a matching name is left in
        // place.
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(path.constData()) == 0) ++removed;
    }
    return removed;
}

StateNotices& StateNotices::shared() {
    static StateNotices instance;
    return instance;
}

void StateNotices::report(const QString& message) {
    if (messages_.contains(message)) return;
    // Stored before the signal, so a slot that reads messages() already finds the new one. Repeats
    // are recognised by their exact text, until clear() empties the list.
    messages_.append(message);
    emit reported(message);
}

}  // namespace platform
