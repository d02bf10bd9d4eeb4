/*
 * Lists the topics tagged on a verse as clickable rows and runs the popover window that holds
 * them. show() builds a new list widget for the verse and puts it into a window that is created on
 * first use and then reused. A click goes from the row button to pick(), which posts the handler
 * to the event loop; that handler, made by closeThenPick(), closes the window and then gives the
 * caller the topic and the anchor.
 */
#include "app/popovers/TopicListPopover.h"

#include "app/popovers/LinkedProseView.h"
#include "app/popovers/RefChip.h"
#include "app/popovers/UIFont.h"
#include "corpus/Canon.h"
#include "desk/UITextScale.h"
#include "platform/AppearanceFollower.h"
#include "platform/Popover.h"
#include "platform/Settings.h"
#include "platform/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

TopicListPopover::TopicListPopover(QString reference, QList<MarginTopic> topics,
                                   std::function<void(const MarginTopic&)> onPick,
                                   platform::Settings& settings, QWidget* parent)
    : QWidget(parent), topics_(std::move(topics)), onPick_(std::move(onPick)) {
    setObjectName(QStringLiteral("topicListPopover"));
    // The scale is read once here, so a later change of the setting reaches only lists built after
    // it. At a factor of 1.25 the width is round(220 * 1.25) = 275, which leaves 251 for the rows
    // between the unscaled margins of 12.
    const double factor = desk::factor(desk::currentUITextScale(settings));
    setFixedWidth(popoverWidth(factor));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(6);
    auto* header = new QLabel(TopicListPopover::header(reference), this);
    header->setObjectName(QStringLiteral("topicListHeader"));
    QFont headerFont = uiFont(10 * factor, QFont::DemiBold);
    headerFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    header->setFont(headerFont);
    header->setForegroundRole(QPalette::PlaceholderText);
    stack->addWidget(header);
    for (int i = 0; i < topics_.size(); ++i) {
        auto* row = new QPushButton(this);
        row->setObjectName(QStringLiteral("topicListRow"));
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        row->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding: 0; }"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        line->setSpacing(6);
        auto* marker = new QLabel(QStringLiteral("\u25B8"), row);
        marker->setFont(uiFont(10 * factor, QFont::DemiBold));
        marker->setForegroundRole(QPalette::Highlight);
        auto* name = new QLabel(topics_.at(i).name, row);
        name->setFont(uiFont(12 * factor));
        auto* chevron = new QLabel(row);
        // The chevron is a pixmap with its colour baked in, so unlike the text labels it has to be
        // drawn again when the appearance changes.
        platform::AppearanceFollower::applyAndFollow(chevron, [chevron, factor] {
            chevron->setPixmap(platform::SymbolIcon::pixmap(
                QStringLiteral("chevron.right"), 8 * factor,
                chevron->palette().color(QPalette::PlaceholderText), platform::SymbolIcon::Weight::semibold));
        });
        // The labels lie on top of the button; letting mouse events through makes a click on them
        // reach it.
        for (QLabel* l : {marker, name, chevron}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(marker);
        line->addWidget(name);
        line->addSpacing(12);
        line->addStretch(1);
        line->addWidget(chevron);
        // A button takes its size hint from its own text and icon, not from a layout inside it,
        // and this one has no text. Without the minimum the row could be lower than its labels.
        row->setMinimumHeight(line->sizeHint().height());
        connect(row, &QPushButton::clicked, this, [this, i] { pick(i); });
        stack->addWidget(row);
        rows_.append(row);
    }
}

void TopicListPopover::pick(int row) {
    if (row < 0 || row >= topics_.size() || !onPick_) return;
    // The pick closes the popover that holds this row: hand it on after the click.
    const auto handler = onPick_;
    // Copies let the posted call run without reading members. With this widget as its context, the
    // call is dropped if the widget is destroyed first.
    const MarginTopic topic = topics_.at(row);
    QMetaObject::invokeMethod(
        this, [handler, topic] { handler(topic); }, Qt::QueuedConnection);
}

TopicListPresenter& TopicListPresenter::shared() {
    static TopicListPresenter* presenter = new TopicListPresenter;
    return *presenter;
}

// Because popover_ is a QPointer, it reads null once the window is destroyed, and the next call
// then builds a new one.
platform::Popover* TopicListPresenter::popover() {
    if (!popover_) {
        popover_ = new platform::Popover;
        popover_->setObjectName(QStringLiteral("topicListPopoverWindow"));
        popover_->setBehavior(platform::Popover::Behavior::transient);
    }
    return popover_;
}

TopicListPopover* TopicListPresenter::content() const {
    return popover_ ? qobject_cast<TopicListPopover*>(popover_->contentWidget()) : nullptr;
}

void TopicListPresenter::show(std::int64_t verseID, const QList<MarginTopic>& topics,
                              const corpus::Canon& canon, QWidget* anchor, PickHandler pick,
                              platform::Settings& settings) {
    platform::Popover* panel = popover();
    panel->setContentWidget(new TopicListPopover(canon.shortVerseLabel(verseID), topics,
                                                 closeThenPick(this, anchor, std::move(pick)), settings));
    // Without an anchor the content is replaced but the window is not shown from here.
    if (anchor) panel->showRelativeTo(anchor->rect(), anchor, platform::Popover::Edge::maxX);
}

std::function<void(const MarginTopic&)> TopicListPresenter::closeThenPick(TopicListPresenter* presenter,
                                                                          QWidget* anchor, PickHandler pick) {
    // Both are held weakly because the pick arrives later, when either may be gone. If the anchor
    // is gone the list still closes, but the pick is dropped.
    QPointer<TopicListPresenter> weakPresenter(presenter);
    QPointer<QWidget> weakAnchor(anchor);
    return [weakPresenter, weakAnchor, pick = std::move(pick)](const MarginTopic& topic) {
        if (weakPresenter && weakPresenter->popover_) weakPresenter->popover_->close();
        if (weakAnchor && pick) pick(topic, weakAnchor);
    };
}

}  // namespace app
