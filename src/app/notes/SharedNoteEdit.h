#pragma once

namespace desk {
class SharedNote;
}
namespace VaultKit {
class MarkdownEditor;
struct TextChange;
}  // namespace VaultKit

namespace app {

// Takes another view's edit of a shared note into this view's editor, where it was made. False when
// the view must show the note anew: it is shown too large to style (or has grown so), or the change
// does not fit what the editor shows.
bool takeOthersEdit(VaultKit::MarkdownEditor& editor, const desk::SharedNote& note,
                    const VaultKit::TextChange& change, bool shownLarge);

}  // namespace app
