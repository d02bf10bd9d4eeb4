/*
 * Shows the reader's current reference in a tool button and runs the life of the picker that it
 * opens. The button's face is three labels in a layout, filled by refresh() whenever the reader, a
 * setting or the appearance changes. showPicker() builds a new popover and picker for each
 * opening; a dismissal from the picker comes back to closePicker(), which hides the popover, and
 * its closed signal then has it deleted.
 */
#include "app/shell/PassageNavButton.h"

#include "app/popovers/UIFont.h"
#include "app/shell/PassagePicker.h"
#include "desk/ReaderModel.h"
#include "desk/UITextScale.h"
#include "platform/AppearanceFollower.h"
#include "platform/Popover.h"
#include "platform/Settings.h"
#include "platform/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>

namespace app {

PassageNavButton::PassageNavButton(desk::ReaderModel& reader, desk::LayoutController& controller,
                                   platform::Settings& settings, QWidget* parent)
    : QToolButton(parent), reader_(reader), controller_(controller), settings_(settings) {
    setObjectName(QStringLiteral("passageNavButton"));
    setToolTip(QStringLiteral("Go to a book and chapter"));
    setAccessibleName(QStringLiteral("Go to passage"));
    setAutoRaise(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(4);
    bookIcon_ = new QLabel(this);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("passageTitle"));
    // Plain text keeps a title that happens to look like markup from being interpreted.
    title_->setTextFormat(Qt::PlainText);
    chevron_ = new QLabel(this);
    for (QLabel* label : {bookIcon_, title_, chevron_}) {
        // Without this the labels would take the mouse events that fall on them, and the button
        // beneath would miss clicks on its own face.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label, 0, Qt::AlignVCenter);
    }
    connect(this, &QToolButton::clicked, this, &PassageNavButton::showPicker);
    connect(&reader_, &desk::ReaderModel::changed, this, &PassageNavButton::refresh);
    connect(&settings_, &platform::Settings::changed, this, &PassageNavButton::refresh);
    refresh();
    platform::AppearanceFollower::follow(this, [this] { refresh(); });
}

// The popover is a child of the window rather than of this button, so it would otherwise outlive
// the button. The QPointer is already null if the popover went first.
PassageNavButton::~PassageNavButton() {
    if (popover_) popover_->deleteLater();
}

QString PassageNavButton::title() const { return title_->text(); }

// The icons are pixmaps with colour, size and pixel ratio fixed when drawn, so they have to be
// made again when the scale or the appearance changes; a new palette alone wouldn't alter them.
void PassageNavButton::refresh() {
    const double f = desk::factor(desk::currentUITextScale(settings_));
    const QColor text = palette().color(QPalette::ButtonText);
    QColor secondary = text;
    secondary.setAlphaF(0.6);
    bookIcon_->setPixmap(platform::SymbolIcon::pixmap(
        QStringLiteral("book"), 11 * f, text, platform::SymbolIcon::Weight::regular, devicePixelRatioF()));
    title_->setFont(uiFont(12 * f, QFont::Medium));
    title_->setText(reader_.referenceTitle());
    chevron_->setPixmap(platform::SymbolIcon::pixmap(QStringLiteral("chevron.down"), 8 * f, secondary,
                                                     platform::SymbolIcon::Weight::semibold,
                                                     devicePixelRatioF()));
    // The title's length and the fonts may have changed, so the surrounding layout is told to ask
    // for sizeHint() again.
    updateGeometry();
}

// The tool button has no text or icon of its own, so its default hint wouldn't cover the labels;
// the size comes from their layout.
QSize PassageNavButton::sizeHint() const { return layout() ? layout()->sizeHint() : QToolButton::sizeHint(); }

bool PassageNavButton::isPickerShown() const { return popover_ && popover_->isShown(); }

// Null when there is no popover. One that has closed but isn't deleted yet still returns its
// picker, so ask isPickerShown() about visibility.
PassagePicker* PassageNavButton::picker() const {
    return popover_ ? qobject_cast<PassagePicker*>(popover_->contentWidget()) : nullptr;
}

void PassageNavButton::showPicker() {
    // A second call while the picker is open keeps it, along with what was typed and chosen in it.
    if (isPickerShown()) return;
    // A popover that has closed may still await deletion here. Requesting that twice is harmless,
    // and popover_ is then free for the new one.
    if (popover_) popover_->deleteLater();
    popover_ = new platform::Popover(window());
    popover_->setObjectName(QStringLiteral("passagePickerPopover"));
    auto* picker = new PassagePicker(reader_, controller_, settings_);
    connect(picker, &PassagePicker::dismissRequested, this, &PassageNavButton::closePicker);
    popover_->setContentWidget(picker);
    // Each opening starts afresh: a closed picker is thrown away.
    connect(popover_, &platform::Popover::closed, popover_, &QObject::deleteLater);
    popover_->showRelativeTo(rect(), this, platform::Popover::Edge::maxY);
}

// Hiding is enough, since the closed connection made in showPicker() takes care of the deletion.
void PassageNavButton::closePicker() {
    if (popover_) popover_->hide();
}

}  // namespace app
