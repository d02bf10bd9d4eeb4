/*
 * Keeps the reader's own module databases in one folder, where a copy takes the place of the
 * built-in one of the same id. The instance methods hand the file work to the type's functions and
 * then call refresh, which reads the folder again and emits changed; code that calls those
 * functions directly must refresh for itself. A whole file is brought in by one rename on the
 * folder's file system, while a single item is merged into the copy inside one transaction. The
 * JSON sidecar describes an installed file, so a merge or a removal deletes it.
 */
#include "desk/ModuleManager.h"

#include "corpus/SQLiteDB.h"
#include "desk/Logging.h"
#include "platform/AppPaths.h"
#include "platform/Resources.h"
#include "platform/SaveFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace desk {
namespace {

// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr double referenceDateOffset = 978307200.0;

QString modulesFolder() { return platform::AppPaths::modulesFolder(); }
QString databasePath(const QString& id) { return modulesFolder() + "/" + id + ".sqlite"; }
QString sidecarPath(const QString& id) { return modulesFolder() + "/" + id + ".json"; }

// The error number comes in as a value, so a caller can save errno before its cleanup calls
// overwrite it.
[[noreturn]] void failFile(const QString& what, const QString& path, int error) {
    throw ModuleManager::FileError(
        (what + " " + path + ": " + QString::fromLocal8Bit(std::strerror(error))).toStdString());
}

void makeModulesFolder() {
    const QString folder = modulesFolder();
    // mkpath also succeeds when the folder is already there. It is not bound to set errno, so
    // EACCES stands in when errno is 0 and the message does not report success.
    if (!QDir().mkpath(folder)) failFile("Cannot create the folder", folder, errno ? errno : EACCES);
}

// Copies `from` to a fresh hidden file beside `to` and flushes it; returns the copy's path.
QString copyBeside(const QString& from, const QString& to) {
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) failFile("Cannot read", from, errno);
    const QFileInfo info(to);
    // For geo.sqlite the pattern is ".geo.sqlite.XXXXXX". mkstemp writes the real ending into the
    // same buffer, so from then on name is the copy's path. The leading dot and the ending keep
    // refresh from taking a half-written copy for a module.
    QByteArray name = QFile::encodeName(info.absolutePath() + "/." + info.fileName() + ".XXXXXX");
    const int out = ::mkstemp(name.data());
    if (out < 0) {
        const int error = errno;
        ::close(in);
        failFile("Cannot create a file beside", to, error);
    }
    // Serves only while both descriptors are open. It ends in failFile, so it throws and the code
    // after a call to it does not run.
    const auto fail = [&](const QString& what, int error) {
        ::close(in);
        ::close(out);
        ::unlink(name.constData());
        failFile(what, to, error);
    };
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("Cannot read the file for", errno);
        if (n == 0) break;
        // write may take fewer bytes than asked: if 1,000 of 4,096 go out, done becomes 1,000 and
        // the next turn writes the other 3,096.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.constData() + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            // A result of 0 sets no errno and would keep the loop turning forever, so it is
            // reported as a full disk.
            if (w <= 0) fail("Cannot write", w < 0 ? errno : ENOSPC);
            done += w;
        }
    }
    ::fchmod(out, 0644);
    // The data must reach the disk before the caller renames the copy; otherwise a crash could
    // leave the final name on a file with missing contents.
    if (::fsync(out) != 0) fail("Cannot flush", errno);
    ::close(in);
    // close can still report a failed write. The descriptor is not to be closed a second time, so
    // this path does its own cleanup instead of calling fail.
    if (::close(out) != 0) {
        const int error = errno;
        ::unlink(name.constData());
        failFile("Cannot flush", to, error);
    }
    return QFile::decodeName(name);
}

void renameOrFail(const QString& from, const QString& to) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        failFile("Cannot move the file to", to, errno);
}

// A rename lives in the folder's own data, so the folder is flushed too. Failure is ignored,
// because by then the new file is already in place.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Brings `from` to `to` with one rename on the target's file system; a file on another file system is
// copied beside the target first. `to` is replaced only by that last rename.
void placeFile(const QString& from, const QString& to, bool keepSource) {
    // A source that must stay cannot be renamed away, so with keepSource the file is copied even
    // on the same file system.
    if (!keepSource &&
        ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        syncFolder(QFileInfo(to).absolutePath());
        return;
    }
    // EXDEV is rename's answer for two different file systems, and the only failure that a copy
    // gets round.
    if (!keepSource && errno != EXDEV) failFile("Cannot move the file to", to, errno);
    const QString copy = copyBeside(from, to);
    try {
        renameOrFail(copy, to);
    } catch (...) {
        // Without this a failed rename would leave the hidden copy in the folder.
        QFile::remove(copy);
        throw;
    }
    syncFolder(QFileInfo(to).absolutePath());
    // The source goes last, once the target is in place, so a failure before this leaves it whole.
    if (!keepSource) QFile::remove(from);
}

// Turns SQLite's errors into the merge's own.
template <typename Work>
void asMerge(Work&& work) {
    try {
        work();
    } catch (const corpus::SQLiteError& error) {
        // Only SQLiteError is caught, so a MergeError thrown inside the work keeps its own
        // message.
        throw ModuleManager::MergeError(error.message());
    }
}

}  // namespace

// ---- values and errors ----

ModuleManager::ImportError::ImportError(Kind kind, QString table) : kind_(kind), table_(std::move(table)) {
    what_ = kind_ == Kind::notSQLite
                ? "That file is not a SQLite database."
                : QString("The database does not look like this module — expected a “%1” table.")
                      .arg(table_)
                      .toStdString();
}

ModuleManager::MergeError::MergeError(QString message)
    : message_(std::move(message)), what_(("Install failed: " + message_).toStdString()) {}

std::optional<ModuleManager::InstalledMeta> ModuleManager::InstalledMeta::decode(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject object = doc.object();
    const QJsonValue version = object.value("version"), sha = object.value("sha256"),
                     installed = object.value("installed");
    // A missing key reads as an undefined value and fails its type test, so a sidecar with only a
    // version decodes to none. A number as the version is refused too.
    if (!version.isString() || !sha.isString() || !installed.isDouble() ||
        !std::isfinite(installed.toDouble()))
        return std::nullopt;
    return InstalledMeta{version.toString(), sha.toString(), installed.toDouble()};
}

QByteArray ModuleManager::InstalledMeta::encoded() const {
    return QJsonDocument(QJsonObject{{"version", version}, {"sha256", sha256}, {"installed", installed}})
        .toJson(QJsonDocument::Compact);
}

double ModuleManager::InstalledMeta::now() {
    // Seconds since the start of 2001 with the milliseconds as a fraction: 978307260000 ms since
    // 1970 gives 60.0.
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - referenceDateOffset;
}

// ---- tables ----

const QList<ModuleManager::Module>& ModuleManager::modules() {
    // The details stand for a module until a copy of it can be read (ModuleContents names what a
    // copy really holds), so they name kinds of works, never works a copy may not carry.
    static const QList<Module> table = {
        {"commentary", "Commentary Library", "Commentaries on the verses, by commentator", "entries"},
        {"dictionaries", "Bible Dictionaries", "Bible dictionaries and topical indexes", "entries"},
        {"strongs", "Strong's Concordance", "Hebrew and Greek lexicon with KJV tagging", "entries"},
        {"library", "Classic Library", "Classic works, section by section", "works"},
        {"geo", "Atlas Places", "Biblical place coordinates for the Atlas", "places"},
        {"research", "Research Index", "Finds the verse even when you don't know its words", "vectors"},
    };
    return table;
}

std::optional<ModuleManager::Module> ModuleManager::module(const QString& id) {
    for (const Module& m : modules())
        if (m.id == id) return m;
    return std::nullopt;
}

const QHash<QString, ModuleManager::ItemPackSpec>& ModuleManager::mergeSpecs() {
    // Each entry gives the item table, the table of its texts, the column that ties them, the
    // columns to copy, the full-text table and its columns. For the library, rows of sections
    // point to works by work. The copied columns leave out id, because a pack's row ids may
    // already belong to another item's rows here.
    static const QHash<QString, ItemPackSpec> specs = {
        {"commentary",
         {"sources", "entries", "source", "source,book,chapter,verse_start,verse_end,text", "entries_fts",
          "text"}},
        {"dictionaries",
         {"sources", "entries", "source", "source,slug,headword,body", "entries_fts", "headword, body"}},
        {"library",
         {"works", "sections", "work", "work,ord,book_label,title,text", "sections_fts", "title, text"}},
    };
    return specs;
}

// ---- the instance ----

ModuleManager::ModuleManager(QObject* parent) : QObject(parent) {}

void ModuleManager::refresh() {
    // A missing or unreadable folder lists nothing.
    const QStringList names = QDir(modulesFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    const QSet<QString> present(names.cbegin(), names.cend());
    QSet<QString> ids;
    // Only the exact name counts, so sidecars and unfinished hidden copies in the folder are
    // passed over.
    for (const Module& m : modules())
        if (present.contains(m.id + ".sqlite")) ids.insert(m.id);
    // The set and the revision are updated before the signal, so a slot that reads them sees the
    // new state. Both the revision and the signal also move when the set is unchanged.
    externalIDs_ = ids;
    ++revision_;
    emit changed();
}

void ModuleManager::install(const QString& file, const Module& module, const QString& version,
                            const QString& sha256) {
    installFile(file, module, version, sha256);
    refresh();
}

void ModuleManager::removeExternal(const QString& id) {
    const QString file = databasePath(id);
    // The database goes first: if that fails, the sidecar still describes the file that stayed.
    // Once it is gone, copyInUse falls back to the built-in copy, if there is one.
    if (::unlink(QFile::encodeName(file).constData()) != 0) failFile("Cannot remove", file, errno);
    removeMeta(id);  // a merged copy has none
    refresh();
}

std::optional<std::int64_t> ModuleManager::externalInfo(const QString& id) const {
    // Whether the module is listed comes from the last refresh, but the size is read from disk
    // now; a file deleted in between gives none.
    if (!externalIDs_.contains(id)) return std::nullopt;
    return fileSize(databasePath(id));
}

void ModuleManager::mergeItemPack(const QString& pack, const Module& module, const QString& itemID) {
    mergeItemPackFile(pack, module, itemID);
    refresh();
}

// ---- the type ----

std::optional<QString> ModuleManager::path(const QString& id) {
    // The research index gets no path here even when a copy exists; copyInUse has no such
    // exception.
    if (id == "research") return std::nullopt;
    return copyInUse(id);
}

std::optional<QString> ModuleManager::copyInUse(const QString& id) {
    const QString external = databasePath(id);
    // Looks at the disk and not at externalIDs_, so the answer is right even before a refresh.
    if (QFileInfo(external).isFile()) return external;
    return platform::Resources::path(id, "sqlite");
}

std::optional<ModuleManager::InstalledMeta> ModuleManager::installedMeta(const QString& id) {
    QFile file(sidecarPath(id));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return InstalledMeta::decode(file.readAll());
}

void ModuleManager::validate(const QString& file, const QString& markerTable) {
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) throw ImportError::notSQLite();
        // SQLite opens an empty file as a valid empty database, so without this test such a file
        // would be reported as one with the wrong contents.
        const QByteArray head = f.read(16);
        if (head.isEmpty() || !head.startsWith("SQLite format 3")) throw ImportError::notSQLite();
    }
    std::shared_ptr<corpus::SQLiteDB> db;
    bool found = false;
    try {
        db = corpus::SQLiteDB::open(file, corpus::SQLiteDB::OpenReadOnly);
        // The query makes SQLite read the schema, so a file with a good header but a damaged
        // schema fails here and counts as not SQLite.
        found = !db->query<int>("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?", {markerTable},
                                [](const corpus::SQLiteDB::Statement&) { return 1; })
                     .isEmpty();
    } catch (const corpus::SQLiteError&) {
        throw ImportError::notSQLite();
    }
    if (!found) throw ImportError::wrongContents(markerTable);
}

std::optional<std::int64_t> ModuleManager::fileSize(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return std::int64_t(st.st_size);
}

std::optional<std::int64_t> ModuleManager::builtInSize(const QString& id) {
    const auto resource = platform::Resources::path(id, "sqlite");
    if (!resource) return std::nullopt;
    return fileSize(*resource);
}

void ModuleManager::removeMeta(const QString& id) { QFile::remove(sidecarPath(id)); }

// Returns false only when cancelled, with the reader's copy untouched; other failures throw. On
// success the source file is gone, either renamed into place or removed after its copy was.
bool ModuleManager::installFile(const QString& file, const Module& module, const QString& version,
                                const QString& sha256, const CancelCheck& cancelled) {
    makeModulesFolder();
    const QString destination = databasePath(module.id);
    const QByteArray sidecar = InstalledMeta{version, sha256, InstalledMeta::now()}.encoded();
    // A file from another file system is copied beside the target first, so that the step that
    // replaces the reader's copy is always the one rename.
    QString staged = file;
    const QFileInfo source(file);
    struct stat from {
    }, folder{};
    // rename works only within one device. If either stat fails the answer is false, which leads
    // to the copy and not to a rename that might fail.
    const bool sameDevice = ::stat(QFile::encodeName(file).constData(), &from) == 0 &&
                            ::stat(QFile::encodeName(modulesFolder()).constData(), &folder) == 0 &&
                            from.st_dev == folder.st_dev;
    if (!source.exists()) failFile("Cannot read", file, ENOENT);
    if (!sameDevice) staged = copyBeside(file, destination);
    // Deletes only a copy made here. When staged is the given file itself, it stays where it was
    // for another try.
    const auto dropStaged = [&] {
        if (staged != file) QFile::remove(staged);
    };
    // This is the last point at which a cancel counts; after the rename the install runs to its
    // end.
    if (cancelled && cancelled()) {
        dropStaged();
        return false;
    }
    try {
        renameOrFail(staged, destination);
    } catch (...) {
        dropStaged();
        throw;
    }
    if (staged != file) QFile::remove(file);
    syncFolder(modulesFolder());
    try {
        // Written after the database is in place, so a crash in between cannot leave new details
        // beside the old file.
        platform::SaveFile::write(sidecarPath(module.id), sidecar);
    } catch (const platform::FileWriteError& error) {
        // The new copy is in place: an earlier sidecar would describe another file.
        removeMeta(module.id);
        throw FileError(error.what());
    }
    return true;
}

// Replaces one item of the module's copy by the pack's version of it, or makes the pack the copy
// when there is none. Returns false when cancelled and throws on failure; the pack is used up only
// on success.
bool ModuleManager::mergeItemPackFile(const QString& pack, const Module& module, const QString& itemID,
                                      const CancelCheck& cancelled) {
    const auto spec = mergeSpecs().constFind(module.id);
    if (spec == mergeSpecs().constEnd()) throw MergeError(module.id + " has no item packs");
    makeModulesFolder();
    const QString target = databasePath(module.id);
    if (!QFileInfo::exists(target)) {
        if (const auto builtIn = platform::Resources::path(module.id, "sqlite")) {
            // The reader's copy hides the built-in one, so it has to start with all the built-in
            // items or they would vanish after the first merge.
            placeFile(*builtIn, target, /*keepSource=*/true);
        } else {
            // Nothing to merge into: the pack itself becomes the module's copy, with the index that
            // packs leave out.
            if (cancelled && cancelled()) return false;
            // The index is added before the move, so the module appears with it complete. If a
            // cancel follows, the pack keeps its index and the next try finds it there.
            addFullTextIndex(pack, *spec);
            if (cancelled && cancelled()) return false;
            placeFile(pack, target, /*keepSource=*/false);
            removeMeta(module.id);
            return true;
        }
    }

    std::shared_ptr<corpus::SQLiteDB> db;
    try {
        db = corpus::SQLiteDB::open(target, corpus::SQLiteDB::OpenReadWrite);
    } catch (const corpus::SQLiteError&) {
        throw MergeError("cannot open " + module.id + ".sqlite");
    }
    const QList<corpus::SQLParam> item{itemID};
    std::optional<corpus::SQLiteDB::Attachment> attached;
    // From here "p." names the pack's tables. SQLite looks up a bare name in the main database
    // before attached ones, so the bare names in the statements below mean the module's copy. The
    // attachment is declared outside the try block so that it outlives the transaction: detaching
    // has to wait until that has ended.
    asMerge([&] { attached.emplace(*db, pack, QStringLiteral("p")); });
    bool stopped = false;
    try {
        std::optional<corpus::SQLiteDB::Transaction> transaction;
        // Immediate takes the write lock at the start, so another writer is met here and not
        // halfway through the changes.
        asMerge([&] { transaction.emplace(*db, corpus::SQLiteDB::Transaction::Mode::Immediate); });
        // A cancel interrupts the statement that runs; the transaction then rolls back. The check
        // ends before the rollback, so that a cancel cannot interrupt the rollback itself.
        corpus::SQLiteDB::Interruption interruption(*db, cancelled);
        asMerge([&] {
            const auto present =
                db->query<int>(QString("SELECT 1 FROM p.%1 WHERE id = ?1").arg(spec->parentTable), item,
                               [](const corpus::SQLiteDB::Statement&) { return 1; });
            if (present.isEmpty()) throw MergeError("the pack does not contain " + itemID);
            // SELECT * copies by position, so both item tables need the same columns in the same
            // order. An item that is already there is replaced.
            db->exec(
                QString("INSERT OR REPLACE INTO %1 SELECT * FROM p.%1 WHERE id = ?1").arg(spec->parentTable),
                item);
            // The old rows go first, so merging an item again does not double it: 40 rows here and
            // 42 in the pack end as 42, not 82.
            db->exec(QString("DELETE FROM %1 WHERE %2 = ?1").arg(spec->childTable, spec->keyColumn), item);
            // For the library this reads INSERT INTO sections (work,ord,…) SELECT work,ord,… FROM
            // p.sections WHERE work = ?1. The table gives the new rows their ids.
            db->exec(QString("INSERT INTO %1 (%2)\nSELECT %2 FROM p.%1 WHERE %3 = ?1")
                         .arg(spec->childTable, spec->columns, spec->keyColumn),
                     item);
            // Inside the transaction: a failed rebuild leaves the module as it was. A copy adopted
            // from a pack has no full-text table (packs carry none): nothing to rebuild there.
            if (spec->ftsTable &&
                !db->query<int>("SELECT 1 FROM main.sqlite_master WHERE type = 'table' "
                                "AND name = ?1",
                                {*spec->ftsTable}, [](const corpus::SQLiteDB::Statement&) { return 1; })
                     .isEmpty())
                db->exec(QString("INSERT INTO %1(%1) VALUES('rebuild')").arg(*spec->ftsTable));
        });
        interruption.end();
        // Catches a cancel that came too late to interrupt a statement; past this check the merge
        // is committed.
        if (cancelled && cancelled()) {
            stopped = true;
            throw MergeError("cancelled");
        }
        asMerge([&] { transaction->commit(); });
    } catch (const MergeError&) {
        attached.reset();  // detached quietly: the merge's own error is the one to report
        // An interrupted statement arrives here as an ordinary MergeError, so the check is asked
        // again to tell a cancel from a real failure. stopped covers the cancel seen just before
        // the commit.
        if (stopped || (cancelled && cancelled())) return false;
        throw;
    }
    asMerge([&] { attached->detach(); });
    // The connection is closed before the pack file is deleted.
    db.reset();
    QFile::remove(pack);
    removeMeta(module.id);  // the copy no longer matches any catalog version
    return true;
}

void ModuleManager::addFullTextIndex(const QString& file, const ItemPackSpec& spec) {
    if (!spec.ftsTable || spec.ftsColumns.isEmpty()) return;
    try {
        const auto db = corpus::SQLiteDB::open(file, corpus::SQLiteDB::OpenReadWrite);
        const bool indexed =
            !db->query<int>("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1",
                            {*spec.ftsTable}, [](const corpus::SQLiteDB::Statement&) { return 1; })
                 .isEmpty();
        // Makes the call repeatable: a file that already has the table is left as it is.
        if (indexed) return;
        // Creating and filling the index succeed or fail together. An empty table left by a failed
        // fill would pass the test above and never be filled.
        corpus::SQLiteDB::Transaction transaction(*db, corpus::SQLiteDB::Transaction::Mode::Immediate);
        // Names from the fixed table above, never from the pack.
        db->execScript(
            QString("CREATE VIRTUAL TABLE %1 USING fts5(\n    %2, content='%3', content_rowid='id');\n"
                    "INSERT INTO %1(%1) VALUES('rebuild');")
                .arg(*spec.ftsTable, spec.ftsColumns, spec.childTable));
        transaction.commit();
    } catch (const corpus::SQLiteError& e) {
        throw MergeError(e.message());
    }
}

// Reads the reader's copy if there is one, else the built-in. An unknown module, a missing copy
// and a failed read all give the same empty set.
QSet<QString> ModuleManager::installedItemIDs(const QString& moduleID) {
    const auto spec = mergeSpecs().constFind(moduleID);
    if (spec == mergeSpecs().constEnd()) return {};
    const auto file = path(moduleID);
    if (!file) return {};
    QSet<QString> ids;
    try {
        const auto db = corpus::SQLiteDB::open(*file, corpus::SQLiteDB::OpenReadOnly);
        // The rows are gathered through the callback's side effect; the list of zeros it returns
        // is dropped.
        db->query<int>(QString("SELECT id FROM %1").arg(spec->parentTable), {},
                       [&](const corpus::SQLiteDB::Statement& s) {
                           if (!s.isNull(0)) ids.insert(s.text(0));
                           return 0;
                       });
    } catch (const corpus::SQLiteError& e) {
        qCWarning(deskLog) << "installed items of" << moduleID << "not read:" << e.what();
        // A failure partway returns nothing rather than the ids read so far, which would pass for
        // a full list.
        return {};
    }
    return ids;
}

void ModuleManager::migrateCommentaryFTS() {
    const QString file = databasePath("commentary");
    if (!QFileInfo::exists(file)) return;  // the built-in copy is never touched
    try {
        // Costs little when repeated, since a copy that has the index is only opened and checked.
        // A failure is logged and goes no further, and the commentary keeps its texts without the
        // index.
        addFullTextIndex(file, mergeSpecs().value("commentary"));
    } catch (const MergeError& e) {
        // Tried again at the next launch.
        qCWarning(deskLog) << "commentary full-text index not added:" << e.message();
    }
}

}  // namespace desk
