/*
 * Runs a limited search of the vault index and reduces each hit to the few fields the research
 * views need.
 */
#include "desk/VaultNotesSearch.h"

#include "VaultKit/VaultIndex.h"
#include "desk/Logging.h"

namespace desk {

QList<NoteHitLite> searchVaultNotes(const QString& query, VaultKit::VaultIndex* index) {
    constexpr int limit = 40;
    if (query.isEmpty() || !index) return {};
    QList<NoteHitLite> notes;
    try {
        for (const VaultKit::NoteSearchHit& hit : index->search(query, limit))
            notes.append({hit.note.id, hit.note.title, hit.note.relPath, hit.excerpt});
    } catch (const std::exception& e) {
        // An exception part-way through also discards the hits already gathered, so the caller
        // gets a full answer or an empty one.
        qCWarning(deskLog) << "notes search failed:" << e.what();
        return {};
    }
    return notes;
}

}  // namespace desk
