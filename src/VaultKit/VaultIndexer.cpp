#include "VaultKit/VaultIndexer.h"

#include "VaultKit/FileTime.h"
#include "VaultKit/Logging.h"
#include "VaultKit/NoteConflict.h"
#include "VaultKit/VaultPath.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <tuple>

namespace VaultKit {
namespace {

// Folders nest deeper than this only through a loop or by malice; the walk stops there.
constexpr int maxDepth = 256;

QStringView withoutExtension(QStringView path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > slash + 1 ? path.left(dot) : path;
}

QStringView fileName(QStringView path) { return path.mid(path.lastIndexOf(u'/') + 1); }

// A conflict copy indexed before copies had titles of their own: read again to give it one.
bool isUntitledCopy(const NoteRow& row) {
    const auto copy = NoteConflict::copyName(fileName(row.relPath));
    return copy && !row.title.endsWith(NoteConflict::copyTitle(QString(), *copy));
}

// candidate.toLower() == key, without lower-casing candidates that cannot match: lower-casing keeps
// the length of ASCII text.
bool keyMatches(QStringView candidate, const QString& key) {
    if (candidate.size() != key.size()) {
        for (QChar c : candidate)
            if (c.unicode() >= 0x80) return candidate.toString().toLower() == key;
        return false;
    }
    return candidate.toString().toLower() == key;
}

}  // namespace

const QRegularExpression& VaultIndexer::tagRegex() {
    static const QRegularExpression re = [] {
        QRegularExpression r(QStringLiteral(R"((?<=\s|^)#([A-Za-z][\w/-]*))"),
                             QRegularExpression::UseUnicodePropertiesOption);
        r.optimize();
        return r;
    }();
    return re;
}

QString VaultIndexer::contentHash(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString VaultIndexer::noteTitle(const QString& text, const QString& relPath) {
    // A conflict copy keeps its note's heading; titled alike, it would take the note's links and
    // look like the note in every list. Its title says what it is instead.
    if (const auto copy = NoteConflict::copyName(fileName(relPath))) {
        const QString notePath =
            relPath.left(relPath.size() - fileName(relPath).size()) + copy->noteName + QStringLiteral(".md");
        return NoteConflict::copyTitle(ordinaryTitle(text, notePath), *copy);
    }
    return ordinaryTitle(text, relPath);
}

QString VaultIndexer::ordinaryTitle(const QString& text, const QString& relPath) {
    const QStringList lines = text.split(u'\n');
    if (text.startsWith(u"---")) {
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QString line = trimBlanks(lines.at(i));
            if (line == u"---") break;
            if (line.startsWith(u"title:")) {
                const QString title = trimChars(trimBlanks(line.mid(6)), u"\"'");
                if (!title.isEmpty()) return title;
            }
        }
    }
    for (const QString& raw : lines) {
        const QString line = trimBlanks(raw);
        if (line.startsWith(u"# ")) return line.mid(2);
    }
    return withoutExtension(fileName(relPath)).toString();
}

QStringList VaultIndexer::noteTags(const QString& text) {
    QStringList tags;
    QSet<QString> seen;  // a note of many tags must not compare each with all before it
    for (auto it = tagRegex().globalMatch(text); it.hasNext() && tags.size() < maxTagsPerNote;) {
        const QString tag = it.next().captured(1).toLower();
        if (!seen.contains(tag)) {
            seen.insert(tag);
            tags.append(tag);
        }
    }
    return tags;
}

NoteContent VaultIndexer::parseNote(const ReferenceParser& parser, const QString& relPath,
                                    const QString& text, const std::atomic<bool>* stop) {
    NoteContent content;
    content.hash = contentHash(text);
    content.title = noteTitle(text, relPath);
    content.refs = parser.frontmatterRefs(text);
    for (const WikiLink& link : parser.wikiLinks(text, maxLinksPerNote)) {
        if (link.verseRef)
            content.refs.append(*link.verseRef);
        else
            content.links.append(link.target);
    }
    // Beyond these a note is a list, not prose: the first ones are indexed, the rest is not.
    if (content.refs.size() < maxRefsPerNote)
        content.refs.append(parser.proseRefs(text, maxRefsPerNote - content.refs.size(), stop));
    if (content.refs.size() > maxRefsPerNote) content.refs.resize(maxRefsPerNote);
    content.tags = noteTags(text);
    return content;
}

namespace {

// Reads at most `maxBytes` of the regular file open at `fd` (closed here) as UTF-8; a cut inside a
// character drops that character's bytes. None for anything but a regular file, a read error or
// text that is not UTF-8.
std::optional<QString> readOpenFile(int fd, qint64 maxBytes) {
    if (fd < 0) return std::nullopt;
    const std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* f) { ::close(*f); });
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min<qint64>(st.st_size, maxBytes)));
    char buffer[65536];
    while (bytes.size() < maxBytes) {
        const size_t want = size_t(std::min<qint64>(sizeof buffer, maxBytes - bytes.size()));
        const ssize_t n = ::read(fd, buffer, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;  // a folder named "x.md" ends here (EISDIR)
        if (n == 0) break;
        bytes.append(buffer, n);
    }
    if (bytes.size() >= maxBytes) {
        // Drop a trailing partial character: back up over continuation bytes to its lead byte.
        qsizetype cut = bytes.size();
        qsizetype back = 0;
        while (back < 4 && cut - back - 1 >= 0 && (uchar(bytes.at(cut - back - 1)) & 0xC0) == 0x80) ++back;
        if (cut - back - 1 >= 0) {
            const uchar lead = uchar(bytes.at(cut - back - 1));
            const int length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
            if (length > back + 1) bytes.truncate(cut - back - 1);
        }
    }
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

}  // namespace

std::optional<QString> VaultIndexer::readUTF8(const QString& path) {
    // O_NONBLOCK: opening a named pipe called "x.md" would otherwise wait for a writer forever and
    // hold up the pass (and whoever waits for it). Only regular files are read.
    return readOpenFile(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK),
                        std::numeric_limits<qint64>::max());
}

std::optional<QString> VaultIndexer::readNoteAt(int folderFD, const QByteArray& name, qint64 maxBytes) {
    // O_NOFOLLOW: a note swapped for a link after it was listed is not read through the link.
    return readOpenFile(::openat(folderFD, name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW),
                        maxBytes);
}

std::optional<QString> VaultIndexer::readNoteInside(const QString& root, const QString& path,
                                                    qint64 maxBytes) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    // The file actually opened, whatever was swapped in since the link was resolved, must still
    // lie inside the vault.
    const auto opened = VaultPath::canonical(QStringLiteral("/proc/self/fd/%1").arg(fd));
    if (!opened || !VaultPath::relativeTo(root, *opened)) {
        ::close(fd);
        return std::nullopt;
    }
    return readOpenFile(fd, maxBytes);
}

int VaultIndexer::reindex(const QString& vaultFolder) {
    known_.clear();
    indexed_ = removed_ = unitsInBatch_ = 0;
    keysChanged_ = false;
    cancelled_ = false;
    indexedIDs_.clear();
    const auto root = VaultPath::canonical(vaultFolder);
    if (!root) return 0;
    if (DIR* dir = ::opendir(QFile::encodeName(*root).constData()))
        ::closedir(dir);
    else
        return 0;

    // One read of the stored rows serves every lookup of the pass (this pass is the only writer).
    const QList<NoteRow> before = index_.rows<NoteRow>(
        QStringLiteral("SELECT id, rel_path, title, mtime FROM notes"), {}, [](const VaultIndex::Row& r) {
            return NoteRow{r.int64(0), r.text(1), r.text(2), r.real(3)};
        });
    known_.reserve(before.size() + 64);
    for (const NoteRow& row : before) known_.insert(row.relPath, Known{row, false});

    try {
        try {
            walk(*root, AT_FDCWD, QFile::encodeName(*root), *root, QString(), 0);
        } catch (const Stopped&) {
            // What the batch holds so far is committed below; the rest waits for the next pass.
        }
        // A pass stopped early has not seen every note: nothing may be taken as vanished.
        if (stopRequested()) cancelled_ = true;
        for (const Known& known : std::as_const(known_)) {
            if (cancelled_) break;
            if (known.seen || !known.row) continue;
            deleteNote(known.row->id);
            ++removed_;
        }
        index_.commitBatch();
    } catch (...) {
        // The failed batch was rolled back; earlier batches are kept, and their links resolved,
        // since a later pass that changes nothing would not resolve them.
        try {
            index_.commitBatch();
            if (indexed_ > 0 || removed_ > 0) resolveLinks();
        } catch (const VaultIndex::SQLiteVaultError& e) {
            qCWarning(vaultLog) << "indexed notes not saved after a failure:" << e.what();
            // Nothing more can be saved now; uncommitted notes keep their old times.
        }
        throw;
    }
    if (removed_ > 0 || keysChanged_)
        resolveLinks();
    else if (indexed_ > 0)
        resolveLinksOf(before);
    return indexed_;
}

void VaultIndexer::walk(const QString& root, int parentFD, const QByteArray& name, const QString& folder,
                        const QString& relFolder, int depth) {
    if (depth > maxDepth) return;
    // O_NOFOLLOW: a folder swapped for a link after it was listed is not entered.
    const int fd = ::openat(parentFD, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;  // an unreadable subfolder is passed over
    // Owned: a failure of the index leaves the walk by an exception.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd), ::closedir);
    if (!dir) {
        ::close(fd);
        return;
    }
    struct Entry {
        QByteArray name;
        unsigned char type;
    };
    QList<Entry> entries;
    while (const dirent* e = ::readdir(dir.get())) {
        if (e->d_name[0] == '.') continue;  // hidden, with everything inside
        entries.append({QByteArray(e->d_name), e->d_type});
    }
    // A stable order makes note ids independent of the file system's listing order.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

    for (const Entry& entry : entries) {
        if (stopRequested()) return;
        unsigned char type = entry.type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(fd, entry.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        }
        const bool isNote = entry.name.size() > 3 && entry.name.right(3).toLower() == ".md";
        if (!isNote && type != DT_DIR) continue;
        const QString fileName = QFile::decodeName(entry.name);
        const QString relPath = relFolder.isEmpty() ? fileName : relFolder + u'/' + fileName;
        if (isNote) visit(root, fd, entry.name, folder, relPath, type == DT_LNK);
        // Links are items only: a link to a folder is never descended.
        if (type == DT_DIR) walk(root, fd, entry.name, folder + u'/' + fileName, relPath, depth + 1);
    }
}

void VaultIndexer::visit(const QString& root, int folderFD, const QByteArray& name, const QString& folder,
                         const QString& walkedRelPath, bool isLink) {
    // The walk starts at the canonical root and never descends through a link, so only an item
    // that is itself a link can resolve elsewhere.
    QString resolved, relPath = walkedRelPath;
    if (isLink) {
        const auto real = VaultPath::canonical(folder + u'/' + QFile::decodeName(name));
        if (!real) return;
        const auto inside = VaultPath::relativeTo(root, *real);
        if (!inside) return;  // a link out of the vault is not followed
        resolved = *real;
        relPath = *inside;
    }
    if (relPath.startsWith(u".obsidian")) return;  // the settings folder of another notes editor
    Known& known = known_[relPath];
    known.seen = true;
    const std::optional<NoteRow> stored = known.row;

    struct stat st {};
    const double mtime = ::fstatat(folderFD, name.constData(), &st, 0) == 0
                             ? FileTime{st.st_mtim.tv_sec, st.st_mtim.tv_nsec}.toSeconds()
                             : 0;
    if (stored && std::fabs(stored->mtime - mtime) < 0.001 && !isUntitledCopy(*stored)) return;

    // The time was taken before the read: a save racing with it leaves the stored time behind the
    // file's, and the next pass reads the note again.
    const auto text = resolved.isEmpty() ? readNoteAt(folderFD, name, maxNoteBytes)
                                         : readNoteInside(root, resolved, maxNoteBytes);
    if (!text) return;  // stays seen, so its old rows stay
    index_.beginBatch();
    const std::int64_t id = indexNote(relPath, *text, stored, mtime);
    known_[relPath].row = NoteRow{id, relPath, {}, mtime};  // a link to this note later in the walk
    ++indexed_;
    unitWritten();
}

void VaultIndexer::unitWritten() {
    // Commit in batches: readers see progress during a long first pass, and the disk (and the
    // full-text index) is written once per batch instead of once per note.
    if (++unitsInBatch_ < batchSize) return;
    unitsInBatch_ = 0;
    index_.commitBatch();
}

std::int64_t VaultIndexer::indexNote(const QString& relPath, const QString& text,
                                     const std::optional<NoteRow>& stored, double mtime) {
    const NoteContent content = parseNote(parser_, relPath, text, cancel_);
    // Asked to stop while reading a large note: it is not written, keeps its old time and is
    // read again by the next pass.
    if (stopRequested()) throw Stopped();
    // A new note or a new title can change what a link names; a changed body cannot.
    if (!stored || stored->title != content.title) keysChanged_ = true;
    std::int64_t id = 0;
    index_.transaction([&] {
        if (stored) {
            id = stored->id;
            index_.run(QStringLiteral("UPDATE notes SET title=?, mtime=?, hash=? WHERE id=?"),
                       {content.title, mtime, content.hash, qint64(id)});
            index_.run(QStringLiteral("DELETE FROM note_refs WHERE note_id = ?"), {qint64(id)});
            index_.run(QStringLiteral("DELETE FROM note_links WHERE from_note_id = ?"), {qint64(id)});
            index_.run(QStringLiteral("DELETE FROM note_tags WHERE note_id = ?"), {qint64(id)});
            index_.run(QStringLiteral("DELETE FROM notes_fts WHERE rowid = ?"), {qint64(id)});
        } else {
            id =
                index_.run(QStringLiteral("INSERT INTO notes(rel_path, title, mtime, hash) VALUES (?,?,?,?)"),
                           {relPath, content.title, mtime, content.hash});
        }
        index_.run(QStringLiteral("INSERT INTO notes_fts(rowid, title, body) VALUES (?,?,?)"),
                   {qint64(id), content.title, text});
        // A note citing one passage on many lines refers to it once: one row per range and kind.
        std::set<std::tuple<std::int64_t, std::int64_t, QString>> stored;
        for (const VerseRef& ref : content.refs) {
            const QString kind = refKindText(ref.kind);
            if (!stored.insert({ref.start, ref.end, kind}).second) continue;
            index_.run(QStringLiteral(
                           "INSERT INTO note_refs(note_id, verse_start, verse_end, kind) VALUES (?,?,?,?)"),
                       {qint64(id), qint64(ref.start), qint64(ref.end), kind});
        }
        for (const QString& target : content.links)
            index_.run(QStringLiteral("INSERT INTO note_links(from_note_id, to_target) VALUES (?,?)"),
                       {qint64(id), target});
        for (const QString& tag : content.tags)
            index_.run(QStringLiteral("INSERT INTO note_tags(note_id, tag) VALUES (?,?)"), {qint64(id), tag});
    });
    indexedIDs_.append(id);
    return id;
}

void VaultIndexer::deleteNote(std::int64_t id) {
    index_.beginBatch();
    index_.transaction([&] {
        index_.run(QStringLiteral("DELETE FROM notes_fts WHERE rowid = ?"), {qint64(id)});
        index_.run(QStringLiteral("DELETE FROM note_refs WHERE note_id = ?"), {qint64(id)});
        index_.run(QStringLiteral("DELETE FROM note_links WHERE from_note_id = ?"), {qint64(id)});
        index_.run(QStringLiteral("DELETE FROM note_tags WHERE note_id = ?"), {qint64(id)});
        index_.run(QStringLiteral("DELETE FROM notes WHERE id = ?"), {qint64(id)});
    });
    unitWritten();
}

QHash<QString, std::int64_t> VaultIndexer::linkKeys(const QList<NoteRow>& notesByTitle) {
    QHash<QString, std::int64_t> byKey;
    byKey.reserve(notesByTitle.size() * 3);
    for (const NoteRow& note : notesByTitle) {
        byKey.insert(note.title.toLower(), note.id);
        byKey.insert(withoutExtension(fileName(note.relPath)).toString().toLower(), note.id);
        byKey.insert(withoutExtension(note.relPath).toString().toLower(), note.id);
    }
    return byKey;
}

void VaultIndexer::resolveLinks() { resolve(linkKeys(index_.allNotes()), std::nullopt); }

void VaultIndexer::resolveLinksOf(const QList<NoteRow>& notes) {
    // No note appeared, vanished or changed its title, so every key answers as before the pass:
    // only the links just written by this pass need an answer.
    QSet<QString> wanted;
    for (std::int64_t id : std::as_const(indexedIDs_))
        for (const QString& target :
             index_.rows<QString>(QStringLiteral("SELECT to_target FROM note_links WHERE from_note_id = ?"),
                                  {qint64(id)}, [](const VaultIndex::Row& r) { return r.text(0); }))
            wanted.insert(target.toLower());
    if (wanted.isEmpty()) return;

    // The notes that answer to a wanted key, in the order of VaultIndex::allNotes (title bytes, then
    // id for equal titles); the last one wins a key, as in the map of every key.
    QList<NoteRow> candidates;
    for (const NoteRow& note : notes) {
        const QStringView path(note.relPath);
        const QStringView keys[] = {note.title, withoutExtension(fileName(path)), withoutExtension(path)};
        const bool answers = std::any_of(std::begin(keys), std::end(keys), [&](QStringView key) {
            return std::any_of(wanted.cbegin(), wanted.cend(),
                               [&](const QString& w) { return keyMatches(key, w); });
        });
        if (answers) candidates.append(note);
    }
    std::sort(candidates.begin(), candidates.end(), [](const NoteRow& a, const NoteRow& b) {
        const QByteArray ta = a.title.toUtf8(), tb = b.title.toUtf8();
        return ta != tb ? ta < tb : a.id < b.id;
    });
    resolve(linkKeys(candidates), indexedIDs_);
}

void VaultIndexer::resolve(const QHash<QString, std::int64_t>& byKey,
                           const std::optional<QList<std::int64_t>>& only) {
    struct Change {
        std::int64_t rowid;
        std::optional<std::int64_t> resolved;
    };
    QList<Change> changes;
    const auto consider = [&](const VaultIndex::Row& r) {
        const auto it = byKey.constFind(r.text(1).toLower());
        const std::optional<std::int64_t> resolved =
            it == byKey.constEnd() ? std::nullopt : std::optional(it.value());
        const std::optional<std::int64_t> current = r.isNull(2) ? std::nullopt : std::optional(r.int64(2));
        // Only a changed answer needs a write; the result is as if every link were rewritten.
        if (resolved != current) changes.append({r.int64(0), resolved});
        return 0;
    };
    if (!only) {
        index_.rows<int>(QStringLiteral("SELECT rowid, to_target, resolved_note_id FROM note_links"), {},
                         consider);
    } else {
        for (std::int64_t id : *only)
            index_.rows<int>(QStringLiteral("SELECT rowid, to_target, resolved_note_id FROM note_links "
                                            "WHERE from_note_id = ?"),
                             {qint64(id)}, consider);
    }
    if (changes.isEmpty()) return;
    // One transaction: readers see the old resolution or the new one, never a mixture.
    index_.transaction([&] {
        for (const Change& change : changes)
            index_.run(
                QStringLiteral("UPDATE note_links SET resolved_note_id = ? WHERE rowid = ?"),
                {change.resolved ? VaultIndex::Value(qint64(*change.resolved)) : VaultIndex::Value(nullptr),
                 qint64(change.rowid)});
    });
}

}  // namespace VaultKit
