#include "desk/NotesBrowserState.h"

#include "VaultKit/VaultModel.h"
#include "desk/CiteMenuModel.h"

namespace desk {

QString NotesBrowserState::trimBlanks(const QString& text) {
    qsizetype start = 0, end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t')) ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
    return text.mid(start, end - start);
}

QString NotesBrowserState::rawValue(Mode mode) {
    switch (mode) {
        case Mode::recent:
            return QStringLiteral("Recent");
        case Mode::folders:
            return QStringLiteral("Folders");
        case Mode::tags:
            return QStringLiteral("Tags");
    }
    return {};
}

bool NotesBrowserState::isCreatableTitle(const QString& title) {
    const QString trimmed = trimBlanks(title);
    // A title starting with "." would be a hidden file that neither the index nor the tree shows.
    return !trimmed.isEmpty() && !trimmed.startsWith(u'.');
}

void NotesBrowserState::appendLink(const std::optional<QString>& last, const ShownNotes& shown,
                                   VaultKit::VaultModel* vault, const QString& title) {
    if (!last) return;
    // Into the note's shown view, else wherever it is held (a tab not on screen, the notes panel) or
    // its file; a failure is said by the vault model.
    if (vault) CiteMenuModel::deliverToNote("\n[[" + title + "]]\n", *last, shown, vault);
}

std::optional<QString> NotesBrowserState::lastNoteName(const std::optional<QString>& last) {
    if (!last) return std::nullopt;
    const QString name = last->section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

QStringList NotesBrowserState::folderPaths(const QList<VaultKit::FolderNode>& folders) {
    QStringList paths;
    for (const VaultKit::FolderNode& folder : folders) {
        paths.append(folder.path);
        paths.append(folderPaths(folder.subfolders));
    }
    return paths;
}

}  // namespace desk
