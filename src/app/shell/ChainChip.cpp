/*
 * Draws a pill-shaped strip showing which link of a followed thread is current, with buttons to
 * step back, step on and stop. Clicks go out through the two callbacks, and the chip does not move
 * its own position: the display changes when setChain is given the new state. Icons and font are
 * rebuilt in one place, restyle, which runs after a chain change, a change of the text scale
 * setting or a change of appearance.
 */
#include "app/shell/ChainChip.h"

#include "DodozadAre/ChromeColors.h"
#include "app/popovers/UIFont.h"
#include "desk/UITextScale.h"
#include "platform/AppearanceFollower.h"
#include "platform/Settings.h"
#include "platform/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace app {

using desk::DeskThreads;
using desk::LayoutController;
using platform::SymbolIcon;

// Both callbacks are copied into the click handlers and called without a check, so they must not
// be empty.
ChainChip::ChainChip(const DeskThreads::FollowedChain& chain, std::function<void(int)> onStep,
                     std::function<void()> onStop, platform::Settings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    setObjectName(QStringLiteral("chainChip"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(6);
    const auto button = [this](const QString& name, const QString& help) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setAutoRaise(true);
        b->setToolTip(help);
        // A click leaves the keyboard focus where it was, for instance in the text being read.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    previous_ =
        button(QStringLiteral("chainPrevious"), QStringLiteral("Previous link in thread (Ctrl+Left)"));
    next_ = button(QStringLiteral("chainNext"), QStringLiteral("Next link in thread (Ctrl+Right)"));
    stop_ = button(QStringLiteral("chainStop"), QStringLiteral("Stop following this thread"));
    link_ = new QLabel(this);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("chainLabel"));
    auto* title = new QHBoxLayout;
    title->setSpacing(4);
    title->addWidget(link_);
    title->addWidget(label_);
    row->addWidget(previous_);
    row->addLayout(title);
    row->addWidget(next_);
    row->addWidget(stop_);
    connect(previous_, &QToolButton::clicked, this, [onStep] { onStep(-1); });
    connect(next_, &QToolButton::clicked, this, [onStep] { onStep(+1); });
    connect(stop_, &QToolButton::clicked, this, [onStop] { onStop(); });
    // The signal reports every changed setting, so the key is compared to avoid rebuilding the
    // icons for unrelated ones.
    connect(&settings_, &platform::Settings::changed, this, [this](const QString& key) {
        if (key == QLatin1String(desk::uiTextScaleKey)) restyle();
    });
    // Needs the buttons and labels to exist, since it sets their text, state and icons.
    setChain(chain);
    platform::AppearanceFollower::follow(this, [this] { restyle(); });
}

// The index counts from zero and the label from one: index 2 in a chain of 5 gives "3/5". The name
// is joined on outside arg(), so a percent sign in it stays as it is.
QString ChainChip::label(const DeskThreads::FollowedChain& chain) {
    return chain.name + QStringLiteral(" · %1/%2").arg(chain.index + 1).arg(chain.chain.size());
}

QString ChainChip::accessibleLabel(const DeskThreads::FollowedChain& chain) {
    return QStringLiteral("Following thread %1, link %2 of %3")
        .arg(chain.name)
        .arg(chain.index + 1)
        .arg(chain.chain.size());
}

void ChainChip::setChain(const DeskThreads::FollowedChain& chain) {
    chain_ = chain;
    label_->setText(label(chain_));
    setAccessibleName(accessibleLabel(chain_));
    // The chain does not wrap round. In a chain of 5, index 0 disables the back button and index 4
    // the forward one, since 4 + 1 = 5; a single link disables both.
    previous_->setEnabled(chain_.index != 0);
    next_->setEnabled(chain_.index + 1 != chain_.chain.size());
    restyle();
}

double ChainChip::arrowPoints() const { return 9 * desk::factor(desk::currentUITextScale(settings_)); }

double ChainChip::labelPoints() const { return 11 * desk::factor(desk::currentUITextScale(settings_)); }

void ChainChip::restyle() {
    const double f = desk::factor(desk::currentUITextScale(settings_));
    const QPalette& pal = palette();
    // The colour is drawn into the icons, so they do not follow a palette change by themselves and
    // have to be made again here.
    const QColor ink = pal.color(QPalette::WindowText);
    for (auto [b, name] : {std::pair{previous_, "chevron.left"}, std::pair{next_, "chevron.right"}}) {
        b->setIcon(
            SymbolIcon::icon(QString::fromLatin1(name), arrowPoints(), ink, SymbolIcon::Weight::semibold));
        // The button's icon size is set to match the symbol's side; otherwise the button would
        // keep its default size when the text scale changes.
        b->setIconSize(QSize(1, 1) * SymbolIcon::sideFor(arrowPoints()));
    }
    stop_->setIcon(SymbolIcon::icon(QStringLiteral("xmark"), 8 * f, DodozadAre::chrome::secondary(pal),
                                    SymbolIcon::Weight::semibold));
    stop_->setIconSize(QSize(1, 1) * SymbolIcon::sideFor(8 * f));
    // A label shows a fixed pixmap, so it is rendered for the screen's current pixel ratio.
    link_->setPixmap(SymbolIcon::pixmap(QStringLiteral("link"), 9 * f, ink, SymbolIcon::Weight::regular,
                                        devicePixelRatioF()));
    label_->setFont(uiFont(labelPoints(), QFont::Medium));
}

void ChainChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // A radius of half the height makes the ends half circles, whatever height the text scale
    // leads to.
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    // The accent colour is read from the palette at each paint, so the fill needs no step in
    // restyle.
    painter.fillPath(capsule, DodozadAre::chrome::accent(palette(), 0.12));
}

}  // namespace app
