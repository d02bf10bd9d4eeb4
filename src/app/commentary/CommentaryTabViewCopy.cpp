// A commentary note taken out of the tab: copied with its citation, or cited into a note.
#include "app/commentary/CommentaryTabView.h"

#include "VaultKit/CitationInsertion.h"
#include "app/popovers/CiteMenu.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>

namespace app {

using State = desk::CommentaryTabState;

// Takes one commentary note out of the tab, either onto the clipboard or into a vault note through
// the cite menu. Both methods build the same "name on reference" heading from the shown source and
// the note's place in the reader's canon, and both clean the note text before using it. The menu's
// first item calls copyWithCitation, while the cite items hand a prepared block to CiteMenu.
// Nothing here changes the tab's state.
void CommentaryTabView::copyWithCitation(const corpus::CommentaryEntry& entry, std::int64_t book,
                                         std::int64_t chapter) {
    const QString heading = State::citationName(controller_.stores().commentary(), source_) +
                            QStringLiteral(" on ") +
                            State::citationReference(controller_.reader().canon(), entry, book, chapter);
    const QString clean = State::cleanNoteText(entry.text);
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(
        State::citationMimeData(State::plainCitation(heading, clean), State::quoteBlock(heading, clean)));
}

QMenu* CommentaryTabView::entryContextMenu(const corpus::CommentaryEntry& entry, std::int64_t book,
                                           std::int64_t chapter, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("commentaryEntryMenu"));
    // The entry is captured by value, because the caller's reference may be gone by the time the
    // item is chosen.
    menu->addAction(QStringLiteral("Copy with Citation"), this,
                    [this, entry, book, chapter] { copyWithCitation(entry, book, chapter); });
    menu->addSeparator();
    const QString name = State::citationName(controller_.stores().commentary(), source_);
    const QString reference = State::citationReference(controller_.reader().canon(), entry, book, chapter);
    const QString heading = name + QStringLiteral(" on ") + reference;
    const QString block =
        VaultKit::CitationInsertion::block(name, reference, State::cleanNoteText(entry.text));
    // The cite actions hold a guarded pointer and do nothing once the controller has been
    // destroyed.
    QPointer<desk::LayoutController> controller(&controller_);
    // When CiteMenu offers a vault choice, the menu ends there and none of the cite items below
    // are added.
    if (CiteMenu::offerVaultChoice(*menu, controller_)) return menu;
    if (const auto note = CiteMenu::activeNote(controller_)) {
        // The path is copied now, so the block goes to the note named in the label even if another
        // note becomes active while the menu is open.
        const QString path = note->relPath;
        menu->addAction(QStringLiteral("Cite to \u201C%1\u201D").arg(note->displayName), this,
                        [controller, block, path] {
                            if (controller) CiteMenu::appendToNote(block, path, *controller);
                        });
    }
    menu->addAction(QStringLiteral("Cite to Today\u2019s Study Log"), this, [controller, block, heading] {
        if (controller) CiteMenu::appendToStudyLog(block, heading, *controller);
    });
    // A new note is offered just when no note is active; otherwise the item naming the active note
    // takes its place.
    if (!CiteMenu::activeNote(controller_))
        menu->addAction(QStringLiteral("Cite in a New Note"), this, [controller, block, heading] {
            if (controller) CiteMenu::createNoteAndCite(heading, block, *controller);
        });
    return menu;
}

}  // namespace app
