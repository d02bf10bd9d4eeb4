/*
 * Builds a centred column of symbol, title, description and button once, in the constructor, with
 * equal stretches above and below to hold it in the middle. Afterwards only the symbol is redrawn,
 * when the appearance changes, and a click on the button is passed on as buttonClicked().
 */
#include "app/notes/EmptyStateView.h"

#include "app/notes/VaultViewStyle.h"
#include "platform/AppearanceFollower.h"
#include "platform/SymbolIcon.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

EmptyStateView::EmptyStateView(const QString& symbol, const QString& title, const QString& description,
                               const QString& buttonTitle, QWidget* parent, double symbolSize)
    : QWidget(parent) {
    setObjectName("emptyState");
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->addStretch(1);
    auto* icon = new QLabel(this);
    icon->setObjectName("emptyStateSymbol");
    // A pixmap keeps the colour it was drawn in, so the drawing is a function that can run again.
    // It outlives the constructor's arguments and therefore holds copies of them.
    const auto tintIcon = [this, icon, symbol, symbolSize] {
        icon->setPixmap(platform::SymbolIcon::pixmap(symbol, symbolSize, vaultstyle::secondary(this),
                                                     platform::SymbolIcon::Weight::regular,
                                                     devicePixelRatioF()));
    };
    platform::AppearanceFollower::applyAndFollow(this, tintIcon);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    title_ = new QLabel(title, this);
    title_->setObjectName("emptyStateTitle");
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(vaultstyle::font(15, QFont::DemiBold));
    // An empty title is hidden, not left out, so titleLabel() still returns a label; the
    // description works the same way.
    title_->setVisible(!title.isEmpty());
    column->addWidget(title_);
    description_ = new QLabel(description, this);
    description_->setObjectName("emptyStateDescription");
    description_->setAlignment(Qt::AlignCenter);
    description_->setWordWrap(true);
    vaultstyle::setTextTone(description_, vaultstyle::Tone::secondary);
    description_->setVisible(!description.isEmpty());
    column->addWidget(description_);
    // Unlike the labels, the button is not made at all without a title, and button() then returns
    // null.
    if (!buttonTitle.isEmpty()) {
        button_ = new QPushButton(buttonTitle, this);
        button_->setObjectName("emptyStateButton");
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(button_);
        row->addStretch(1);
        column->addLayout(row);
        connect(button_, &QPushButton::clicked, this, &EmptyStateView::buttonClicked);
    }
    column->addStretch(1);
}

}  // namespace app
