#include "VaultKit/NoteTrash.h"

#include "VaultKit/Logging.h"
#include "VaultKit/VaultPath.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace VaultKit {

bool NoteTrash::moveToTrash(const QString& path, const QString& canonicalVault) {
    // The user's trash ("$XDG_DATA_HOME/Trash" with "files" and "info") may not exist yet on a new
    // account; without it the move fails.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!dataHome.isEmpty()) {
        const QString trash = dataHome + QStringLiteral("/Trash");
        if (!QFileInfo::exists(trash)) {
            QDir().mkpath(trash);
            QFile::setPermissions(trash,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        QDir().mkpath(trash + QStringLiteral("/files"));
        QDir().mkpath(trash + QStringLiteral("/info"));
    }

    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash)) return false;
    const QString folder = QFileInfo(inTrash).absolutePath();
    const auto realFolder = VaultPath::canonical(folder);
    const bool outside = QFileInfo(inTrash).isAbsolute() && realFolder &&
                         !VaultPath::relativeTo(canonicalVault, *realFolder) && *realFolder != canonicalVault;
    if (outside) return true;
    // Not a trash we can accept: the note goes back where it was, with no trace left in that trash.
    try {
        platform::SaveFile::moveNoReplace(inTrash, path);
        const QString info = QFileInfo(folder).absolutePath() + QStringLiteral("/info/") +
                             QFileInfo(inTrash).fileName() + QStringLiteral(".trashinfo");
        QFile::remove(info);
    } catch (const std::exception& e) {
        qCWarning(vaultLog) << "note not put back from an unusable trash:" << e.what();
    }
    return false;
}

}  // namespace VaultKit
