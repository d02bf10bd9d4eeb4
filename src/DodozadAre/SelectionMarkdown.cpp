/*
 * Turns a selection into Markdown in two passes over each paragraph. The first cuts the text to
 * the selection and merges its fragments into runs of number, italic or plain text; the second
 * writes the runs out with marks, escapes and single spaces between them. Paragraphs left empty
 * are dropped, and the others are joined by a blank line.
 */
#include "DodozadAre/SelectionMarkdown.h"

#include "DodozadAre/ChapterTextAttributes.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace DodozadAre {
namespace {

namespace Attr = ChapterTextAttributes;

enum class Run { plain, italic, number };

// Works one character at a time on the source text, so the backslashes it adds are not escaped
// again. Non-breaking spaces become ordinary ones.
QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u'*' || c == u'_' || c == u'[' || c == u']' || c == u'`' || c == u'<')
            out += u'\\';
        if (c == QChar::LineSeparator)
            out += QStringLiteral("\\\n");  // a line of verse keeps its break
        else
            out += c == QChar::Nbsp ? QChar(u' ') : c;
    }
    return out;
}

// Emphasis hugs its words: the spaces at either end go outside the marks.
QString marked(const QString& text, const QString& mark) {
    // Finds the first character that is not a space: " Jesus " becomes " *Jesus* ", because
    // Markdown does not open emphasis before a space.
    const qsizetype lead =
        std::find_if(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); }) - text.cbegin();
    // A run of spaces alone gets no marks, as there is no word to emphasise.
    if (lead == text.size()) return text;
    qsizetype end = text.size();
    while (end > lead && text[end - 1].isSpace()) --end;
    return text.left(lead) + mark + escaped(text.mid(lead, end - lead)) + mark + text.mid(end);
}

}  // namespace

QString selectionMarkdown(const QTextCursor& selection) {
    const int start = selection.selectionStart(), end = selection.selectionEnd();
    const QTextDocument& document = *selection.document();
    QStringList paragraphs;
    for (QTextBlock block = document.findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        // Runs of one kind, merged across fragments (a verse boundary splits a run of italics).
        QList<std::pair<Run, QString>> runs;
        std::optional<std::int64_t> lastNumber;  // the number of the last run, when it is one
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Clips the fragment to the selection in document positions: a fragment at 20 of
            // length 10 under a selection from 25 to 40 gives 25 to 30, the piece mid(5, 5).
            const int a = std::max(start, fragment.position());
            const int b = std::min(end, fragment.position() + fragment.length());
            if (a >= b) continue;
            const QTextCharFormat format = fragment.charFormat();
            // The number test comes first, so an italic verse number still counts as a number.
            const Run kind = format.hasProperty(Attr::verseNumberTap) ? Run::number
                             : format.fontItalic()                    ? Run::italic
                                                                      : Run::plain;
            const QString piece = fragment.text().mid(a - fragment.position(), b - a);
            // One number may lie in several fragments; two numbers side by side stay apart.
            const std::optional<std::int64_t> number =
                kind == Run::number ? std::optional(format.property(Attr::verseNumberTap).toLongLong())
                                    : std::nullopt;
            // Comparing numbers keeps adjacent 10 and 11 from merging into a bold "1011".
            if (!runs.isEmpty() && runs.last().first == kind && (kind != Run::number || number == lastNumber))
                runs.last().second += piece;
            else
                runs.append({kind, piece});
            lastNumber = number;
        }
        QString line;
        for (qsizetype i = 0; i < runs.size(); ++i) {
            const auto& [kind, text] = runs[i];
            switch (kind) {
                case Run::number: {
                    const QString number = text.trimmed();
                    if (number.isEmpty()) break;
                    // Parts the number from words that ran right up to it.
                    if (!line.isEmpty() && !line.back().isSpace()) line += u' ';
                    line += QStringLiteral("**") + number + QStringLiteral("**");
                    // Always a space after the number, so the next run's marks stand apart.
                    if (i + 1 < runs.size()) line += u' ';
                    break;
                }
                case Run::italic:
                    // Where the line already ends in a space, often the one written after a
                    // number, one leading space of the run is dropped so the two don't double. The
                    // plain case does the same.
                    line += marked(
                        line.endsWith(u' ') ? QString(text).remove(0, text.startsWith(u' ') ? 1 : 0) : text,
                        QStringLiteral("*"));
                    break;
                case Run::plain:
                    line += escaped(line.endsWith(u' ') && text.startsWith(u' ') ? text.mid(1) : text);
                    break;
            }
        }
        // Removes the outer spaces, so a paragraph of which only spaces were selected counts as
        // empty.
        line = line.trimmed();
        if (!line.isEmpty()) paragraphs.append(line);
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

}  // namespace DodozadAre
