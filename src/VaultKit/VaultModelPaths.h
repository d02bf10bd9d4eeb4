#pragma once
#include <QString>
#include <QStringList>

// Path helpers shared by the parts of VaultModel.
namespace VaultKit::vaultpaths {

// Components joined with "/", empty and "." components dropped. ".." is kept so that VaultPath
// refuses the whole path instead of this function quietly changing where it points.
QString joinRelative(const QStringList& pieces);
// Any item counts, a folder or a dangling link as much as a file: its name is taken.
bool itemExists(const QString& path);
// No component of `relPath` begins with "." (hidden items, "." and ".."): the index and the folder
// tree never show such an item, so no operation may create, read or move one.
bool isVisibleRelative(const QString& relPath);
// The last component and the folder part ("" for the vault folder) of a vault-relative path.
QString lastComponent(const QString& relPath);
QString parentOf(const QString& relPath);

}  // namespace VaultKit::vaultpaths
