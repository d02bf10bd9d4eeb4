#pragma once
#include "VaultKit/FolderNode.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace VaultKit {
class VaultModel;
}

namespace desk {

class ShownNotes;

// The rules of the notes browser apart from its widgets: its list modes, the narrow width, the
// titles a new note may take, the folder tree flattened for menus, and the link actions on the last
// opened note.
struct NotesBrowserState {
    enum class Mode { recent, folders, tags };
    static constexpr Mode allModes[] = {Mode::recent, Mode::folders, Mode::tags};
    static QString rawValue(Mode mode);  // "Recent", "Folders", "Tags"

    static constexpr double narrowWidth = 470;
    // Narrow below 470 (470 itself is wide).
    static bool isNarrowWidth(double width) { return width < narrowWidth; }

    // Spaces and tabs trimmed from both ends: a line break typed into a title stays part of it.
    static QString trimBlanks(const QString& text);
    // Something left after trimming, and not a hidden file's name (a leading ".").
    static bool isCreatableTitle(const QString& title);

    // "\n[[title]]\n" at the end of the last opened note: posted to its open tab, else appended
    // to the file by the vault model.
    static void appendLink(const std::optional<QString>& lastNoteRelPath, const ShownNotes& shown,
                           VaultKit::VaultModel* vault, const QString& title);
    // The file name of the note opened last (the desk's `lastNoteRelPath`) without its extension.
    static std::optional<QString> lastNoteName(const std::optional<QString>& lastNoteRelPath);
    // Every folder below, depth first in pre-order.
    static QStringList folderPaths(const QList<VaultKit::FolderNode>& folders);
};

}  // namespace desk
