#pragma once
#include "desk/NoteHitLite.h"

#include <QList>
#include <QString>

namespace VaultKit {
class VaultIndex;
}

namespace desk {

// The notes part of the research search: a prefix-phrase search of the vault index, best first, at
// most 40 notes. An empty query, a missing index or an index error gives no notes; a query of
// blanks still searches.
QList<NoteHitLite> searchVaultNotes(const QString& query, VaultKit::VaultIndex* index);

}  // namespace desk
