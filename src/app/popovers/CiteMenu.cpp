/*
 * Builds a button whose menu cites a passage into notes. The items come from desk::CiteMenuModel,
 * worked out from the controller's last note and the question; a triggered item fetches the
 * passage text and hands it, with the item's target, to CiteMenuModel::perform. While no vault is
 * chosen, offerVaultChoice fills the menu instead. The label is a separate matter: setLabelColor,
 * a font change and an appearance change end in refreshLabel, which makes the icon again. The
 * static append and create functions pass straight on to the model.
 */
#include "app/popovers/CiteMenu.h"

#include "VaultKit/VaultModel.h"
#include "desk/LayoutController.h"
#include "platform/AppearanceFollower.h"
#include "platform/SymbolIcon.h"

#include <QEvent>
#include <QMenu>

namespace app {

using desk::CiteMenuModel::Item;

CiteMenu::CiteMenu(desk::LayoutController& controller, QString heading, std::optional<QString> question,
                   bool compact, Block block, QWidget* parent)
    : QToolButton(parent),
      controller_(&controller),
      heading_(std::move(heading)),
      question_(std::move(question)),
      compact_(compact),
      block_(std::move(block)) {
    setObjectName(QStringLiteral("citeMenu"));
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(compact_ ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    setText(QStringLiteral("Cite"));
    setToolTip(QStringLiteral("Cite this passage in a note"));
    setAccessibleName(QStringLiteral("Cite"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The menu's arrow would make a borderless button look like a drop-down field.
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("citeMenuItems"));
    connect(menu, &QMenu::aboutToShow, this, &CiteMenu::rebuildMenu);
    setMenu(menu);
    // Filled once now, so menu() already holds actions before aboutToShow is first emitted.
    rebuildMenu();
    refreshLabel();
    // A colour set by the owner is set again by the owner; the button's own follows its palette.
    platform::AppearanceFollower::follow(this, [this] { refreshLabel(); });
}

// The palette colours the text, but the icon is made in a fixed colour, so the colour is also kept
// in labelColor_ for refreshLabel to use.
void CiteMenu::setLabelColor(const QColor& color) {
    labelColor_ = color;
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, color);
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
    refreshLabel();
}

void CiteMenu::refreshLabel() {
    // A default-constructed QColor is invalid, which here means that no owner has set a colour.
    const QColor color = labelColor_.isValid() ? labelColor_ : palette().color(QPalette::ButtonText);
    // pointSizeF() is -1 for a font sized in pixels; 11 points stand in for it then.
    const double points = font().pointSizeF() > 0 ? font().pointSizeF() : 11;
    setIcon(platform::SymbolIcon::icon(QStringLiteral("quote.opening"), points, color));
    const int side = platform::SymbolIcon::sideFor(points);
    setIconSize(QSize(side, side));
}

void CiteMenu::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    // An owner may call setFont after construction; the icon has to be made again to match the new
    // text size.
    if (event->type() == QEvent::FontChange) refreshLabel();
}

bool CiteMenu::hasVault() const { return controller_ && hasVault(*controller_); }

bool CiteMenu::hasVault(const desk::LayoutController& controller) {
    const VaultKit::VaultModel* vault = controller.vault();
    return vault && vault->vaultURL().has_value();
}

// True tells the caller that the menu is complete, so it must add no cite items after it.
bool CiteMenu::offerVaultChoice(QMenu& menu, desk::LayoutController& controller) {
    if (hasVault(controller)) return false;
    // Nowhere to cite to yet: say so, and offer the way to a vault rather than items that would
    // do nothing.
    QAction* why = menu.addAction(QStringLiteral("No notes vault is chosen"));
    why->setEnabled(false);
    QAction* choose = menu.addAction(QStringLiteral("Choose Vault…"));
    choose->setObjectName(QStringLiteral("citeChooseVault"));
    // With no vault model at all there is nothing to ask for a vault, so the item is greyed too.
    choose->setEnabled(controller.vault() != nullptr);
    QPointer<desk::LayoutController> weak(&controller);
    QObject::connect(choose, &QAction::triggered, &menu, [weak] {
        if (weak && weak->vault()) weak->vault()->chooseVault();
    });
    return true;
}

void CiteMenu::rebuildMenu() {
    QMenu* items = menu();
    // clear() deletes the actions the menu owns, and their connections go with them, so rebuilding
    // does not pile up handlers.
    items->clear();
    if (!controller_) return;
    if (offerVaultChoice(*items, *controller_)) return;
    for (const Item& item : desk::CiteMenuModel::items(activeNote(*controller_), question_)) {
        QAction* action = items->addAction(item.title);
        // Copied because `item` refers into a list that is gone once the loop ends, while the
        // handler runs later.
        const auto target = item.target;
        connect(action, &QAction::triggered, this, [this, target] {
            if (!controller_) return;
            // The block is read at the moment of choosing: the view's text may have changed.
            const QString block = block_ ? block_() : QString();
            desk::CiteMenuModel::perform(target, block, heading_, question_, *controller_);
        });
    }
}

QStringList CiteMenu::itemTitles() const {
    QStringList titles;
    if (!controller_) return titles;
    // These two titles repeat those of offerVaultChoice and must be changed together with them.
    if (!hasVault()) return {QStringLiteral("No notes vault is chosen"), QStringLiteral("Choose Vault…")};
    for (const Item& item : desk::CiteMenuModel::items(activeNote(*controller_), question_))
        titles.append(item.title);
    return titles;
}

// Titles are compared exactly, on a freshly built menu, and the first match wins.
bool CiteMenu::choose(const QString& title) {
    rebuildMenu();
    for (QAction* action : menu()->actions()) {
        if (action->text() != title) continue;
        action->trigger();
        return true;
    }
    return false;
}

std::optional<desk::CiteMenuModel::ActiveNote> CiteMenu::activeNote(
    const desk::LayoutController& controller) {
    return desk::CiteMenuModel::activeNote(controller.lastNoteRelPath());
}

void CiteMenu::appendToNote(const QString& block, const QString& relPath,
                            desk::LayoutController& controller) {
    desk::CiteMenuModel::appendToNote(block, relPath, controller.shownNotes(), controller.vault());
}

void CiteMenu::appendToStudyLog(const QString& block, const QString& heading,
                                desk::LayoutController& controller) {
    desk::CiteMenuModel::appendToStudyLog(block, heading, controller.vault());
}

std::optional<QString> CiteMenu::createNoteAndCite(const QString& title, const QString& block,
                                                   desk::LayoutController& controller) {
    return desk::CiteMenuModel::createNoteAndCite(title, block, controller);
}

}  // namespace app
