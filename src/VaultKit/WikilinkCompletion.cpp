/*
 * Offers completions while a wikilink is being typed. range finds the unfinished text between "[["
 * and the caret, and completions turns such a partial text into suggestions, Bible references
 * first and then note titles or paths. None stands for nothing to offer throughout.
 */
#include "VaultKit/WikilinkCompletion.h"

#include "VaultKit/EditorPattern.h"

#include <algorithm>

namespace VaultKit::WikilinkCompletion {

const QRegularExpression& referenceRegex() {
    static const QRegularExpression re =
        editorPattern(uR"(^\s*([A-Za-z0-9 .]+?)(?:\s+(\d{1,3})(:\d{0,3})?)?\s*$)");
    return re;
}

std::optional<TextRange> range(const QString& text, qsizetype caret) {
    if (caret < 0 || caret > text.size()) return std::nullopt;
    // Caret 0 is set apart because lastIndexOf takes -1 as the last character and would search the
    // whole text. On the first line the search gives -1, plus 1 is 0.
    const qsizetype lineStart = caret == 0 ? 0 : text.lastIndexOf(u'\n', caret - 1) + 1;
    const QStringView line = QStringView(text).mid(lineStart, caret - lineStart);
    const qsizetype open = line.lastIndexOf(u"[[");
    if (open < 0) return std::nullopt;
    // A bracket after the last "[[" means the link is already being closed. For "see [[Jo" with
    // the caret at 8, the result starts at 6 with length 2.
    if (line.mid(open + 2).contains(u']')) return std::nullopt;
    const qsizetype from = lineStart + open + 2;
    return TextRange{from, caret - from};
}

std::optional<QStringList> referenceCompletions(const QString& partial, const ReferenceParser& parser) {
    const auto m = referenceRegex().match(partial);
    if (!m.hasMatch()) return std::nullopt;
    const QString book = m.captured(1);
    // No chapter yet: offer book names by alias prefix. The key keeps lower-case letters and
    // digits only, so "1 Jo" is looked up as "1jo".
    if (m.capturedStart(2) < 0) {
        QString key;
        for (const QChar c : book.toLower())
            if (c.isLetterOrNumber()) key.append(c);
        if (key.isEmpty()) return std::nullopt;
        QStringList names;
        for (const BookInfo& info : parser.table().books) {
            const bool matches = std::any_of(info.aliases.cbegin(), info.aliases.cend(),
                                             [&](const QString& alias) { return alias.startsWith(key); });
            if (matches) names.append(info.name);
        }
        if (names.isEmpty()) return std::nullopt;
        return names;
    }
    const auto info = parser.lookupBook(book);
    if (!info) return std::nullopt;
    int number = 0;  // \d takes any decimal digit, not only ASCII ones
    for (const QChar c : m.capturedView(2)) number = number * 10 + c.digitValue();
    const QString chapter = info->name + u' ' + QString::number(number);
    // The verse part is kept as typed, even a bare ":", while book and chapter are normalised:
    // "03" becomes 3.
    if (m.capturedStart(3) >= 0) return QStringList{chapter + m.captured(3)};
    return QStringList{chapter, chapter + QStringLiteral(":1")};
}

std::optional<QStringList> completions(const QString& partial, const ReferenceParser& parser,
                                       const QStringList& titles, const QStringList& paths) {
    QStringList list = referenceCompletions(partial, parser).value_or(QStringList{});
    const QString query = partial.trimmed().toLower();
    // A slash in the query switches the search from titles to paths. An empty query lets all of
    // them through, up to the cap.
    for (const QString& title : query.contains(u'/') ? paths : titles) {
        if (!query.isEmpty() && !title.toLower().contains(query)) continue;
        if (list.contains(title)) continue;
        list.append(title);
        // Tested only after a title is added, so reference completions are not cut by it.
        if (list.size() >= maximumCount) break;
    }
    if (list.isEmpty()) return std::nullopt;
    return list;
}

}  // namespace VaultKit::WikilinkCompletion
