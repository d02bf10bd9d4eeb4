#pragma once
#include "VaultKit/VaultIndex.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace desk {
class LayoutController;
}
namespace VaultKit {
class VaultModel;
}

namespace app {

// Below a note tab's editor: the notes linking to this note ("Backlinks · N", the first five, then
// "…and N more") and the notes that mention its title without linking it ("Mentions · N", shown
// only for 1 to 6). Absent when both are empty; rebuilt after every re-index. A row opens its note
// in the active pane.
class NoteBacklinks : public QWidget {
    Q_OBJECT
public:
    static constexpr int shownBacklinks = 5;
    static constexpr int maxMentions = 6;

    struct Lists {
        QList<VaultKit::NoteRow> backlinks;
        QList<std::pair<VaultKit::NoteRow, QString>> mentions;
        bool operator==(const Lists&) const = default;
    };
    // Both lists for the note at `relPath`; empty without an index or for a note it lacks.
    static Lists lists(VaultKit::VaultModel* vault, const QString& relPath);

    NoteBacklinks(desk::LayoutController* controller, VaultKit::VaultModel* vault, QWidget* parent = nullptr);

    void setNotePath(const QString& relPath);
    void rebuild();
    // The texts shown, top to bottom (headers, titles, excerpts, the more-line).
    QStringList shownTexts() const;

private:
    desk::LayoutController* controller_;
    VaultKit::VaultModel* vault_;
    QString relPath_;
    QWidget* body_ = nullptr;
    QVBoxLayout* layout_;
};

}  // namespace app
