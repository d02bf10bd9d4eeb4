#pragma once
#include <QString>

namespace VaultKit {

// Moves a note to the desktop's trash (the freedesktop.org trash of the user or of the note's
// volume), so the reader can restore it with the file manager.
class NoteTrash {
public:
    // True when the file went to a trash folder outside `canonicalVault`. The user's trash folders
    // are created when missing. A trash the system picked inside the vault (a vault that is itself
    // a volume's top folder) is refused: the file is put back and the answer is false.
    static bool moveToTrash(const QString& path, const QString& canonicalVault);
};

}  // namespace VaultKit
