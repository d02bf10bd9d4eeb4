#pragma once
#include <QRegularExpression>
#include <QSet>
#include <QString>

namespace VaultKit {

// Keeps wikilinks pointing at a note when it is renamed: the names the note could be linked by,
// and the rewriting of one note's text to a new target.
class NoteRenamer {
public:
    struct Rewrite {
        QString text;
        int count = 0;  // links rewritten
        bool operator==(const Rewrite&) const = default;
    };

    // The title, the file name and the vault-relative path, the last two without extension.
    static QSet<QString> aliases(const QString& relPath, const QString& title);
    // Every wikilink whose target is one of `names` (ignoring case and surrounding blanks) now
    // names `newTarget`; a heading or alias after the target is kept. With nothing rewritten the
    // very same text comes back.
    static Rewrite rewrite(const QString& text, const QSet<QString>& names, const QString& newTarget);

    // "[[target" then an optional "#heading" and/or "|alias" part, then "]]", on one line.
    static const QRegularExpression& linkRegex();
};

}  // namespace VaultKit
