#pragma once
#include "VaultKit/EditorLink.h"

#include <functional>

class QWidget;

namespace VaultKit {
class MarkdownEditor;
class VaultModel;
}  // namespace VaultKit

namespace app {

// A note editor as the notes panel and the note tabs show it: at the reading size and family (and
// again whenever View ▸ Larger Type or the reading font changes), completing the vault's note titles
// and paths, its links handed to `openLink`.
VaultKit::MarkdownEditor* makeNoteEditor(VaultKit::VaultModel* vault,
                                         std::function<void(const VaultKit::EditorLink&)> openLink,
                                         QWidget* parent);

}  // namespace app
