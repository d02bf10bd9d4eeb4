#pragma once
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace VaultKit {
class VaultModel;
}

namespace desk {

class LayoutController;
class ShownNotes;

// Where a citation goes: the choices a cite menu offers and the writes behind them. The embedding
// view decides what is quoted (the block); this decides into which note and in which form.
namespace CiteMenuModel {

// The note opened most recently on the desk.
struct ActiveNote {
    QString relPath;
    QString displayName;  // the file name without folder and extension
    bool operator==(const ActiveNote&) const = default;
};

enum class Target { activeNote, studyLog, questionNote, newNote };

struct Item {
    Target target;
    QString title;
    bool operator==(const Item&) const = default;
};

std::optional<ActiveNote> activeNote(const std::optional<QString>& lastNoteRelPath);
// The items of a menu opened now, in menu order.
QList<Item> items(const std::optional<ActiveNote>& note, const std::optional<QString>& question);

// Appends "\n" + block + "\n" to the note: through a note view showing it when there is one (it
// appends into the text it edits and saves it itself), else to the file through the vault. An
// empty block writes nothing.
void appendToNote(const QString& block, const QString& relPath, const ShownNotes& shown,
                  VaultKit::VaultModel* vault);
// The same rule for a snippet appended exactly as given.
void deliverToNote(const QString& snippet, const QString& relPath, const ShownNotes& shown,
                   VaultKit::VaultModel* vault);
// "\n## <time> · <heading>\n\n<block>\n" appended to the study log of the moment's local day.
void appendToStudyLog(const QString& block, const QString& heading, VaultKit::VaultModel* vault,
                      const QDateTime& now = QDateTime::currentDateTime());
// A new question note in "Research" holding the block, opened in the active pane; its path, or
// none without a vault.
std::optional<QString> createNoteAndCite(const QString& title, const QString& block,
                                         LayoutController& controller);
// Runs the item's write for a block evaluated now.
void perform(Target target, const QString& block, const QString& heading,
             const std::optional<QString>& question, LayoutController& controller);

}  // namespace CiteMenuModel
}  // namespace desk
