#pragma once
#include <QString>

#include <optional>

namespace VaultKit {

// The one place where vault-relative paths meet the file system. Every relative path that comes
// from the index, a link, a drag or the reader is turned into a file path here, and only when it
// stays inside the vault.
class VaultPath {
public:
    // The file path of `relPath` in the vault, or none when the path is empty, absolute, has a ".."
    // component or a NUL, or when its canonical location (symbolic links resolved, as far as the
    // path exists) lies outside the vault's canonical folder. The path need not exist yet.
    static std::optional<QString> resolve(const QString& vaultFolder, const QString& relPath);

    // The canonical (symbolic links resolved) absolute path of an existing file or folder.
    static std::optional<QString> canonical(const QString& path);

    // The vault-relative path of `canonicalPath` below `canonicalRoot`, or none when outside.
    static std::optional<QString> relativeTo(const QString& canonicalRoot, const QString& canonicalPath);

    // Whether the file at `path` is itself a symbolic link (not followed).
    static bool isLink(const QString& path);
    // Whether the file at `path` may still be read and written as the note opened from it: it is a
    // symbolic link only if it was one when opened (`wasLink`), and its real location (links
    // resolved, in the file's own name and in every folder on its way) lies inside the vault. A
    // path with nothing at it holds no other file and passes. Another program that swaps the note
    // for a link, or a folder on its way for a link out of the vault, makes it fail.
    static bool holdsNote(const QString& vaultFolder, const QString& path, bool wasLink);
};

}  // namespace VaultKit
