/*
 * Reads from a module's database what it holds and words that as one line. The module id picks the
 * queries in read and the wording in describe, so both must get the same id: the value does not
 * record which module it came from. Tables or columns that a copy may lack are looked up in the
 * schema first, because a query that names a missing one throws and the whole answer is lost.
 */
#include "desk/ModuleContents.h"

#include "corpus/SQLiteDB.h"
#include "desk/Logging.h"

#include <QLocale>

namespace desk {

namespace {

QStringList column(const corpus::SQLiteDB& db, const QString& sql) {
    return db.query<QString>(sql, {}, [](const corpus::SQLiteDB::Statement& s) { return s.text(0); });
}

// The queries here yield a single row; no row at all counts as 0.
std::int64_t count(const corpus::SQLiteDB& db, const QString& sql) {
    const auto rows =
        db.query<std::int64_t>(sql, {}, [](const corpus::SQLiteDB::Statement& s) { return s.int64(0); });
    return rows.isEmpty() ? 0 : rows.first();
}

bool hasColumn(const corpus::SQLiteDB& db, const QString& table, const QString& name) {
    return column(db, "SELECT name FROM pragma_table_info('" + table + "')").contains(name);
}

// The lexicon articles' source codes as the lexicon builder writes them.
QString articleSourceName(const QString& code) {
    const QString lower = code.toLower();
    if (lower == "bdb" || lower.contains("brown")) return "Brown-Driver-Briggs";
    if (lower.startsWith("abbott")) return "Abbott-Smith";
    // A code not known here is shown as it stands, in its own case, so its articles are still
    // credited.
    return code;
}

QString number(std::int64_t n) { return QLocale().toString(qlonglong(n)); }

}  // namespace

std::optional<ModuleContents> ModuleContents::read(const QString& moduleID, const QString& path) {
    try {
        const auto db = corpus::SQLiteDB::open(path, corpus::SQLiteDB::OpenReadOnly);
        ModuleContents out;
        if (moduleID == "commentary" || moduleID == "dictionaries") {
            // Ties in sort fall back to id, which keeps the order the same from one read to the
            // next.
            out.works =
                column(*db, hasColumn(*db, "sources", "sort") ? "SELECT name FROM sources ORDER BY sort, id"
                                                              : "SELECT name FROM sources ORDER BY id");
            out.records = count(*db, "SELECT count(*) FROM entries");
        } else if (moduleID == "library") {
            const bool sorted = hasColumn(*db, "works", "sort");
            out.works = db->query<QString>(
                sorted ? "SELECT title, author FROM works ORDER BY sort, id"
                       : "SELECT title, author FROM works ORDER BY id",
                {}, [](const corpus::SQLiteDB::Statement& s) {
                    // A work without an author shows its title alone, with no empty brackets.
                    return s.text(1).isEmpty() ? s.text(0) : s.text(0) + " (" + s.text(1) + ")";
                });
            out.records = count(*db, "SELECT count(*) FROM sections");
        } else if (moduleID == "strongs") {
            out.hebrew = count(*db, "SELECT count(*) FROM entries WHERE id LIKE 'H%'");
            out.greek = count(*db, "SELECT count(*) FROM entries WHERE id LIKE 'G%'");
            out.records = count(*db, "SELECT count(*) FROM entries");
            // The lexicon table is optional: without it articleSources stays empty and the entry
            // counts still stand.
            if (!column(*db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'lexicon'")
                     .isEmpty())
                for (const QString& code : column(*db, "SELECT DISTINCT source FROM lexicon ORDER BY source"))
                    out.articleSources << articleSourceName(code);
        } else if (moduleID == "geo") {
            out.records = count(*db, "SELECT count(*) FROM places");
        } else if (moduleID == "research") {
            // One row per embedded corpus, each saying how many vectors it holds.
            out.records =
                count(*db, hasColumn(*db, "vectors", "count") ? "SELECT coalesce(max(count), 0) FROM vectors"
                                                              : "SELECT count(*) FROM vectors");
        } else {
            // An id without a branch is told apart from a module that is merely empty, which
            // returns a value with zero counts.
            return std::nullopt;
        }
        return out;
    } catch (const corpus::SQLiteError& e) {
        // A failure in a later query also drops what the earlier ones had filled in; a caller gets
        // the full contents or none.
        qCWarning(deskLog) << "contents of" << moduleID << "not read:" << e.what();
        return std::nullopt;
    }
}

QString ModuleContents::joined(const QStringList& names, qsizetype shown) {
    if (names.isEmpty()) return {};
    if (names.size() == 1) return names.first();
    // Seven names with shown at 5 give "A, B, C, D, E and 2 more"; exactly five give "A, B, C, D
    // and E".
    if (names.size() > shown)
        return names.first(shown).join(", ") + " and " + number(names.size() - shown) + " more";
    return names.first(names.size() - 1).join(", ") + " and " + names.last();
}

QString ModuleContents::describe(const QString& moduleID) const {
    if (moduleID == "commentary" || moduleID == "dictionaries" || moduleID == "library") {
        // Works can be empty although the read succeeded, so these modules have a line of their
        // own for it.
        if (works.isEmpty()) return moduleID == "library" ? "No works yet" : "Nothing installed yet";
        return joined(works);
    }
    if (moduleID == "strongs") {
        QString text =
            QString("%1 Hebrew and %2 Greek entries with KJV tagging").arg(number(hebrew), number(greek));
        // The clause is left out when the copy has no lexicon table or no rows in it.
        if (!articleSources.isEmpty()) text += "; articles from " + joined(articleSources);
        return text;
    }
    if (moduleID == "geo") return QString("Coordinates of %1 places for the Atlas").arg(number(records));
    if (moduleID == "research")
        return QString("Finds the verse even when you don't know its words (%1 verses indexed)")
            .arg(number(records));
    return {};
}

}  // namespace desk
