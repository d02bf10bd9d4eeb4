/*
 * Shows one topic as a chain of verses: a header with its name and link count, an outline of
 * sections with verse chips when there are sections, and a row of two actions. The constructor
 * reads the topic from the store once and passes the results to the builders, which also record
 * the shown sections and the count label. A click on a chip goes to previewVerse, which keeps the
 * topic popover open, shows the shared preview and has the transient behaviour restored when that
 * closes.
 */
#include "app/popovers/TopicChainPopover.h"

#include "app/popovers/CrossRefsPresenter.h"
#include "app/popovers/FlowLayout.h"
#include "app/popovers/LinkedProseView.h"
#include "app/popovers/RefChip.h"
#include "app/popovers/RefPreviewContent.h"
#include "app/popovers/RefPreviewPresenter.h"
#include "app/popovers/TopicPopoverPresenter.h"
#include "app/popovers/UIFont.h"
#include "corpus/ApparatusStore.h"
#include "corpus/KJVStore.h"
#include "desk/UITextScale.h"
#include "platform/AppearanceFollower.h"
#include "platform/Popover.h"
#include "platform/Settings.h"
#include "platform/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>

namespace app {

// Counts the verses that the chips leave out: five above the limit gives "+5 more". At or below
// the limit the text is empty, which buildSection takes as a sign to add no label.
QString TopicChainPopover::moreLabel(qsizetype verses) {
    if (verses <= chipsPerSection) return {};
    return QStringLiteral("+%1 more").arg(verses - chipsPerSection);
}

TopicChainPopover::TopicChainPopover(QString topicID, QString name, std::int64_t verseID,
                                     const corpus::ApparatusStore* apparatus, const corpus::KJVStore& kjv,
                                     Actions actions, platform::Settings& settings, QWidget* parent)
    : QWidget(parent),
      topicID_(std::move(topicID)),
      name_(std::move(name)),
      verseID_(verseID),
      kjv_(kjv),
      actions_(std::move(actions)) {
    setObjectName(QStringLiteral("topicChainPopover"));
    // Must be set before the width and the builders, which all scale by it.
    factor_ = desk::factor(desk::currentUITextScale(settings));
    setFixedWidth(popoverWidth(factor_));

    QList<std::int64_t> chain;
    QList<corpus::TopicSection> sections;
    // Without a store both lists stay empty. The two reads are caught separately, so a failure in
    // one does not keep the other from being tried: sections can appear although the chain could
    // not be read, with the header then counting 0 links.
    if (apparatus) {
        try {
            chain = apparatus->topicVerses(topicID_);
        } catch (const std::exception&) {
        }
        try {
            sections = apparatus->topicSections(topicID_);
        } catch (const std::exception&) {
        }
    }

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(10);
    stack->addLayout(buildHeader(chain.size()));
    // A topic without sections gets no scroll area at all, so no empty gap stands between header
    // and actions.
    if (!sections.isEmpty()) stack->addWidget(buildOutline(sections));
    stack->addLayout(buildActions());
}

QHBoxLayout* TopicChainPopover::buildHeader(qsizetype links) {
    auto* header = new QHBoxLayout;
    // The name alone: the identifier is the name's slug ("Abraham abraham"), no news to the reader.
    auto* title = new QLabel(name_, this);
    title->setObjectName(QStringLiteral("topicChainName"));
    title->setFont(uiFont(15.5 * factor_, QFont::DemiBold));
    auto* count = new QLabel(linkCount(links), this);
    count->setObjectName(QStringLiteral("topicChainCount"));
    count->setFont(uiFont(11.5 * factor_));
    count->setForegroundRole(QPalette::PlaceholderText);
    // Kept so that linkCountText can read back what the header shows.
    count_ = count;
    // Name and count differ in size (15.5 against 11.5 before scaling), so they are aligned on
    // their baseline, not their centres.
    header->addWidget(title, 0, Qt::AlignBaseline);
    header->addStretch(1);
    header->addWidget(count, 0, Qt::AlignBaseline);
    return header;
}

// The topic's sections, each with its first verses as chips, in a scroll area no taller than the
// popover allows.
QScrollArea* TopicChainPopover::buildOutline(const QList<corpus::TopicSection>& sections) {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("topicChainOutline"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* outline = new QWidget;
    auto* blocks = new QVBoxLayout(outline);
    blocks->setContentsMargins(0, 0, 0, 0);
    blocks->setSpacing(8);
    for (const corpus::TopicSection& section : sections) blocks->addWidget(buildSection(section, outline));
    scroll->setWidget(outline);
    // The 28 is the left and right margin of the constructor's stack, 14 each: a popover 320 wide
    // leaves 292 for the outline.
    const int width = popoverWidth(factor_) - 28;
    // Fixed only for the measurement below: labels and chips wrap, so their height is known only
    // for a given width.
    outline->setFixedWidth(width);
    outline->adjustSize();
    // As tall as its content up to the maximum, beyond which it scrolls. A layout can report a
    // height of zero or less when it has no height for a width; the size hint stands in then.
    scroll->setFixedHeight(std::min(outlineMaxHeight(factor_), outline->layout()->heightForWidth(width) > 0
                                                                   ? outline->layout()->heightForWidth(width)
                                                                   : outline->sizeHint().height()));
    // Lifts the fixed width again, so that the scroll area can fit the outline to its viewport,
    // which is narrower when a vertical scroll bar takes up room.
    outline->setMinimumWidth(0);
    outline->setMaximumWidth(QWIDGETSIZE_MAX);
    return scroll;
}

QWidget* TopicChainPopover::buildSection(const corpus::TopicSection& section, QWidget* outline) {
    const QFont chipFont = uiFont(11 * factor_);
    const corpus::Canon& canon = kjv_.canon();
    QPointer<TopicChainPopover> self(this);
    // Records what the section displays, alongside the widgets: its label, the chips' labels as
    // they are made, and the text for the rest.
    ShownSection shown{section.label, {}, moreLabel(section.verseIDs.size())};
    auto* block = new QWidget(outline);
    auto* parts = new QVBoxLayout(block);
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(3);
    auto* label = new QLabel(section.label, block);
    label->setFont(uiFont(12 * factor_, QFont::Medium));
    label->setWordWrap(true);
    parts->addWidget(label);
    auto* chips = new QWidget(block);
    auto* flow = new FlowLayout(4, chips);
    // Stops at the end of the section or at the chip limit, whichever comes first, so a short or
    // empty section is never read past its end.
    for (qsizetype i = 0; i < section.verseIDs.size() && i < chipsPerSection; ++i) {
        const std::int64_t verse = section.verseIDs.at(i);
        // The fetch and open actions stay empty because the chip's own preview, the one user of
        // them, is disconnected next; previewVerse finds the text and navigates instead.
        auto* chip = new RefChip(verse, canon.shortVerseLabel(verse), chipFont, factor_, {}, {}, chips);
        // The chip's own preview would let the chain close under it; this one keeps it open.
        disconnect(chip, &QAbstractButton::clicked, chip, &RefChip::showPreview);
        connect(chip, &QAbstractButton::clicked, this, [self, verse] {
            if (self) self->previewVerse(verse);
        });
        flow->addWidget(chip);
        shown.chips.append(chip->label());
    }
    if (!shown.more.isEmpty()) {
        auto* more = new QLabel(shown.more, chips);
        more->setObjectName(QStringLiteral("topicChainMore"));
        more->setFont(uiFont(10.5 * factor_));
        more->setForegroundRole(QPalette::PlaceholderText);
        flow->addWidget(more);
    }
    parts->addWidget(chips);
    // Appended after the loop because the list takes a copy: a chip label added to the local
    // record later would not reach it.
    shown_.append(shown);
    return block;
}

QHBoxLayout* TopicChainPopover::buildActions() {
    auto* actionsRow = new QHBoxLayout;
    auto* follow = new QPushButton(QStringLiteral("Follow this thread"), this);
    follow->setObjectName(QStringLiteral("topicChainFollow"));
    // The icon is drawn in a fixed colour, so it has to be made again from the current palette
    // after each change of appearance; the button's text needs no such step.
    platform::AppearanceFollower::applyAndFollow(follow, [this, follow] {
        follow->setIcon(platform::SymbolIcon::icon(QStringLiteral("link"), 11.5 * factor_,
                                                   palette().color(QPalette::ButtonText)));
    });
    follow->setFont(uiFont(11.5 * factor_));
    follow->setToolTip(QStringLiteral("Pin this thread \u2014 Ctrl+\u2190 and Ctrl+\u2192 walk its links"));
    auto* open = new QPushButton(QStringLiteral("Open in Topics"), this);
    open->setObjectName(QStringLiteral("topicChainOpen"));
    open->setFont(uiFont(11.5 * factor_));
    // The handlers capture copies and not this widget, so an action that leads to the popover
    // closing does not depend on the members here.
    const Actions acts = actions_;
    const QString tid = topicID_, tname = name_;
    const std::int64_t vid = verseID_;
    connect(follow, &QPushButton::clicked, this, [acts, tid, tname, vid] {
        if (acts.onFollow) acts.onFollow(tid, tname, vid);
    });
    connect(open, &QPushButton::clicked, this, [acts, tid] {
        if (acts.onOpenIndex) acts.onOpenIndex(tid);
    });
    actionsRow->addWidget(follow);
    actionsRow->addStretch(1);
    actionsRow->addWidget(open);
    return actionsRow;
}

// The cast holds because buildHeader, which the constructor runs, stores a QLabel in count_.
QString TopicChainPopover::linkCountText() const { return static_cast<QLabel*>(count_)->text(); }

void TopicChainPopover::previewVerse(std::int64_t verseID) {
    // Has to come before the preview is shown: a click in the preview falls outside the topic
    // popover, which would close on it if still transient.
    TopicPopoverPresenter::shared().popover()->setBehavior(platform::Popover::Behavior::applicationDefined);
    const QString label = kjv_.canon().shortVerseLabel(verseID);
    const QString text = CrossRefsPresenter::verseText(verseID, kjv_)
                             .value_or(QStringLiteral("This verse could not be found."));
    // Copied so that the preview's open action can navigate without reaching back into this
    // widget.
    const auto navigate = actions_.onNavigate;
    RefPreviewPresenter::show(
        label, text, factor_,
        [navigate, verseID] {
            if (navigate) navigate(verseID);
        },
        &TopicChainPopover::restoreTransient, this);
}

// Goes through the shared presenter and needs no instance, so it can serve as the preview's close
// action even when the widget that asked for the preview has since been destroyed.
void TopicChainPopover::restoreTransient() {
    TopicPopoverPresenter::shared().popover()->setBehavior(platform::Popover::Behavior::transient);
}

}  // namespace app
