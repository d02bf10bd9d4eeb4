#pragma once
#include "VaultKit/VaultIndex.h"

#include <QList>
#include <QString>

namespace VaultKit {

// One folder of the vault tree: its vault-relative path ("" for the vault folder itself), its name
// ("Vault" for the vault folder), its direct subfolders and the indexed notes directly in it, both in
// the natural order of their names.
struct FolderNode {
    QString path;
    QString name;
    QList<FolderNode> subfolders;
    QList<NoteRow> notes;
    bool operator==(const FolderNode&) const = default;
};

}  // namespace VaultKit
