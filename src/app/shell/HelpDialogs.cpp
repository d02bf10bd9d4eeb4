/*
 * Builds the About dialog and the keyboard shortcut list. The shortcut rows are read from the live
 * menu bar each time they are asked for: every top menu is walked with its submenus, and the
 * dialog turns the resulting flat list into headings and rows. Nothing is stored between calls.
 * Both dialogs come back unopened, so the caller has to open them, and they delete themselves when
 * closed.
 */
#include "app/shell/HelpDialogs.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace app::HelpDialogs {
namespace {

// A menu title as drawn: the mnemonic mark gone, a doubled "&" shown once.
QString shown(const QString& title) {
    QString out;
    // "&File" skips the mark and gives "File"; "A && B" adds one "&" at the first mark, steps over
    // the second and gives "A & B". A single "&" at the very end is dropped.
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title[i] == u'&') {
            if (i + 1 < title.size() && title[i + 1] == u'&') out += u'&';
            ++i;
            if (i >= title.size()) break;
            if (title[i] == u'&') continue;
        }
        out += title[i];
    }
    return out;
}

// Submenu items are listed under the top menu's title, and items without a shortcut are left out.
// An action that sits in two menus gives a row for each. Several shortcuts share one row, as in
// "Ctrl++, Ctrl+=".
void collect(const QMenu& menu, const QString& top, QList<ShortcutRow>& rows) {
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) continue;
        if (QMenu* sub = action->menu()) {
            collect(*sub, top, rows);
            continue;
        }
        QStringList keys;
        for (const QKeySequence& key : action->shortcuts())
            if (!key.isEmpty()) keys << key.toString(QKeySequence::NativeText);
        if (keys.isEmpty()) continue;
        rows.append({top, shown(action->text()), keys.join(QStringLiteral(", "))});
    }
}

// The dialog deletes itself on closing, so a pointer to it must not be used after that.
QDialog* plainDialog(QWidget* parent, const QString& objectName, const QString& title) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}

}  // namespace

// Rows come in menu bar order with those of one top menu together; shortcutsDialog relies on that
// for its headings.
QList<ShortcutRow> shortcutRows(const QMenuBar& bar) {
    QList<ShortcutRow> rows;
    for (QAction* top : bar.actions())
        if (QMenu* menu = top->menu()) collect(*menu, shown(top->text()), rows);
    return rows;
}

QDialog* aboutDialog(QWidget* parent) {
    QDialog* dialog =
        plainDialog(parent, QStringLiteral("aboutDialog"), QStringLiteral("About Tovramere Study"));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(28, 24, 28, 16);
    column->setSpacing(10);
    auto* name = new QLabel(QStringLiteral("Tovramere Study"), dialog);
    name->setObjectName(QStringLiteral("aboutName"));
    QFont big = name->font();
    // Scaled from the label's own font, so the name follows the application's size: 10 points
    // become 16.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setWeight(QFont::DemiBold);
    name->setFont(big);
    column->addWidget(name, 0, Qt::AlignHCenter);
    const QString version = QCoreApplication::applicationVersion();
    auto* versionLabel = new QLabel(
        version.isEmpty() ? QStringLiteral("Development build") : QStringLiteral("Version ") + version,
        dialog);
    versionLabel->setObjectName(QStringLiteral("aboutVersion"));
    column->addWidget(versionLabel, 0, Qt::AlignHCenter);
    auto* blurb =
        new QLabel(QStringLiteral("A desk for reading and studying the Bible: the King James text with "
                                  "its reference works side by side, and your notes beside them.\n\n"
                                  "The scripture and reference texts are in the public domain."),
                   dialog);
    blurb->setObjectName(QStringLiteral("aboutText"));
    blurb->setWordWrap(true);
    blurb->setAlignment(Qt::AlignHCenter);
    // A wrapping label can shrink to a narrow column; this keeps the lines at a readable length.
    blurb->setMinimumWidth(360);
    column->addWidget(blurb);
    auto* parts =
        new QLabel(QStringLiteral("Built with Qt %1.").arg(QString::fromLatin1(qVersion())), dialog);
    parts->setObjectName(QStringLiteral("aboutParts"));
    QPalette muted = parts->palette();
    // The muted shade is taken from the palette and not fixed, so it goes with a light or a dark
    // theme.
    muted.setColor(QPalette::WindowText, muted.color(QPalette::PlaceholderText));
    parts->setPalette(muted);
    column->addWidget(parts, 0, Qt::AlignHCenter);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // Close has the reject role in Qt, so its click arrives as rejected.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    return dialog;
}

QDialog* shortcutsDialog(const QMenuBar& bar, QWidget* parent) {
    QDialog* dialog =
        plainDialog(parent, QStringLiteral("keyboardShortcutsDialog"), QStringLiteral("Keyboard Shortcuts"));
    auto* column = new QVBoxLayout(dialog);
    auto* list = new QTreeWidget(dialog);
    list->setObjectName(QStringLiteral("keyboardShortcutsList"));
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("Command"), QStringLiteral("Shortcut")});
    // Headings and commands are all top-level items, so there is nothing to expand; the four
    // spaces before each command make the indent.
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    QString menu;
    for (const ShortcutRow& row : shortcutRows(bar)) {
        // A new heading starts whenever the menu title differs from the previous row's.
        if (row.menu != menu) {
            menu = row.menu;
            auto* heading = new QTreeWidgetItem(list, {menu});
            heading->setFirstColumnSpanned(true);
            QFont bold = list->font();
            bold.setBold(true);
            heading->setFont(0, bold);
        }
        new QTreeWidgetItem(list, {QStringLiteral("    ") + row.command, row.keys});
    }
    // The command column takes the spare width and the shortcut column fits its contents. That
    // needs the stretching of the last section, on by default in a tree view, to be off.
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    list->header()->setStretchLastSection(false);
    column->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    dialog->resize(460, 560);
    return dialog;
}

}  // namespace app::HelpDialogs
