/*
 * Turns vault-relative paths into file paths and checks that they stay inside the vault once
 * symbolic links are followed. The containment checks compare canonical paths: canonical produces
 * them and relativeTo tests one against the other. resolve serves paths that may not exist yet,
 * while holdsNote checks again a path that was opened earlier. No state is kept, so an answer
 * holds for the file system as it was during the call.
 */
#include "VaultKit/VaultPath.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>
#include <climits>
#include <cstdlib>

namespace VaultKit {

std::optional<QString> VaultPath::canonical(const QString& path) {
    // With a null buffer realpath allocates the result itself, so it must be freed here once
    // decoded. It fails for a path that does not exist.
    char* resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved) return std::nullopt;
    const QString result = QFile::decodeName(resolved);
    std::free(resolved);
    return result;
}

std::optional<QString> VaultPath::relativeTo(const QString& canonicalRoot, const QString& canonicalPath) {
    // The closing slash keeps siblings apart: with root "/a/vault", the path "/a/vault2/x.md" does
    // not match "/a/vault/". The root itself counts as not below.
    const QString prefix = canonicalRoot.endsWith(u'/') ? canonicalRoot : canonicalRoot + u'/';
    if (!canonicalPath.startsWith(prefix) || canonicalPath.size() == prefix.size()) return std::nullopt;
    return canonicalPath.mid(prefix.size());
}

bool VaultPath::isLink(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool VaultPath::holdsNote(const QString& vaultFolder, const QString& path, bool wasLink) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        // Nothing there: unless a folder on the way now leads elsewhere, the note is simply gone.
        const auto root = canonical(vaultFolder);
        const auto folder = canonical(QFileInfo(path).absolutePath());
        // The folder may be the vault itself, which relativeTo answers with none, hence the
        // separate comparison. A root or folder that cannot be resolved also passes.
        return !root || !folder || *folder == *root || relativeTo(*root, *folder).has_value();
    }
    if (S_ISLNK(st.st_mode) && !wasLink) return false;
    const auto root = canonical(vaultFolder);
    const auto real = canonical(path);
    return root && real && relativeTo(*root, *real).has_value();
}

std::optional<QString> VaultPath::resolve(const QString& vaultFolder, const QString& relPath) {
    if (relPath.isEmpty() || relPath.startsWith(u'/') || relPath.contains(QChar(0))) return std::nullopt;
    QStringList parts;
    for (const QString& part : relPath.split(u'/', Qt::SkipEmptyParts)) {
        // Refused rather than collapsed, because behind a symbolic link ".." need not lead back to
        // the folder named before it.
        if (part == u"..") return std::nullopt;
        if (part != u".") parts.append(part);
    }
    if (parts.isEmpty()) return std::nullopt;
    const auto root = canonical(vaultFolder);
    if (!root) return std::nullopt;

    // Canonicalise the longest part of the path that exists; the rest is plain names (no "..") that
    // a write would create beneath it.
    for (qsizetype existing = parts.size(); existing >= 0; --existing) {
        const QString prefix = *root + u'/' + parts.mid(0, existing).join(u'/');
        struct stat st {};
        // lstat does not follow links, so a dangling link counts as existing and is caught by the
        // canonical step below.
        if (existing > 0 && ::lstat(QFile::encodeName(prefix).constData(), &st) != 0) continue;
        // A component that exists but does not resolve (a dangling link) could point anywhere.
        const auto real = existing > 0 ? canonical(prefix) : root;
        if (!real) return std::nullopt;
        const QString full =
            parts.mid(existing).isEmpty() ? *real : *real + u'/' + parts.mid(existing).join(u'/');
        if (!relativeTo(*root, full)) return std::nullopt;
        // The path keeps the names as given, links included; the canonical form served only for
        // the check.
        return *root + u'/' + parts.join(u'/');
    }
    return std::nullopt;
}

}  // namespace VaultKit
