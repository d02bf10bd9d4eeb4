/*
 * Builds the whole cross-references widget in its constructor: a title row, then either one
 * message for an empty list or a scrolling flow of chips with a caption. The chips receive the
 * fetch and open callbacks and the host popover, so later previews and clicks run through them and
 * not through this class. Every font and the outer width scale with the same factor.
 */
#include "app/popovers/CrossRefsPopover.h"

#include "app/popovers/FlowLayout.h"
#include "app/popovers/PopoverText.h"
#include "app/popovers/UIFont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace app {

CrossRefsPopover::CrossRefsPopover(const QString& reference, const QList<Ref>& refs,
                                   RefChip::FetchText fetchText, RefChip::OnOpen onOpen, double factor,
                                   platform::Popover* host, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("crossRefsPopover"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto* titleRow = new QHBoxLayout;
    title_ = styledLabel(QStringLiteral("Cross-References — ") + reference,
                         uiFont(12 * factor, QFont::DemiBold), TextStyle::accent, this);
    title_->setObjectName(QStringLiteral("crossRefsTitle"));
    titleRow->addWidget(title_, 0, Qt::AlignBaseline);
    titleRow->addStretch(1);
    titleRow->addWidget(styledLabel(sourceLine(), uiFont(9.5 * factor), TextStyle::secondary, this), 0,
                        Qt::AlignBaseline);
    column->addLayout(titleRow);

    if (refs.isEmpty()) {
        empty_ = styledLabel(emptyText(), uiFont(11 * factor), TextStyle::secondary, this);
        empty_->setObjectName(QStringLiteral("crossRefsEmpty"));
        column->addWidget(empty_);
    } else {
        FlowLayout* flow = nullptr;
        // flowList hands back two things: the scroll area as its result and the layout inside it
        // through flow, which the loop then fills.
        list_ = flowList(flow, 5, QStringLiteral("crossRefsList"), this);
        const QFont chipFont = uiFont(11 * factor);
        for (const Ref& ref : refs) {
            auto* chip = new RefChip(ref.verseID, ref.label, chipFont, factor, fetchText, onOpen);
            chip->setHostPopover(host);
            flow->addWidget(chip);
        }
        // The height is fitted once all chips are in. The 28 is the column's left and right margin
        // of 14 each, which do not scale: factor 1 gives 430 - 28 = 402.
        fitFlowList(list_, static_cast<int>(std::lround(contentWidth * factor)) - 28, maxListHeight);
        column->addWidget(list_);
        caption_ = styledLabel(caption(), uiFont(9 * factor), TextStyle::tertiary, this);
        caption_->setObjectName(QStringLiteral("crossRefsCaption"));
        column->addWidget(caption_);
    }
    setFixedWidth(static_cast<int>(std::lround(contentWidth * factor)));
}

QString CrossRefsPopover::title() const { return title_->text(); }

QList<RefChip*> CrossRefsPopover::chips() const {
    // Without references there is no list, so the result is empty.
    return list_ ? list_->widget()->findChildren<RefChip*>() : QList<RefChip*>();
}

}  // namespace app
