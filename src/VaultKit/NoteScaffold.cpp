/*
 * Builds Markdown as strings in memory; no file is touched, and the one thing kept between calls
 * is a compiled pattern. The functions that take a book, chapter and verse get their label from
 * one helper, so front matter and quote signatures spell a verse alike. Generated notes open with
 * front matter between "---" lines, and sections whose list is empty are left out, heading
 * included. Blocks meant to follow existing text, captures and log entries, begin with a line
 * feed. Titles and file names are made separately from the note text.
 */
#include "VaultKit/NoteScaffold.h"

#include "VaultKit/ReferenceParser.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace VaultKit::NoteScaffold {
namespace {

// Without a verse the separator is dropped too, so chapter 8 alone gives "Romans 8" with nothing
// trailing.
QString label(const QString& bookName, int chapter, std::optional<int> verse, QChar separator) {
    QString text = bookName + u' ' + QString::number(chapter);
    if (verse) text += separator + QString::number(*verse);
    return text;
}

// "- [[a]]\n- [[b]]": the bulleted link list of the generated notes.
QString linkList(const QStringList& labels) {
    QStringList lines;
    lines.reserve(labels.size());
    for (const QString& target : labels) lines.append(QStringLiteral("- [[") + target + QStringLiteral("]]"));
    // No line feed follows the last item; the callers add it.
    return lines.join(u'\n');
}

// The first `count` user-perceived characters of `text`, never splitting a grapheme cluster.
QString leadingGraphemes(const QString& text, int count) {
    // `count` must be at least 1: `seen` is already 1 at the first comparison, so 0 would never
    // match and the whole text would come back.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (finder.toNextBoundary() >= 0) {
        if (++seen == count) return text.left(finder.position());
    }
    return text;
}

// The finder starts at position 0 and stops after each cluster, so "abc" counts 3 and an empty
// text 0. A letter with a combining accent counts once.
int graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() >= 0) ++count;
    return count;
}

// Diacritics removed as by canonical decomposition; letter case and everything else kept.
QString foldDiacritics(const QString& text) {
    // Decomposition splits "é" into "e" and a separate accent, which the loop can then drop by its
    // category: "agápē" becomes "agape".
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed.at(i);
        // Characters beyond the 16-bit range take two units, and the category is only meaningful
        // for the pair; the extra increment skips the second half. An unpaired half falls to the
        // other branch and is kept.
        if (c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate()) {
            const char32_t ucs = QChar::surrogateToUcs4(c, decomposed.at(i + 1));
            if (QChar::category(ucs) != QChar::Mark_NonSpacing) kept.append(decomposed.mid(i, 2));
            ++i;
        } else if (c.category() != QChar::Mark_NonSpacing) {
            kept.append(c);
        }
    }
    // Recomposes what the decomposition split without leaving marks to drop, such as Hangul
    // syllables.
    return kept.normalized(QString::NormalizationForm_C);
}

}  // namespace

QString referenceLabel(const QString& bookName, int chapter, std::optional<int> verse) {
    return label(bookName, chapter, verse, u':');
}

QString fileSafeReferenceLabel(const QString& bookName, int chapter, std::optional<int> verse) {
    // A colon is in `fileNameForbidden`, so `fileName` would turn "Romans 8:28" into "Romans 828";
    // the dot keeps chapter and verse apart.
    return label(bookName, chapter, verse, u'.');
}

QString quoteBlock(const QString& text, const QString& label) {
    QStringList lines = text.split(u'\n');  // empty pieces kept: a blank line stays a quoted line
    for (QString& line : lines) line.prepend(QStringLiteral("> "));
    // The signature carries the quote marker as well, so it stays inside the block: "a\nb" gives
    // "> a", "> b", then the signed line.
    return lines.join(u'\n') + QStringLiteral("\n> — [[") + label + QStringLiteral("]]\n");
}

QString referenceNote(const QString& bookName, int chapter, std::optional<int> verse,
                      const std::optional<QString>& text) {
    const QString label = referenceLabel(bookName, chapter, verse);
    QString note = QStringLiteral("---\nrefs: [") + label + QStringLiteral("]\n---\n\n");
    if (text) {
        // Blank text is treated like no text: the note is then front matter alone, with no empty
        // quote above a signature.
        const QString trimmed = text->trimmed();
        if (!trimmed.isEmpty()) note += quoteBlock(trimmed, label) + u'\n';
    }
    return note;
}

QString captureBlock(const QString& text, const QString& bookName, int chapter, std::optional<int> verse) {
    const QString label = referenceLabel(bookName, chapter, verse);
    const QString trimmed = text.trimmed();
    // With nothing to quote, the bare link still records the verse in the note.
    if (trimmed.isEmpty()) return QStringLiteral("\n[[") + label + QStringLiteral("]]\n");
    return u'\n' + quoteBlock(trimmed, label);
}

QString questionNote(const QString& question) {
    const QString trimmed = question.trimmed();
    // Only the front matter copy is escaped, because it stands between double quotes; the heading
    // shows the question as typed.
    QString escaped = trimmed;
    escaped.replace(u'"', QStringLiteral("\\\""));
    return QStringLiteral("---\nquestion: \"") + escaped + QStringLiteral("\"\n---\n\n# ") + trimmed +
           QStringLiteral("\n\n");
}

QString fileName(const QString& title) {
    static const QRegularExpression whiteRuns(QStringLiteral("\\s+"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    QString name;
    name.reserve(title.size());
    for (const QChar c : title)
        if (!fileNameForbidden.contains(c)) name.append(c);
    // Trimming comes after the removal, which can expose blanks: "? Why" leaves " Why". Likewise
    // "a / b" leaves two spaces, which the next step merges into one.
    name = name.trimmed();
    name.replace(whiteRuns, QStringLiteral(" "));
    // Measured in graphemes, not in `size()` units, so accented letters and emoji are neither
    // overcounted nor cut in half. The cut can fall right after a space, hence another trim.
    if (graphemeCount(name) > fileNameMaxCharacters)
        name = trimBlanks(leadingGraphemes(name, fileNameMaxCharacters));
    if (name.isEmpty()) return QStringLiteral("Research");
    return name;
}

QString wordStudyNote(const QString& lemma, const QString& transliteration, const QString& strongs,
                      const QString& definition, const QStringList& referenceLabels) {
    QString note = QStringLiteral("---\nlemma: ") + lemma + QStringLiteral("\nstrongs: ") + strongs +
                   QStringLiteral("\n---\n\n# ") + lemma + QStringLiteral(" (") + transliteration +
                   QStringLiteral(")\n\n> ") + definition.trimmed() + u'\n';
    if (!referenceLabels.isEmpty())
        note += QStringLiteral("\n## Occurrences\n\n") + linkList(referenceLabels) + u'\n';
    return note;
}

QString wordStudyTitle(const QString& transliteration, const QString& strongs) {
    QString folded = foldDiacritics(transliteration);
    // A slash would be read as a folder separator in a path. Only the transliteration is altered;
    // `strongs` goes in as given.
    folded.replace(u'/', u'-');
    return folded + QStringLiteral(" (") + strongs + u')';
}

QString entityNote(const QString& title, const QString& kindKey, const QStringList& bodyLines,
                   const QStringList& referenceLabels) {
    QString note = QStringLiteral("---\n") + kindKey + QStringLiteral(": ") + title +
                   QStringLiteral("\n---\n\n# ") + title + u'\n';
    if (!bodyLines.isEmpty()) {
        QStringList items;
        for (const QString& line : bodyLines) items.append(QStringLiteral("- ") + line);
        note += items.join(u'\n') + u'\n';
    }
    // The section opens with its own line feed, so a blank line precedes it whether or not body
    // lines came before.
    if (!referenceLabels.isEmpty())
        note += QStringLiteral("\n## Mentions\n\n") + linkList(referenceLabels) + u'\n';
    return note;
}

QString passageStudyNote(const QString& passage, const QString& started) {
    // The text ends in an open bullet without a line feed, so anything appended directly continues
    // that bullet.
    return QStringLiteral("---\npassage: ") + passage + QStringLiteral("\nstudy-started: ") + started +
           QStringLiteral("\n---\n\n# ") + passage + QStringLiteral(" — Study\n\n> [[") + passage +
           QStringLiteral(
               "]]\n\n## Observations\n\n- \n\n## Questions\n\n- \n\n## Cross-References\n\n- \n\n"
               "## From the Commentators\n\n- \n\n## Application\n\n- ");
}

QString passageStudyTitle(const QString& passage) { return passage + QStringLiteral(" Study"); }

QString studyLogHeader(const QString& date) { return QStringLiteral("# Study Log — ") + date + u'\n'; }

QString studyLogEntry(const QString& time, const QString& heading, const QString& body,
                      const QStringList& links) {
    // The leading line feed makes the blank line after the header or the previous entry, each of
    // which ends its last line itself.
    QString entry = QStringLiteral("\n## ") + time + QStringLiteral(" · ") + heading + QStringLiteral("\n\n");
    const QString trimmed = body.trimmed();
    if (!trimmed.isEmpty()) entry += trimmed + u'\n';
    // The chapters as plain references: the vault has no note named "John 5", so a wikilink would
    // lead nowhere, while the notes engine reads a reference as one.
    if (!links.isEmpty()) entry += QStringLiteral("\nRead: ") + links.join(QStringLiteral(" · ")) + u'\n';
    return entry;
}

}  // namespace VaultKit::NoteScaffold
