/*
 * Builds a column of symbol, title and description once, in the constructor. The title and
 * description accessors read the labels, so the shown text is the single copy.
 */
#include "app/tabs/EmptyStateView.h"

#include "app/panes/ChromeColors.h"
#include "app/popovers/UIFont.h"
#include "platform/SymbolIcon.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app {

EmptyStateView::EmptyStateView(const QString& title, const QString& symbol, const QString& description,
                               double factor, QWidget* parent, int topInset)
    : QWidget(parent) {
    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(6);
    // A negative inset, as by default, adds a stretch above to match the one below, which centres
    // the column. Zero or more is a fixed gap at the top, and the lower stretch takes the spare
    // height.
    if (topInset >= 0)
        stack->addSpacing(topInset);
    else
        stack->addStretch(1);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("emptyStateSymbol"));
    // The pixmap fixes its colour and pixel ratio here, so the palette inherited from the parent
    // has to be in place already.
    icon->setPixmap(platform::SymbolIcon::pixmap(symbol, 32 * factor, chrome::tertiary(palette()),
                                                 platform::SymbolIcon::Weight::regular, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("emptyStateTitle"));
    title_->setFont(uiFont(17 * factor, QFont::DemiBold));
    title_->setAlignment(Qt::AlignCenter);
    description_ = new QLabel(description, this);
    description_->setObjectName(QStringLiteral("emptyStateDescription"));
    description_->setFont(uiFont(12 * factor));
    description_->setAlignment(Qt::AlignCenter);
    description_->setWordWrap(true);
    // A hidden label takes no room in the layout, so an empty description leaves no gap below the
    // title.
    description_->setVisible(!description.isEmpty());
    QPalette secondary = description_->palette();
    secondary.setColor(QPalette::WindowText, chrome::secondary(palette()));
    description_->setPalette(secondary);
    stack->addWidget(icon);
    stack->addWidget(title_);
    stack->addWidget(description_);
    stack->addStretch(1);
}

QString EmptyStateView::title() const { return title_->text(); }
QString EmptyStateView::description() const { return description_->text(); }

}  // namespace app
