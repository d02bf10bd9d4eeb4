/*
 * Shows the commentary sections of one verse, in one of two modes. Hub offers chips and a heading
 * over each text; peek offers a menu of commentators, or a plain name when there is one. The
 * constructor builds the fixed frame, and renderBody remakes what depends on the selection: the
 * chips, the menu entries and the scrolling texts. A press ends in selectSource or clearSelection,
 * which update inputs_.selected, tell the owner through onSelect and render again. An appearance
 * change repeats applyAccents and renderBody.
 */
#include "app/popovers/CommentaryPopoverView.h"

#include "DodozadAre/Fonts.h"
#include "VaultKit/CitationInsertion.h"
#include "VaultKit/LinkedText.h"
#include "VaultKitEditor/LinkedTextDocument.h"
#include "app/popovers/CiteMenu.h"
#include "app/popovers/FlowLayout.h"
#include "app/popovers/LinkedProseView.h"
#include "app/popovers/UIFont.h"
#include "desk/LayoutController.h"
#include "desk/ReadingPreferences.h"
#include "desk/ResearchExcerpt.h"
#include "desk/UITextScale.h"
#include "platform/AppearanceFollower.h"
#include "platform/Settings.h"
#include "platform/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

using State = desk::CommentaryPopoverState;

namespace {

// HexArgb writes the alpha as well (#AARRGGBB), so a translucent palette colour keeps its
// transparency in the style sheet.
QString colorStyle(const QColor& color) {
    return QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb));
}

}  // namespace

CommentaryPopoverView::CommentaryPopoverView(Inputs inputs, platform::Settings& settings, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), settings_(settings) {
    setObjectName(QStringLiteral("commentaryPopover"));
    // Both sizes are read once, here: factor_ scales the labels, chips and buttons, bodySize_ the
    // commentary text. A later change of either setting shows in the next view, not in this one.
    factor_ = desk::factor(desk::currentUITextScale(settings_));
    bodySize_ = desk::ReadingPreferences::layoutBodySize(settings_);
    // With the width fixed, adjustSize() in renderBody changes the height alone.
    setFixedWidth(State::popoverWidth(factor_, bodySize_));
    const bool hub = inputs_.mode.kind == Mode::Kind::hub;

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(State::title(inputs_.mode, inputs_.reference), this);
    title->setObjectName(QStringLiteral("commentaryPopoverTitle"));
    title->setFont(uiFont(12 * factor_, QFont::DemiBold));
    title->setForegroundRole(QPalette::Highlight);
    title_ = title;
    header->addWidget(title, 0, Qt::AlignBaseline);
    header->addStretch(1);
    if (hub) {
        auto* count = new QLabel(State::countLine(inputs_.sections.size(), inputs_.sourceCount), this);
        count->setObjectName(QStringLiteral("commentaryPopoverCount"));
        count->setFont(uiFont(9.5 * factor_));
        count->setForegroundRole(QPalette::PlaceholderText);
        header->addWidget(count, 0, Qt::AlignBaseline);
        // A comparison needs a callback and at least two commentators, so with one section the
        // header holds just the title and the count.
        if (inputs_.compare && inputs_.sections.size() >= 2) {
            auto* side = new QPushButton(QStringLiteral("Side by side"), this);
            side->setObjectName(QStringLiteral("commentaryPopoverSideBySide"));
            side->setFlat(true);
            side->setCursor(Qt::PointingHandCursor);
            side->setFont(uiFont(10.5 * factor_, QFont::Medium));
            side->setToolTip(QStringLiteral("Open these commentators in columns, in a pane"));
            const auto compare = inputs_.compare;
            connect(side, &QPushButton::clicked, this, [compare] { compare(); });
            header->addWidget(side, 0, Qt::AlignBaseline);
            sideBySide_ = side;
        }
    }
    stack->addLayout(header);

    // With fewer than two sections there is nothing to choose between, so chips_ stays null, and
    // renderBody and chipTitles test for that.
    if (hub && inputs_.sections.size() >= 2) {
        chips_ = new QWidget(this);
        chips_->setObjectName(QStringLiteral("commentaryPopoverChips"));
        new FlowLayout(5, chips_);
        stack->addWidget(chips_);
    }
    if (!hub && inputs_.sections.size() >= 2) {
        menu_ = new QToolButton(this);
        menu_->setObjectName(QStringLiteral("commentaryPopoverMenu"));
        menu_->setAutoRaise(true);
        menu_->setPopupMode(QToolButton::InstantPopup);
        menu_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Mirrors the button so that the chevron follows the name instead of preceding it.
        menu_->setLayoutDirection(Qt::RightToLeft);
        menu_->setFont(uiFont(11 * factor_, QFont::Medium));
        menu_->setAccessibleName(QStringLiteral("Commentator \u2014 only those with a note here"));
        menu_->setMenu(new QMenu(menu_));
        stack->addWidget(menu_, 0, Qt::AlignLeft);
    }
    if (!hub && inputs_.sections.size() == 1) {
        // One commentator with a note here: no menu to choose from, but the reader is still told
        // whose words these are.
        auto* name = new QLabel(inputs_.sections.first().name, this);
        name->setObjectName(QStringLiteral("commentaryPopoverCommentator"));
        name->setFont(uiFont(11 * factor_, QFont::Medium));
        stack->addWidget(name, 0, Qt::AlignLeft);
    }
    // The holder stays for the life of the view; renderBody replaces the single body_ widget
    // inside it.
    bodyHolder_ = new QWidget(this);
    auto* holder = new QVBoxLayout(bodyHolder_);
    holder->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(bodyHolder_);
    // Has to follow the creation of the name, the button and the menu, because it colours
    // whichever of them exist.
    applyAccents();
    renderBody();
    // The chips and headings take their colours as they are made: made again.
    platform::AppearanceFollower::follow(this, [this] {
        applyAccents();
        renderBody();
    });
}

// Colours written into style sheets and icons do not follow the palette, so this runs again on an
// appearance change. The commentator's name is looked up by object name, so the string must match
// the one set in the constructor.
void CommentaryPopoverView::applyAccents() {
    const QColor accent = accentColor(this);
    if (auto* name = findChild<QLabel*>(QStringLiteral("commentaryPopoverCommentator")))
        name->setStyleSheet(colorStyle(accent));
    if (auto* side = qobject_cast<QPushButton*>(sideBySide_))
        side->setStyleSheet(
            QStringLiteral("QPushButton { %1 border: none; padding: 0 2px; }").arg(colorStyle(accent)));
    if (menu_) {
        // The style's own arrow is hidden, since the chevron set as the icon takes its place.
        menu_->setStyleSheet(
            QStringLiteral("QToolButton { %1 } QToolButton::menu-indicator { image: none; width: 0; }")
                .arg(colorStyle(accent)));
        menu_->setIcon(platform::SymbolIcon::icon(QStringLiteral("chevron.down"), 7.5 * factor_, accent,
                                                  platform::SymbolIcon::Weight::semibold));
    }
}

// A checked chip is put in brackets: with nothing picked among two commentators A and B the result
// is "[All]", "A", "B". Without chips the list is empty.
QStringList CommentaryPopoverView::chipTitles() const {
    QStringList titles;
    if (!chips_) return titles;
    for (auto* chip : chips_->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
        titles.append((chip->isChecked() ? QStringLiteral("[") : QString()) + chip->text() +
                      (chip->isChecked() ? QStringLiteral("]") : QString()));
    return titles;
}

// The cast relies on the constructor, which stores a QLabel in title_.
QString CommentaryPopoverView::titleText() const { return static_cast<QLabel*>(title_)->text(); }

// The body is either the single label of the empty state, whose text is returned as it is, or a
// scroll area, whose prose blocks are joined by a blank line. Headings are left out, as labels are
// read only when no prose is found.
QString CommentaryPopoverView::bodyText() const {
    QStringList blocks;
    if (!body_) return {};
    if (auto* label = qobject_cast<QLabel*>(body_)) return label->text();
    for (auto* prose : body_->findChildren<LinkedProseView*>()) blocks.append(prose->toPlainText());
    if (blocks.isEmpty())
        for (auto* label : body_->findChildren<QLabel*>()) blocks.append(label->text());
    return blocks.join(QStringLiteral("\n\n"));
}

// Brings the chips, the menu and the body into line with inputs_.selected. It deletes the widgets
// it replaces, so code run by one of those widgets must not call it directly.
void CommentaryPopoverView::renderBody() {
    const QColor accent = accentColor(this);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    const bool hub = inputs_.mode.kind == Mode::Kind::hub;
    const QList<Section> shown = shownSections();

    if (chips_) {
        // The old chips go at once, which also takes them out of the flow layout; otherwise each
        // render would add a second set. The search covers direct children, where addChip puts
        // them.
        qDeleteAll(chips_->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly));
        const auto addChip = [&](const QString& label, bool selected, std::function<void()> press) {
            auto* chip = new QPushButton(label, chips_);
            chip->setObjectName(QStringLiteral("commentaryPopoverChip"));
            chip->setCheckable(true);
            chip->setChecked(selected);
            chip->setCursor(Qt::PointingHandCursor);
            chip->setFont(uiFont(10.5 * factor_, selected ? QFont::DemiBold : QFont::Normal));
            QColor fill = selected ? accent : palette().color(QPalette::WindowText);
            // The same rounded shape serves both states: a picked chip has the accent at 22%
            // opacity, the others the text colour at 6%.
            fill.setAlphaF(selected ? 0.22f : 0.06f);
            // The corner radius is half the chip's height, rounded down, to give round ends: a
            // height of 25 gives 12. The size hint is read before this style sheet takes effect,
            // so the 3px padding is not part of it.
            chip->setStyleSheet(
                QStringLiteral("QPushButton { %1 background: %2; border: none; border-radius: %3px; "
                               "padding: 3px 9px; }")
                    .arg(colorStyle(selected ? accent : secondary), fill.name(QColor::HexArgb))
                    .arg(int(chip->sizeHint().height() / 2)));
            connect(chip, &QPushButton::clicked, this, [this, press] {
                // The chips are rebuilt by the press: act after the click has finished.
                QMetaObject::invokeMethod(this, press, Qt::QueuedConnection);
            });
            chips_->layout()->addWidget(chip);
        };
        // "All" is also checked when the remembered pick names a commentator without a section
        // here, so that some chip is always marked.
        const bool none =
            !inputs_.selected || !std::any_of(inputs_.sections.cbegin(), inputs_.sections.cend(),
                                              [&](const Section& s) { return s.id == *inputs_.selected; });
        addChip(QStringLiteral("All"), none, [this] { clearSelection(); });
        for (const Section& s : inputs_.sections) {
            const QString id = s.id;
            // An empty optional equals no id, so without a pick none of these chips is checked.
            addChip(s.shortName, inputs_.selected == s.id, [this, id] { selectSource(id); });
        }
    }
    if (menu_) {
        // The button names the first section shown, and the menu ticks that same one. With nothing
        // shown the text is empty and no entry is ticked.
        const QString shownID = shown.isEmpty() ? QString() : shown.first().id;
        menu_->setText(shown.isEmpty() ? QString() : shown.first().name);
        QMenu* menu = menu_->menu();
        menu->clear();
        for (const Section& s : inputs_.sections) {
            const QString id = s.id;
            menu->addAction((s.id == shownID ? QStringLiteral("\u2713 ") : QString()) + s.name, this,
                            [this, id] {
                                // Choosing leads back to renderBody, whose menu->clear() deletes
                                // this very action. Queuing lets the action finish emitting first.
                                QMetaObject::invokeMethod(
                                    this, [this, id] { chooseCommentator(id); }, Qt::QueuedConnection);
                            });
        }
    }

    // Deleted immediately, so the holder's layout never has the old and the new body together. The
    // pointer is cleared because the branches below assign it anew.
    delete body_;
    body_ = nullptr;
    // With no sections there is nothing to scroll or cite: one line of text replaces the whole
    // scroll area.
    if (inputs_.sections.isEmpty()) {
        auto* empty = new QLabel(QStringLiteral("No commentator has a note on this verse."), bodyHolder_);
        empty->setObjectName(QStringLiteral("commentaryPopoverEmpty"));
        empty->setFont(uiFont(11 * factor_));
        empty->setForegroundRole(QPalette::PlaceholderText);
        body_ = empty;
        bodyHolder_->layout()->addWidget(body_);
        adjustSize();
        return;
    }
    auto* scroll = new QScrollArea(bodyHolder_);
    scroll->setObjectName(QStringLiteral("commentaryPopoverBody"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    auto* blocks = new QVBoxLayout(column);
    blocks->setContentsMargins(0, 2, 0, 2);
    blocks->setSpacing(14);
    // The 28 is the outer layout's left and right margins, 14 each. If those margins change, this
    // must change too, or the texts are measured at the wrong width.
    const int width = State::popoverWidth(factor_, bodySize_) - 28;
    // Starts at the column's top and bottom margins, 2 each. A hub block with a 12-high heading, a
    // 100-high text and a 20-high cite button then adds 16, 114 and 24, giving 158 in all.
    int height = 4;
    for (const Section& s : shown) {
        auto* block = new QWidget(column);
        auto* parts = new QVBoxLayout(block);
        parts->setContentsMargins(0, 0, 0, 0);
        parts->setSpacing(4);
        // In peek the name already stands in the menu or the label above, so a heading would
        // repeat it.
        if (hub) {
            auto* heading = new QLabel(s.name.toUpper(), block);
            heading->setObjectName(QStringLiteral("commentaryPopoverHeading"));
            QFont font = uiFont(9 * factor_, QFont::DemiBold);
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
            heading->setFont(font);
            heading->setForegroundRole(QPalette::Highlight);
            parts->addWidget(heading);
            height += heading->sizeHint().height() + 4;
        }
        auto* text = new LinkedProseView(block);
        text->setObjectName(QStringLiteral("commentaryPopoverText"));
        text->setRuns(VaultKit::LinkedText::linkedText(s.text), DodozadAre::Fonts::reading(false, bodySize_),
                      3);
        text->onLink = [this](const QString& href) { handleURL(href); };
        parts->addWidget(text);
        // Measured at the width it is laid out at: a body short enough to need no scroll bar
        // has none, and measuring narrower left an empty band under the text. A taller body is
        // capped and scrolls anyway.
        height += text->heightForWidth(width) + 14;
        // The controller is held weakly; once it is gone the text still shows, without a cite
        // button.
        if (inputs_.controller) {
            // Copied for the cite button's callback, which runs when an item is chosen, long after
            // this loop has ended.
            const Section section = s;
            const QString reference = inputs_.reference;
            auto* cite = new CiteMenu(
                *inputs_.controller, s.name + QStringLiteral(" on ") + reference, std::nullopt, false,
                [section, reference] { return State::citeBlock(section, reference); }, block);
            cite->setObjectName(QStringLiteral("commentaryPopoverCite"));
            // The font is set before sizeHint() is read below, so the height added is that of the
            // scaled button. The change also makes CiteMenu redraw its icon at the new size.
            cite->setFont(uiFont(10.5 * factor_));
            cite->setLabelColor(secondary);
            parts->addWidget(cite, 0, Qt::AlignRight);
            height += cite->sizeHint().height() + 4;
        }
        blocks->addWidget(block);
    }
    // Takes up spare height at the bottom, so that the blocks keep to the top.
    blocks->addStretch(1);
    scroll->setWidget(column);
    // The sum of 158 from above is used as it is, while a sum of 450 is cut to 380 and the rest is
    // reached by scrolling.
    scroll->setFixedHeight(std::min(380, height));
    body_ = scroll;
    bodyHolder_->layout()->addWidget(body_);
    // The view shrinks or grows to the new body, as a pick in the hub can replace several texts by
    // one.
    adjustSize();
}

// The pick is stored first, because both the owner and renderBody are given inputs_.selected.
// Through onSelect the owner can keep the pick beyond this view.
void CommentaryPopoverView::selectSource(const QString& id) {
    inputs_.selected = id;
    if (inputs_.onSelect) inputs_.onSelect(inputs_.selected);
    renderBody();
}

void CommentaryPopoverView::clearSelection() {
    inputs_.selected.reset();
    if (inputs_.onSelect) inputs_.onSelect(inputs_.selected);
    renderBody();
}

// The menu of peek comes through here and the hub's chips do not, so a chip changes the pick for
// now while a menu choice is also saved as the commentator for later peeks.
void CommentaryPopoverView::chooseCommentator(const QString& id) {
    settings_.setValue(QStringLiteral("commentary.lastSource"), id);
    selectSource(id);
}

// openLink decides what the href means, and its answer is returned unchanged. Where it yields a
// verse id, openVerse receives it; without that callback the id is dropped.
bool CommentaryPopoverView::handleURL(const QString& href) {
    const auto open = inputs_.openVerse;
    return VaultKitEditor::LinkedTextDocument::openLink(href, [open](std::int64_t id) {
        if (open) open(id);
    });
}

}  // namespace app
