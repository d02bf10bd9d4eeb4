/*
 * Builds quoted verse callouts as text and splices a block into a note as its own paragraph.
 * callout is a thin layer over block, and insert takes any finished text, adding only the line
 * feeds that the surroundings lack. Everything works on copies and keeps no state.
 */
#include "VaultKit/VerseInsertion.h"

#include <QStringList>

#include <algorithm>

namespace VaultKit {

QString VerseInsertion::block(const QString& label, const QList<Line>& lines, bool numbered) {
    if (lines.isEmpty()) return {};
    const bool numbering = numbered && lines.size() > 1;
    QStringList out;
    out.reserve(lines.size() + 1);
    out.append(QStringLiteral("> ") + marker.toString() + u' ' + label);
    for (const Line& line : lines) {
        const QString text = line.text.trimmed();
        if (numbering)
            out.append(QStringLiteral("> ^") + QString::number(line.number) + QStringLiteral("^ ") + text);
        else
            out.append(QStringLiteral("> ") + text);
    }
    return out.join(u'\n');
}

QString VerseInsertion::callout(const QString& label, const QStringList& lines) {
    QList<Line> numbered;
    // The 0 is a filler that is not shown, since block is called with numbering off.
    for (const QString& line : lines) numbered.append({0, line});
    return block(label, numbered, false);
}

VerseInsertion::Insertion VerseInsertion::insert(const QString& block, const QString& noteText,
                                                 qsizetype location) {
    const qsizetype at = std::clamp<qsizetype>(location, 0, noteText.size());
    const QStringView before = QStringView(noteText).left(at);
    const QStringView after = QStringView(noteText).mid(at);

    QStringView leading;
    // Tops up to two line feeds before the block: text ending in one gets one more, text ending in
    // none gets two. The start of the note needs none.
    if (before.isEmpty() || before.endsWith(u"\n\n"))
        leading = u"";
    else if (before.endsWith(u'\n'))
        leading = u"\n";
    else
        leading = u"\n\n";

    QStringView trailing;
    if (after.isEmpty())
        trailing = u"\n";
    else if (after.startsWith(u"\n\n"))
        trailing = u"";
    else if (after.startsWith(u'\n'))
        trailing = u"\n";
    else
        trailing = u"\n\n";

    const QString inserted = leading.toString() + block + trailing.toString();
    // Inserting "B" into "ab" at 1 gives "a\n\nB\n\nb" and location 1 + 5 = 6, just before the
    // "b".
    return {before.toString() + inserted + after.toString(), before.size() + inserted.size()};
}

}  // namespace VaultKit
