#pragma once
#include "VaultKit/NoteWriter.h"

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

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

    // A rename that rewrites links, written down before the note moves so that a run ended midway
    // (killed, power lost) is finished at the next opening of the vault.
    // States: no journal (nothing under way) → journal written → note moved → links rewritten one
    // note at a time (each rewrite atomic; rewriting an already rewritten note changes nothing) →
    // journal removed. Found at the next opening: when the note never moved (`from` still there,
    // `to` not), nothing had changed and the journal is dropped; otherwise the rewriting runs again
    // over every listed note. Kept in the application's data folder, never in the vault.
    struct Journal {
        QString vault;      // the vault folder
        QString from, to;   // the note's vault-relative paths before and after
        QStringList names;  // the names links used for it (aliases)
        QString target;     // the new link target
        QStringList notes;  // vault-relative paths (after the move) of the notes to rewrite
        QString file;       // where it is written (one file per rename, named in start order)
        bool operator==(const Journal&) const = default;
    };
    // "<application support>/Renames".
    static QString journalFolder();
    // Gives `journal` its file and writes it. Throws platform::FileWriteError when the data folder
    // takes no file.
    static void writeJournal(Journal& journal);
    // Every journal left, oldest first.
    static QList<Journal> readJournals();
    static void removeJournal(const Journal& journal);

    struct Written {
        QString relPath;
        QString before, after;    // the text read and the text written
        NoteWriter::Stamp stamp;  // the file as written
        bool operator==(const Written&) const = default;
    };
    struct Outcome {
        QList<Written> written;
        QStringList failures;  // file names of notes that changed meanwhile or took no write
        bool stopped = false;  // ended at `stop`: the journal stays for the next opening
    };
    // Rewrites the links of every note the journal lists, checking `stop` between notes; runs on
    // any thread (the writes go through the writer thread). Notes it cannot read are skipped. Also
    // removes what a write killed midway left beside those notes (".<name>.XXXXXX").
    static Outcome rewriteLinks(const Journal& journal, const std::atomic<bool>& stop);
};

}  // namespace VaultKit
