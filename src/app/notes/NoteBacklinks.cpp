/*
 * Lists the notes that link to a note and those that mention its title without a link, as rows
 * that open them. lists() does the lookup with no widget involved; rebuild() calls it and replaces
 * the whole body with fresh rows. A new path, a new vault revision and a change of appearance all
 * lead to rebuild(), so no row is ever updated in place. With nothing to list, the widget hides
 * itself.
 */
#include "app/notes/NoteBacklinks.h"

#include "VaultKit/VaultModel.h"
#include "app/notes/VaultViewStyle.h"
#include "desk/LayoutController.h"
#include "platform/AppearanceFollower.h"
#include "platform/SymbolIcon.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

NoteBacklinks::Lists NoteBacklinks::lists(VaultKit::VaultModel* vault, const QString& relPath) {
    Lists lists;
    if (!vault || !vault->index()) return lists;
    // An exception from the index or the mention search gives two empty lists, even if the
    // backlinks had already been found, so the caller never sees half a result.
    try {
        const auto note = vault->index()->note(relPath);
        if (!note) return lists;
        lists.backlinks = vault->index()->linkingNotes(note->id);
        // The note itself and the notes already linking to it are passed as exclusions, so that a
        // note is not listed as both a backlink and a mention.
        QSet<std::int64_t> excluded{note->id};
        for (const VaultKit::NoteRow& row : lists.backlinks) excluded.insert(row.id);
        lists.mentions = vault->unlinkedMentions(note->title, excluded);
        // Too many mentions are dropped altogether, not cut short: 6 are all shown, 7 give none.
        if (lists.mentions.size() > maxMentions) lists.mentions.clear();
    } catch (const std::exception&) {
        return {};
    }
    return lists;
}

NoteBacklinks::NoteBacklinks(desk::LayoutController* controller, VaultKit::VaultModel* vault, QWidget* parent)
    : QWidget(parent), controller_(controller), vault_(vault) {
    setObjectName("noteBacklinks");
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // This also runs while the widget is hidden, which is how it appears once a first backlink
    // turns up.
    if (vault_) connect(vault_, &VaultKit::VaultModel::revisionChanged, this, &NoteBacklinks::rebuild);
    // The row symbols are tinted when the rows are made.
    platform::AppearanceFollower::follow(this, [this] { rebuild(); });
}

void NoteBacklinks::setNotePath(const QString& relPath) {
    relPath_ = relPath;
    // There is no check for an unchanged path, so each call does the lookup again.
    rebuild();
}

static QPushButton* rowButton(const QString& symbol, const QString& title, QWidget* parent) {
    auto* button = new QPushButton(platform::SymbolIcon::icon(symbol, 10.5, vaultstyle::secondary(parent)),
                                   title, parent);
    button->setObjectName("backlinkRow");
    button->setFlat(true);
    button->setFont(vaultstyle::font(10.5));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet("text-align: left; padding: 1px 0;");
    return button;
}

void NoteBacklinks::rebuild() {
    // The old body is hidden at once but deleted later, so a rebuild reached from a row's own
    // click does not destroy the button while it is still sending its signal. Clearing the pointer
    // keeps shownTexts() away from the old rows.
    if (body_) {
        body_->hide();
        body_->deleteLater();
        body_ = nullptr;
    }
    const Lists found = lists(vault_, relPath_);
    if (found.backlinks.isEmpty() && found.mentions.isEmpty()) {
        hide();
        return;
    }
    body_ = new QWidget(this);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(vaultstyle::divider(body_));
    auto* stack = new QVBoxLayout;
    stack->setContentsMargins(10, 6, 10, 6);
    stack->setSpacing(4);
    // Makes the section headers and the closing line alike, in upper case, so 7 backlinks read
    // "BACKLINKS · 7".
    const auto header = [&](const QString& text, QFont::Weight weight) {
        auto* label = new QLabel(text.toUpper(), body_);
        label->setObjectName("backlinksHeader");
        label->setFont(vaultstyle::font(9.5, weight));
        vaultstyle::setTextTone(label, vaultstyle::Tone::tertiary);
        return label;
    };
    const auto open = [this](const QString& relPath) {
        if (controller_) controller_->opener().openNote(relPath);
    };
    if (!found.backlinks.isEmpty()) {
        stack->addWidget(header("Backlinks · " + QString::number(found.backlinks.size()), QFont::DemiBold));
        for (const VaultKit::NoteRow& note : found.backlinks.mid(0, shownBacklinks)) {
            QPushButton* row = rowButton("arrow.turn.up.left", note.title, body_);
            // The path is copied into the handler because `found` is gone when the click comes.
            connect(row, &QPushButton::clicked, this, [open, path = note.relPath] { open(path); });
            stack->addWidget(row);
        }
    }
    if (!found.mentions.isEmpty()) {
        QLabel* mentions = header("Mentions · " + QString::number(found.mentions.size()), QFont::DemiBold);
        // The extra 4 pixels separate the mentions from the backlinks, so they are left out when
        // the mentions come first.
        mentions->setContentsMargins(0, found.backlinks.isEmpty() ? 0 : 4, 0, 0);
        stack->addWidget(mentions);
        for (const auto& [note, excerpt] : found.mentions) {
            auto* pair = new QVBoxLayout;
            pair->setSpacing(1);
            QPushButton* row = rowButton("text.quote", note.title, body_);
            row->setObjectName("mentionRow");
            connect(row, &QPushButton::clicked, this, [open, path = note.relPath] { open(path); });
            pair->addWidget(row);
            auto* line = new QLabel(excerpt, body_);
            line->setObjectName("mentionExcerpt");
            line->setFont(vaultstyle::font(9.5));
            vaultstyle::setTextTone(line, vaultstyle::Tone::secondary);
            // Ignoring the width hint keeps a long excerpt from forcing the panel wider; the label
            // takes the width it is given.
            line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            pair->addWidget(line);
            stack->addLayout(pair);
        }
    }
    // The header counts all the backlinks but only the first five get rows: with 8, this line
    // stands for the other 3.
    if (found.backlinks.size() > shownBacklinks)
        stack->addWidget(header("…and " + QString::number(found.backlinks.size() - shownBacklinks) + " more",
                                QFont::Normal));
    column->addLayout(stack);
    layout_->addWidget(body_);
    show();
}

QStringList NoteBacklinks::shownTexts() const {
    QStringList texts;
    // isHidden() tells whether this widget itself was hidden, so the texts can be read even when
    // its window is not on screen.
    if (!body_ || isHidden()) return texts;
    // The children come in the order they were made, not by position. rebuild() must therefore
    // create its labels and buttons in display order for this list to match the screen.
    for (QWidget* widget : body_->findChildren<QWidget*>()) {
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts.append(label->text());
        else if (auto* button = qobject_cast<QPushButton*>(widget))
            texts.append(button->text());
    }
    return texts;
}

}  // namespace app
