#include "VaultKit/VaultIndexer.h"

#include "VaultKit/FileTime.h"
#include "VaultKit/VaultPath.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VaultKit {
namespace {

// Folders nest deeper than this only through a loop or by malice; the walk stops there.
constexpr int maxDepth = 256;

QString withoutExtension(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > slash + 1 ? path.left(dot) : path;
}

QString fileName(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

} // namespace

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
    return withoutExtension(fileName(relPath));
}

QStringList VaultIndexer::noteTags(const QString& text) {
    QStringList tags;
    for (auto it = tagRegex().globalMatch(text); it.hasNext();) {
        const QString tag = it.next().captured(1).toLower();
        if (!tags.contains(tag)) tags.append(tag);
    }
    return tags;
}

NoteContent VaultIndexer::parseNote(const ReferenceParser& parser, const QString& relPath, const QString& text) {
    NoteContent content;
    content.hash = contentHash(text);
    content.title = noteTitle(text, relPath);
    content.refs = parser.frontmatterRefs(text);
    for (const WikiLink& link : parser.wikiLinks(text)) {
        if (link.verseRef) content.refs.append(*link.verseRef);
        else content.links.append(link.target);
    }
    content.refs.append(parser.proseRefs(text));
    content.tags = noteTags(text);
    return content;
}

std::optional<QString> VaultIndexer::readUTF8(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {  // a folder named "x.md" ends here (EISDIR)
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buffer, n);
    }
    ::close(fd);
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

int VaultIndexer::reindex(const QString& vaultFolder) {
    seen_.clear();
    indexed_ = removed_ = 0;
    const auto root = VaultPath::canonical(vaultFolder);
    if (!root) return 0;
    if (DIR* dir = ::opendir(QFile::encodeName(*root).constData())) ::closedir(dir);
    else return 0;

    walk(*root, *root, 0);

    for (const NoteRow& row : index_.allNotes()) {
        if (seen_.contains(row.relPath)) continue;
        deleteNote(row.id);
        ++removed_;
    }
    if (indexed_ > 0 || removed_ > 0) resolveLinks();
    return indexed_;
}

void VaultIndexer::walk(const QString& root, const QString& folder, int depth) {
    if (depth > maxDepth) return;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return;  // an unreadable subfolder is passed over
    struct Entry {
        QByteArray name;
        unsigned char type;
    };
    QList<Entry> entries;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;  // hidden, with everything inside
        entries.append({QByteArray(e->d_name), e->d_type});
    }
    ::closedir(dir);
    // A stable order makes note ids independent of the file system's listing order.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

    for (const Entry& entry : entries) {
        const QString path = folder + u'/' + QFile::decodeName(entry.name);
        bool isFolder = entry.type == DT_DIR;
        if (entry.type == DT_UNKNOWN) {
            struct stat st {};
            isFolder = ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (entry.name.size() > 3 && entry.name.right(3).toLower() == ".md") visit(root, path);
        if (isFolder) walk(root, path, depth + 1);  // links to folders are items, never descended
    }
}

void VaultIndexer::visit(const QString& root, const QString& path) {
    const auto resolved = VaultPath::canonical(path);
    if (!resolved) return;
    const auto relPath = VaultPath::relativeTo(root, *resolved);
    if (!relPath || relPath->startsWith(u".obsidian")) return;  // out of the vault, or its settings folder
    seen_.insert(*relPath);

    const auto time = FileTime::of(*resolved);
    const double mtime = time ? time->toSeconds() : 0;
    const auto stored = index_.note(*relPath);
    if (stored && std::fabs(stored->mtime - mtime) < 0.001) return;

    // The time was taken before the read: a save racing with it leaves the stored time behind the
    // file's, and the next pass reads the note again.
    const auto text = readUTF8(*resolved);
    if (!text) return;  // stays seen, so its old rows stay
    indexNote(*relPath, *text, stored, mtime);
    ++indexed_;
}

void VaultIndexer::indexNote(const QString& relPath, const QString& text, const std::optional<NoteRow>& stored,
                             double mtime) {
    const NoteContent content = parseNote(parser_, relPath, text);
    index_.transaction([&] {
        std::int64_t id = 0;
        if (stored) {
            id = stored->id;
            index_.run(QStringLiteral("UPDATE notes SET title=?, mtime=?, hash=? WHERE id=?"),
                       {content.title, mtime, content.hash, qint64(id)});
            index_.run(QStringLiteral("DELETE FROM note_refs WHERE note_id = ?"), {qint64(id)});
            index_.run(QStringLiteral("DELETE FROM note_links WHERE from_note_id = ?"), {qint64(id)});
            index_.run(QStringLiteral("DELETE FROM note_tags WHERE note_id = ?"), {qint64(id)});
            index_.run(QStringLiteral("DELETE FROM notes_fts WHERE rowid = ?"), {qint64(id)});
        } else {
            id = index_.run(QStringLiteral("INSERT INTO notes(rel_path, title, mtime, hash) VALUES (?,?,?,?)"),
                            {relPath, content.title, mtime, content.hash});
        }
        index_.run(QStringLiteral("INSERT INTO notes_fts(rowid, title, body) VALUES (?,?,?)"),
                   {qint64(id), content.title, text});
        for (const VerseRef& ref : content.refs)
            index_.run(QStringLiteral("INSERT INTO note_refs(note_id, verse_start, verse_end, kind) VALUES (?,?,?,?)"),
                       {qint64(id), qint64(ref.start), qint64(ref.end), refKindText(ref.kind)});
        for (const QString& target : content.links)
            index_.run(QStringLiteral("INSERT INTO note_links(from_note_id, to_target) VALUES (?,?)"),
                       {qint64(id), target});
        for (const QString& tag : content.tags)
            index_.run(QStringLiteral("INSERT INTO note_tags(note_id, tag) VALUES (?,?)"), {qint64(id), tag});
    });
}

void VaultIndexer::deleteNote(std::int64_t id) {
    index_.transaction([&] {
        index_.run(QStringLiteral("DELETE FROM notes_fts WHERE rowid = ?"), {qint64(id)});
        index_.run(QStringLiteral("DELETE FROM note_refs WHERE note_id = ?"), {qint64(id)});
        index_.run(QStringLiteral("DELETE FROM note_links WHERE from_note_id = ?"), {qint64(id)});
        index_.run(QStringLiteral("DELETE FROM note_tags WHERE note_id = ?"), {qint64(id)});
        index_.run(QStringLiteral("DELETE FROM notes WHERE id = ?"), {qint64(id)});
    });
}

void VaultIndexer::resolveLinks() {
    QHash<QString, std::int64_t> byKey;
    for (const NoteRow& note : index_.allNotes()) {
        byKey.insert(note.title.toLower(), note.id);
        byKey.insert(withoutExtension(fileName(note.relPath)).toLower(), note.id);
        byKey.insert(withoutExtension(note.relPath).toLower(), note.id);
    }
    struct Link {
        std::int64_t rowid;
        QString target;
    };
    const auto links = index_.rows<Link>(QStringLiteral("SELECT rowid, to_target FROM note_links"), {},
                                         [](const VaultIndex::Row& r) { return Link{r.int64(0), r.text(1)}; });
    // One transaction: readers see the old resolution or the new one, never a mixture.
    index_.transaction([&] {
        for (const Link& link : links) {
            const auto it = byKey.constFind(link.target.toLower());
            const QVariant resolved = it == byKey.constEnd() ? QVariant() : QVariant(qint64(it.value()));
            index_.run(QStringLiteral("UPDATE note_links SET resolved_note_id = ? WHERE rowid = ?"),
                       {resolved, qint64(link.rowid)});
        }
    });
}

} // namespace VaultKit
