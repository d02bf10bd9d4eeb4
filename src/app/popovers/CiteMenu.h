#pragma once
#include "desk/CiteMenuModel.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QToolButton>

#include <functional>
#include <optional>

class QMenu;

namespace desk {
class LayoutController;
}

namespace app {

// The "Cite" button a view puts beside a passage: its menu quotes the passage into the note opened
// last, today's study log or a new note. The menu is rebuilt each time it opens, so it names the
// note opened most recently; the block is asked for only when an item is chosen.
class CiteMenu : public QToolButton {
    Q_OBJECT
public:
    using Block = std::function<QString()>;

    CiteMenu(desk::LayoutController& controller, QString heading, std::optional<QString> question,
             bool compact, Block block, QWidget* parent = nullptr);

    // The colour of the label and its symbol (the embedding view's choice; the text colour by default).
    void setLabelColor(const QColor& color);
    // The titles the menu offers now.
    QStringList itemTitles() const;
    // Chooses an item by title, as a click in the open menu does; false when none has that title.
    bool choose(const QString& title);

    // What views that keep their own cite items call directly.
    static std::optional<desk::CiteMenuModel::ActiveNote> activeNote(
        const desk::LayoutController& controller);
    static void appendToNote(const QString& block, const QString& relPath,
                             desk::LayoutController& controller);
    static void appendToStudyLog(const QString& block, const QString& heading,
                                 desk::LayoutController& controller);
    static std::optional<QString> createNoteAndCite(const QString& title, const QString& block,
                                                    desk::LayoutController& controller);
    // A vault is chosen: only then do the cite items have somewhere to write.
    static bool hasVault(const desk::LayoutController& controller);
    // Without a vault: adds the reason (greyed) and "Choose Vault…" to `menu` in place of the cite
    // items, and answers true; with one, adds nothing.
    static bool offerVaultChoice(QMenu& menu, desk::LayoutController& controller);

protected:
    void changeEvent(QEvent* event) override;

private:
    bool hasVault() const;
    void rebuildMenu();
    void refreshLabel();

    QPointer<desk::LayoutController> controller_;
    QString heading_;
    std::optional<QString> question_;
    bool compact_;
    Block block_;
    QColor labelColor_;
};

}  // namespace app
