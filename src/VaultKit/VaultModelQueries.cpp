// The read-only questions the views ask the vault model: the folder tree and the note queries.
#include "VaultKit/Logging.h"
#include "VaultKit/NaturalOrder.h"
#include "VaultKit/VaultIndexer.h"
#include "VaultKit/VaultModel.h"
#include "VaultKit/VaultModelPaths.h"
#include "VaultKit/VaultPath.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace VaultKit {
namespace {

// Folders nest deeper than this only through a loop or by malice; the walk stops there.
constexpr int maxDepth = 256;

QList<NoteRow> allNotes(VaultIndex* index) {
    if (!index) return {};
    try {
        return index->allNotes();
    } catch (const std::exception& e) {
        qCWarning(vaultLog) << "notes not listed:" << e.what();
        return {};
    }
}

// Every folder below `folder` that is neither hidden nor a link, by vault-relative path. A folder
// whose resolved location is not below the vault (a bind mount, a race with a rename) is skipped.
void walkFolders(const QString& canonicalRoot, const QString& folder, int depth, QSet<QString>& out) {
    if (depth >= maxDepth) return;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        const auto real = VaultPath::canonical(entry.absoluteFilePath());
        if (!real) continue;
        const auto relPath = VaultPath::relativeTo(canonicalRoot, *real);
        if (!relPath || relPath->startsWith(u'.') || relPath->contains(u"/.")) continue;
        out.insert(*relPath);
        walkFolders(canonicalRoot, entry.absoluteFilePath(), depth + 1, out);
    }
}

int graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() >= 0) ++count;
    return count;
}

}  // namespace

std::optional<FolderNode> VaultModel::folderTree() {
    if (!vaultURL_) return std::nullopt;
    if (cachedTree_ && cachedTreeRevision_ == revision_) return cachedTree_;
    // Every pass brings the tree along; this builds one only before the first pass ends.
    cachedTree_ = buildTree(*vaultURL_, allNotes(index_.get()));
    cachedTreeRevision_ = revision_;
    return cachedTree_;
}

FolderNode VaultModel::buildTree(const QString& vaultFolder, const QList<NoteRow>& notes) {
    QHash<QString, QList<NoteRow>> notesByFolder;
    for (const NoteRow& note : notes) notesByFolder[vaultpaths::parentOf(note.relPath)].append(note);
    QSet<QString> folders;
    for (auto it = notesByFolder.cbegin(); it != notesByFolder.cend(); ++it)
        if (!it.key().isEmpty()) folders.insert(it.key());
    if (const auto root = VaultPath::canonical(vaultFolder)) walkFolders(*root, *root, 0, folders);
    // Every folder's parent is in the set, also for notes whose folders the walk did not report.
    for (const QString& folder : QSet<QString>(folders))
        for (QString parent = vaultpaths::parentOf(folder); !parent.isEmpty() && !folders.contains(parent);
             parent = vaultpaths::parentOf(parent))
            folders.insert(parent);
    return buildFolderNode(QString(), folders, notesByFolder);
}

QSet<QString> VaultModel::childFolders(const QSet<QString>& folders, const QString& path) {
    QSet<QString> children;
    for (const QString& folder : folders)
        if (folder != path && vaultpaths::parentOf(folder) == path) children.insert(folder);
    return children;
}

namespace {

FolderNode folderNode(const QString& path, const QHash<QString, QStringList>& childrenOf,
                      const QHash<QString, QList<NoteRow>>& notesByFolder) {
    QStringList children = childrenOf.value(path);
    std::stable_sort(children.begin(), children.end(),
                     [](const QString& a, const QString& b) { return NaturalOrder::less(a, b); });
    FolderNode node;
    node.path = path;
    node.name = path.isEmpty() ? QStringLiteral("Vault") : vaultpaths::lastComponent(path);
    for (const QString& child : children)
        node.subfolders.append(folderNode(child, childrenOf, notesByFolder));
    node.notes = notesByFolder.value(path);
    std::stable_sort(node.notes.begin(), node.notes.end(),
                     [](const NoteRow& a, const NoteRow& b) { return NaturalOrder::less(a.title, b.title); });
    return node;
}

}  // namespace

FolderNode VaultModel::buildFolderNode(const QString& path, const QSet<QString>& folders,
                                       const QHash<QString, QList<NoteRow>>& notesByFolder) {
    // Each folder is filed under its parent once: asking every folder for every node would take
    // the square of the number of folders.
    QHash<QString, QStringList> childrenOf;
    for (const QString& folder : folders)
        if (!folder.isEmpty()) childrenOf[vaultpaths::parentOf(folder)].append(folder);
    return folderNode(path, childrenOf, notesByFolder);
}

QList<NoteRow> VaultModel::sortByRecency(QList<NoteRow> notes) {
    std::stable_sort(notes.begin(), notes.end(),
                     [](const NoteRow& a, const NoteRow& b) { return a.mtime > b.mtime; });
    return notes;
}

QStringList VaultModel::noteTitles() {
    QStringList titles;
    for (const NoteRow& note : sortByRecency(allNotes(index_.get()))) titles.append(note.title);
    return titles;
}

QStringList VaultModel::notePaths() {
    QStringList paths;
    for (const NoteRow& note : sortByRecency(allNotes(index_.get())))
        if (note.relPath.contains(u'/'))
            paths.append(note.relPath.endsWith(QStringLiteral(".md"), Qt::CaseInsensitive)
                             ? note.relPath.chopped(3)
                             : note.relPath);
    return paths;
}

std::optional<NoteRow> VaultModel::resolveWikilink(const QString& target) {
    const QList<NoteRow> notes = allNotes(index_.get());
    // The indexer's own key map: a click opens the note that backlinks, counts and renames name.
    const auto id = VaultIndexer::linkKeys(notes).value(target.toLower(), -1);
    if (id < 0) return std::nullopt;
    const auto it =
        std::find_if(notes.cbegin(), notes.cend(), [id](const NoteRow& note) { return note.id == id; });
    return it == notes.cend() ? std::nullopt : std::optional(*it);
}

int VaultModel::linkingNoteCount(const QString& relPath) {
    if (!index_) return 0;
    try {
        const auto note = index_->note(relPath);
        if (!note) return 0;
        QSet<std::int64_t> linking;
        for (const Backlink& link : index_->backlinks(note->id)) linking.insert(link.note.id);
        return int(linking.size());
    } catch (const std::exception& e) {
        qCWarning(vaultLog) << "linking notes not counted:" << e.what();
        return 0;
    }
}

QList<std::pair<NoteRow, QString>> VaultModel::unlinkedMentions(const QString& title,
                                                                const QSet<std::int64_t>& excluded) {
    QString phrase = title;
    phrase.remove(u'"');
    if (graphemeCount(phrase) < 3 || !index_) return {};
    QList<NoteSearchHit> hits;
    try {
        hits = index_->mentions(phrase, 40);
    } catch (const std::exception& e) {
        qCWarning(vaultLog) << "unlinked mentions not searched:" << e.what();
        return {};
    }
    QList<std::pair<NoteRow, QString>> mentions;
    for (const NoteSearchHit& hit : hits)
        if (!excluded.contains(hit.note.id)) mentions.append({hit.note, hit.excerpt});
    return mentions;
}

}  // namespace VaultKit
