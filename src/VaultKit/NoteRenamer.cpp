/*
 * Changes the [[links]] in other notes after a rename and keeps a journal on disk from which that
 * work can be taken up again. aliases gives the names a link may use for the note, and rewrite
 * replaces links to them in a text without touching files. writeJournal and readJournals store and
 * restore the job, and both fill in Journal::file, which removeJournal needs. rewriteLinks goes
 * through the journal's notes one by one, loading, rewriting and saving each against the stamp it
 * was loaded with; it leaves the journal itself in place.
 */
#include "VaultKit/NoteRenamer.h"

#include "VaultKit/Logging.h"
#include "VaultKit/NoteWriter.h"
#include "VaultKit/ReferenceParser.h"
#include "VaultKit/VaultPath.h"
#include "platform/AppPaths.h"
#include "platform/FileWriteQueue.h"
#include "platform/SaveFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace VaultKit {
namespace {

// Cuts at the last dot alone: "plan.v2.md" becomes "plan.v2".
QString withoutExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;  // ".hidden" has no extension
}

// Wanted names and link targets both pass through here, so blanks around a name and letter case do
// not matter: "[[ PLAN ]]" matches "Plan".
QString normalisedName(const QString& name) { return trimBlanks(name).toLower(); }

}  // namespace

// The first group is the link's target, the second everything from the first # or | up to the
// brackets. "[[Plan#Goals|see]]" gives "Plan" and "#Goals|see". Neither group may cross a line
// break, and a link with an empty target does not match.
const QRegularExpression& NoteRenamer::linkRegex() {
    static const QRegularExpression re = [] {
        QRegularExpression compiled(QStringLiteral(R"(\[\[([^\]\|#\n]+)((?:[#|][^\]\n]*)?)\]\])"));
        compiled.optimize();
        return compiled;
    }();
    return re;
}

// For "Work/Plan.md" titled "Q3 plan" the names are "Q3 plan", "Plan" and "Work/Plan". Without a
// slash lastIndexOf returns -1, so the folder part is empty and the last two names are the same
// entry of the set.
QSet<QString> NoteRenamer::aliases(const QString& relPath, const QString& title) {
    const qsizetype slash = relPath.lastIndexOf(u'/');
    const QString folder = relPath.left(slash + 1);  // with its slash, empty at the top
    const QString fileName = withoutExtension(relPath.mid(slash + 1));
    return {title, fileName, folder + fileName};
}

NoteRenamer::Rewrite NoteRenamer::rewrite(const QString& text, const QSet<QString>& names,
                                          const QString& newTarget) {
    QSet<QString> wanted;
    for (const QString& name : names) wanted.insert(normalisedName(name));
    if (wanted.isEmpty()) return {text, 0};

    QString out;
    qsizetype copied = 0;
    int count = 0;
    auto it = linkRegex().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (!wanted.contains(normalisedName(m.captured(1)))) continue;
        // Copies the untouched text since the previous replaced link. Links skipped above are
        // carried along here, since `copied` moves on only after a replacement.
        out += QStringView(text).mid(copied, m.capturedStart(0) - copied);
        // The heading or label is kept as written: with the new target "Scheme", "See
        // [[Plan|it]]." becomes "See [[Scheme|it]]." and the count is 1.
        out += QStringLiteral("[[") + newTarget + m.captured(2) + QStringLiteral("]]");
        copied = m.capturedEnd(0);
        ++count;
    }
    if (count == 0) return {text, 0};
    out += QStringView(text).mid(copied);
    return {out, count};
}

namespace {

QJsonArray jsonList(const QStringList& list) {
    QJsonArray out;
    for (const QString& s : list) out.append(s);
    return out;
}

QStringList textList(const QJsonValue& value) {
    QStringList out;
    for (const QJsonValue& v : value.toArray())
        if (v.isString()) out.append(v.toString());
    return out;
}

// What a write killed between its temporary file and the exchange left beside `path`: hidden files
// named after the note with six more characters, as the writer names them.
void removeLeftovers(const QString& path) {
    const QFileInfo note(path);
    const QString prefix = u'.' + note.fileName() + u'.';
    const QDir folder(note.absolutePath());
    for (const QString& name :
         folder.entryList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden)) {
        const QByteArray full = QFile::encodeName(folder.filePath(name));
        struct stat st {};
        // lstat looks at the entry itself, so a symbolic link that happens to have a matching name
        // is left alone.
        if (::lstat(full.constData(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(full.constData());
    }
}

}  // namespace

QString NoteRenamer::journalFolder() {
    return platform::AppPaths::applicationSupport() + QStringLiteral("/Renames");
}

void NoteRenamer::writeJournal(Journal& journal) {
    const QJsonObject object{
        {QStringLiteral("vault"), journal.vault},   {QStringLiteral("from"), journal.from},
        {QStringLiteral("to"), journal.to},         {QStringLiteral("names"), jsonList(journal.names)},
        {QStringLiteral("target"), journal.target}, {QStringLiteral("notes"), jsonList(journal.notes)}};
    // Named by the time it starts (then a counter), so a listing is in start order.
    const QString stem = journalFolder() + u'/' +
                         QString::number(QDateTime::currentMSecsSinceEpoch()).rightJustified(15, u'0');
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // Padding makes the order by name agree with the order by number; unpadded, "-10" would sort
    // before "-2". Time 1700000000000 gives "001700000000000-000.json". A taken name moves on to
    // the next counter, up to 999, and any other error is thrown at once.
    for (int n = 0;; ++n) {
        const QString path =
            stem + u'-' + QString::number(n).rightJustified(3, u'0') + QStringLiteral(".json");
        try {
            platform::FileWriteQueue::shared().call(
                path, [&] { platform::SaveFile::createExclusive(path, bytes); });
        } catch (const platform::FileWriteError& e) {
            if (e.error == EEXIST && n < 999) continue;
            throw;
        }
        // Set after the file exists, so a journal whose write failed keeps its earlier value.
        journal.file = path;
        return;
    }
}

QList<NoteRenamer::Journal> NoteRenamer::readJournals() {
    QList<Journal> journals;
    const QDir folder(journalFolder());
    for (const QString& name : folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        Journal journal{o.value(QStringLiteral("vault")).toString(),
                        o.value(QStringLiteral("from")).toString(),
                        o.value(QStringLiteral("to")).toString(),
                        textList(o.value(QStringLiteral("names"))),
                        o.value(QStringLiteral("target")).toString(),
                        textList(o.value(QStringLiteral("notes"))),
                        folder.filePath(name)};
        // Without a vault, new path or link target the job cannot be carried out. Empty names or
        // notes are accepted: rewriteLinks then has nothing to change.
        if (journal.vault.isEmpty() || journal.to.isEmpty() || journal.target.isEmpty()) {
            QFile::remove(journal.file);  // unreadable (cut short): nothing it could finish
            continue;
        }
        journals.append(journal);
    }
    return journals;
}

void NoteRenamer::removeJournal(const Journal& journal) {
    // An empty path means the journal was not stored, so there is nothing to delete.
    if (journal.file.isEmpty()) return;
    platform::FileWriteQueue::shared().call(journal.file, [&] { QFile::remove(journal.file); });
}

NoteRenamer::Outcome NoteRenamer::rewriteLinks(const Journal& journal, const std::atomic<bool>& stop) {
    Outcome outcome;
    const QSet<QString> names(journal.names.cbegin(), journal.names.cend());
    for (const QString& relPath : journal.notes) {
        // Checked between notes, so a stop does not interrupt a note halfway; the outcome still
        // lists those already written.
        if (stop) {
            outcome.stopped = true;
            return outcome;
        }
        const auto path = VaultPath::resolve(journal.vault, relPath);
        if (!path) continue;
        removeLeftovers(*path);
        NoteWriter::Loaded loaded;
        try {
            loaded = NoteWriter::load(*path);
        } catch (const std::exception& e) {
            qCWarning(vaultLog) << "linking note not read for a rename:" << e.what();
            continue;  // unreadable: skipped without a report
        }
        const Rewrite rewritten = rewrite(loaded.text, names, journal.target);
        // Notes without a matching link are not written at all. A repeated run therefore passes
        // over notes already done, provided the new target is not itself among the old names.
        if (rewritten.count == 0) continue;
        try {
            const NoteWriter::Stamp stamp = NoteWriter::write(rewritten.text, *path, loaded.stamp);
            // Keeps the text before and after together with the new stamp, so each change can be
            // traced and compared with the file later.
            outcome.written.append({relPath, loaded.text, rewritten.text, stamp});
        } catch (const std::exception&) {
            // A failed write is noted by file name and the loop goes on, so one note does not hold
            // up the rest.
            outcome.failures.append(QFileInfo(relPath).fileName());
        }
    }
    return outcome;
}

}  // namespace VaultKit
