#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace VaultKit {

// Verse callouts ("> [!verse] John 3:16-18" and one quoted line per verse) and the placing of any
// block into a note as a paragraph of its own.
class VerseInsertion {
public:
    struct Line {
        int number = 0;  // the verse number shown
        QString text;
        bool operator==(const Line&) const = default;
    };

    struct Insertion {
        QString text;            // the whole new note text
        qsizetype location = 0;  // just after what was inserted, in UTF-16 code units
        bool operator==(const Insertion&) const = default;
    };

    static constexpr QStringView marker = u"[!verse]";

    // The callout; empty without lines. Lines are numbered ("> ^16^ …") only when asked and there
    // is more than one.
    static QString block(const QString& label, const QList<Line>& lines, bool numbered);
    // The unnumbered block of lines quoted from the reading view.
    static QString callout(const QString& label, const QStringList& lines);
    // `block` placed at `location` (clamped to the text) with exactly one blank line between it and
    // any text around it; a block at the end leaves the note ending with a line feed.
    static Insertion insert(const QString& block, const QString& noteText, qsizetype location);
};

}  // namespace VaultKit
