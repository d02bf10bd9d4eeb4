/*
 * Creates a Markdown editor wired to its surroundings: completion reads titles and paths from the
 * vault when asked, links go to the caller's function, and later changes to the text size or
 * reading font are applied to the live editor.
 */
#include "app/notes/NoteEditorSetup.h"

#include "VaultKit/VaultModel.h"
#include "VaultKitEditor/MarkdownEditor.h"
#include "app/notes/VaultViewStyle.h"
#include "platform/Settings.h"

#include <QPointer>

namespace app {

VaultKit::MarkdownEditor* makeNoteEditor(VaultKit::VaultModel* vault,
                                         std::function<void(const VaultKit::EditorLink&)> openLink,
                                         QWidget* parent) {
    // The completion functions are kept in the editor's fields and may outlast the vault; they
    // then return empty lists.
    QPointer<VaultKit::VaultModel> weakVault(vault);
    VaultKit::MarkdownEditor::Fields fields;
    fields.fontSize = vaultstyle::bodySize();
    fields.bodyFamily = vaultstyle::editorFamily();
    fields.noteTitles = [weakVault] { return weakVault ? weakVault->noteTitles() : QStringList(); };
    fields.notePaths = [weakVault] { return weakVault ? weakVault->notePaths() : QStringList(); };
    fields.onOpenLink = std::move(openLink);
    auto* editor = new VaultKit::MarkdownEditor(fields, parent);
    vaultstyle::followBodySize(editor, [editor](double size) { editor->setFontSize(size); });
    // followBodySize() hands over only a size, so a new font family has to be picked up here.
    // Making the editor the context ends the connection with it.
    QObject::connect(&platform::Settings::standard(), &platform::Settings::changed, editor,
                     [editor](const QString& key) {
                         if (key != u"bodySize" && key != u"readingFont") return;
                         editor->setFontSize(vaultstyle::bodySize());
                         editor->setBodyFamily(vaultstyle::editorFamily());
                     });
    return editor;
}

}  // namespace app
