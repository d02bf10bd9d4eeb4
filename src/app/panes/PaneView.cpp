#include "app/panes/PaneView.h"

#include "app/panes/DragSource.h"
#include "app/panes/DropHighlight.h"
#include "app/panes/PaneToolbar.h"
#include "app/panes/TabChip.h"
#include "app/panes/TabStripLayout.h"
#include "app/tabs/PaneEnvironment.h"
#include "app/tabs/TabBody.h"
#include "app/tabs/TabParts.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/ReadingPreferences.h"
#include "desk/StoreRegistry.h"
#include "desk/TabKindPolicy.h"
#include "desk/UITextScale.h"
#include "platform/AppNotifications.h"
#include "platform/Settings.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

using layout_model::Pane;
using layout_model::TabDescriptor;
using layout_model::TabKind;

namespace {

// The bar over the pane's top edge; it takes no pointer input, so the tab strip beneath stays usable.
class ActivePaneMarker : public QWidget {
public:
    explicit ActivePaneMarker(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("activePaneMarker"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setActive(bool active) {
        if (active == active_) return;
        active_ = active;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!active_) return;
        QColor accent = palette().color(QPalette::Highlight);
        accent.setAlphaF(0.8);
        QPainter(this).fillRect(rect(), accent);
    }

private:
    bool active_ = false;
};

std::optional<std::int64_t> indexOfTab(const Pane& pane, const QUuid& tabID) {
    for (qsizetype i = 0; i < pane.tabs.size(); ++i)
        if (pane.tabs[i].id == tabID) return std::int64_t(i);
    return std::nullopt;
}

// The strip's scroll area asks for exactly the strip's width, so the gap after it takes the rest; when
// the row is too narrow the strip scrolls (no scroll bars: the wheel scrolls it sideways).
class StripScrollArea : public QScrollArea {
public:
    explicit StripScrollArea(QWidget* parent) : QScrollArea(parent) {
        setObjectName(QStringLiteral("tabStripArea"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(false);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    }
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

    // The strip as wide as the area allows between its chips' least and whole widths: chips give way
    // (titles cut with "…") before the strip has to scroll.
    void fitStrip() {
        QWidget* strip = widget();
        if (!strip) return;
        const QSize whole = strip->sizeHint();
        auto* row = dynamic_cast<TabStripLayout*>(strip->layout());
        const int least = row ? row->leastWidth() : strip->minimumSizeHint().width();
        const int width = std::clamp(viewport()->width(), least, std::max(whole.width(), least));
        if (strip->size() != QSize(width, whole.height())) strip->resize(width, whole.height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        fitStrip();
        // A narrower row (the window made smaller) keeps the active chip in view: the reader would
        // otherwise see no chip saying which tab is shown.
        if (event->size().width() != event->oldSize().width() && widget())
            for (auto* chip : widget()->findChildren<TabChip*>(Qt::FindDirectChildrenOnly))
                if (chip->look().active) ensureWidgetVisible(chip, 0, 0);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The chips changed: measured again once their layout has run.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            QMetaObject::invokeMethod(this, &StripScrollArea::fitStrip, Qt::QueuedConnection);
        return QScrollArea::eventFilter(watched, event);
    }
    void wheelEvent(QWheelEvent* event) override {
        const QPoint delta = event->angleDelta();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() -
                                        (delta.x() != 0 ? delta.x() : delta.y()) / 2);
        event->accept();
    }
};

}  // namespace

PaneView::PaneView(const PaneEnvironment& env, QWidget* parent) : QWidget(parent), env_(env) {
    setObjectName(QStringLiteral("paneView"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    topRow_ = new QWidget(this);
    topRow_->setObjectName(QStringLiteral("paneTopRow"));
    topLayout_ = new QHBoxLayout(topRow_);
    topLayout_->setSpacing(2);
    stripArea_ = new StripScrollArea(topRow_);
    strip_ = new QWidget;
    strip_->setObjectName(QStringLiteral("tabStrip"));
    chipRow_ = new TabStripLayout(strip_);
    chipRow_->setContentsMargins(0, 0, 0, 0);
    chipRow_->setSpacing(2);
    // The strip's width is set by its scroll area (fitStrip), down to the row's least width.
    chipRow_->setSizeConstraint(QLayout::SetNoConstraint);
    stripArea_->setWidget(strip_);
    strip_->installEventFilter(stripArea_);
    topLayout_->addWidget(stripArea_, 0, Qt::AlignVCenter);
    topLayout_->addSpacing(4);
    topLayout_->addStretch(1);
    toolbar_ = new PaneToolbar(env_, topRow_);
    topLayout_->addWidget(toolbar_, 0, Qt::AlignVCenter);
    column->addWidget(topRow_);

    column->addWidget(horizontalDivider(this));

    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("paneContent"));
    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    column->addWidget(content_, 1);

    highlight_ = new DropHighlight(this);
    marker_ = new ActivePaneMarker(this);
    marker_->raise();

    setAcceptDrops(true);
    // Hover events reach the pane while the pointer is anywhere over it: they clear a highlight left
    // behind by a drag that ended outside the window.
    setAttribute(Qt::WA_Hover);
    connect(&platform::AppNotifications::shared(), &platform::AppNotifications::posted, this,
            [this](const QString& name) {
                if (name == QLatin1String(PaneDropDelegate::finishedNotification)) setDropZone(std::nullopt);
            });
    // The tree does not render for a setting: the top row follows the ones it shows (the interface
    // scale, and the reading text choices its menu checks) by itself.
    if (env_.settings)
        connect(env_.settings, &platform::Settings::changed, this, [this](const QString& key) {
            using Prefs = desk::ReadingPreferences;
            for (const char* shown :
                 {desk::uiTextScaleKey, Prefs::bodySizeKey, Prefs::textStyleKey, Prefs::readingFlowKey})
                if (hasPane_ && key == QLatin1String(shown)) {
                    updateTopRow();
                    return;
                }
        });
}

PaneView::~PaneView() = default;

QString PaneView::title(const TabDescriptor& tab) const {
    return desk::TabKindPolicy::title(tab, env_.controller->reader().canon(), env_.controller->stores());
}

void PaneView::setPane(const Pane& pane) {
    // A pane seen for the first time shows its body at once: the fade is for a change of tab.
    const bool activeIndexChanged = hasPane_ && pane.activeTab != pane_.activeTab;
    pane_ = pane;
    hasPane_ = true;
    updateMarker();
    updateTopRow();
    updateBody(activeIndexChanged);
    const std::optional<TabDescriptor> tab = pane_.activeTabDescriptor();
    setAccessibleName(QStringLiteral("Pane: ") + (tab ? title(*tab) : QStringLiteral("empty")));
}

void PaneView::updateMarker() {
    const std::optional<QUuid> activeID = env_.controller->activePaneID();
    active_ = activeID && *activeID == pane_.id;
    static_cast<ActivePaneMarker*>(marker_)->setActive(active_);
}

void PaneView::updateTopRow() {
    const double f = env_.settings ? desk::factor(desk::currentUITextScale(*env_.settings)) : 1.0;
    const int h = int(std::lround(8 * f));
    const int v = int(std::lround(5 * f));
    topLayout_->setContentsMargins(h, v, h, v);

    // Chips are kept by tab id: only tabs that came or went add or remove one, and the order is
    // restored by moving the kept chips.
    QHash<QUuid, TabChip*> kept;
    for (TabChip* chip : std::as_const(chips_)) kept.insert(chip->tabID(), chip);
    QList<TabChip*> ordered;
    for (const TabDescriptor& tab : pane_.tabs) {
        TabChip* chip = kept.take(tab.id);
        if (!chip) chip = makeChip(tab.id);
        ordered.append(chip);
    }
    for (TabChip* gone : std::as_const(kept)) {
        gone->hide();
        gone->deleteLater();
    }
    const bool chipsChanged = ordered != chips_;
    if (chipsChanged) {
        for (qsizetype i = 0; i < ordered.size(); ++i) {
            chipRow_->removeWidget(ordered[i]);
            chipRow_->insertWidget(int(i), ordered[i]);
        }
        chips_ = ordered;
    }
    if (hoveredTab_ && !indexOfTab(pane_, *hoveredTab_)) hoveredTab_.reset();
    updateChipLooks();
    stripArea_->updateGeometry();
    toolbar_->setPane(pane_);
    revealActiveChip(chipsChanged);
}

void PaneView::revealActiveChip(bool chipsChanged) {
    const std::optional<TabDescriptor> tab = pane_.activeTabDescriptor();
    const std::optional<QUuid> id = tab ? std::optional(tab->id) : std::nullopt;
    if (!chipsChanged && id == revealedTab_) return;
    revealedTab_ = id;
    if (!id) return;
    // The strip and the row around it take their new widths when their layouts run: after this pass.
    QTimer::singleShot(0, this, [this, target = *id] {
        if (revealedTab_ != target) return;
        chipRow_->activate();
        topLayout_->activate();
        // The strip takes its width for the new chips now: fitted after the scroll, a tab just added
        // at the end was pushed back out of view.
        static_cast<StripScrollArea*>(stripArea_)->fitStrip();
        for (TabChip* chip : std::as_const(chips_))
            if (chip->tabID() == target) stripArea_->ensureWidgetVisible(chip, 0, 0);
    });
}

TabChip* PaneView::makeChip(const QUuid& tabID) {
    auto* chip = new TabChip(tabID, strip_);
    QPointer<desk::LayoutController> controller(env_.controller);
    connect(chip, &TabChip::hoverChanged, this, [this, tabID](bool inside) { onTabHover(inside, tabID); });
    // The chip is rebuilt or removed by the change it asks for: ask after its handler has returned.
    connect(chip, &QAbstractButton::clicked, this, [this, controller, tabID] {
        const std::optional<std::int64_t> index = indexOfTab(pane_, tabID);
        if (!index) return;
        chosenTab_ = tabID;
        if (body_ && body_->tabID() == tabID) takeKeyboardIfChosen();
        const QUuid paneID = pane_.id;
        QTimer::singleShot(0, controller, [controller, paneID, index] {
            if (controller) controller->selectTab(*index, paneID);
        });
    });
    connect(chip, &TabChip::closeClicked, this, [controller, tabID] {
        QTimer::singleShot(0, controller, [controller, tabID] {
            if (controller) controller->closeTab(tabID);
        });
    });
    connect(chip, &TabChip::dragStarted, this, [this, chip, tabID] {
        if (indexOfTab(pane_, tabID)) DragSource::exec(chip, layout_model::DragPayload::tabText(tabID));
    });
    chip->show();
    return chip;
}

void PaneView::updateChipLooks() {
    const double f = env_.settings ? desk::factor(desk::currentUITextScale(*env_.settings)) : 1.0;
    for (qsizetype i = 0; i < chips_.size() && i < pane_.tabs.size(); ++i) {
        const TabDescriptor& tab = pane_.tabs[i];
        TabChip::Look look;
        look.title = title(tab);
        look.symbol = desk::TabKindPolicy::icon(tab.kind);
        look.active = i == pane_.activeTab;
        look.hovered = hoveredTab_ == tab.id;
        look.scale = f;
        if (!(look == chips_[i]->look())) chips_[i]->setLook(look);
    }
}

void PaneView::onTabHover(bool inside, const QUuid& tabID) {
    if (inside)
        hoveredTab_ = tabID;
    else if (hoveredTab_ == tabID)
        hoveredTab_.reset();
    else
        return;
    updateChipLooks();
}

QMimeData* PaneView::tabDragItem(const TabDescriptor& tab) {
    return DragSource::textItem(layout_model::DragPayload::tabText(tab.id));
}

void PaneView::setDropZone(std::optional<DropZone> zone) {
    if (zone == dropZone_) return;
    dropZone_ = zone;
    if (dropZone_) {
        highlight_->showZone(desk::PaneDrop::zoneRect(*dropZone_, size()));
        marker_->raise();
    } else {
        highlight_->fadeOut();
    }
}

PaneDropDelegate PaneView::dropDelegate() {
    QPointer<PaneView> self(this);
    return PaneDropDelegate(
        env_.controller, pane_.id, [self] { return self ? self->paneSize_ : QSizeF(); },
        [self] { return self ? self->dropZone_ : std::nullopt; },
        [self](std::optional<DropZone> zone) {
            if (self) self->setDropZone(zone);
        });
}

// The text of a drag is there at once: only a drag that means something is taken.
void PaneView::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasText() ||
        layout_model::DragPayload::decode(data->text()).type == layout_model::DragPayload::Type::none) {
        event->ignore();
        return;
    }
    dropDelegate().dropEntered(event->position());
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void PaneView::dragMoveEvent(QDragMoveEvent* event) {
    dropDelegate().dropUpdated(event->position());
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void PaneView::dragLeaveEvent(QDragLeaveEvent* event) {
    dropDelegate().dropExited();
    event->accept();
}

void PaneView::dropEvent(QDropEvent* event) {
    if (dropDelegate().performDrop(event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

bool PaneView::event(QEvent* event) {
    if ((event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverMove) && dropZone_)
        setDropZone(std::nullopt);
    return QWidget::event(event);
}

void PaneView::updateBody(bool activeIndexChanged) {
    const std::optional<TabDescriptor> tab = pane_.activeTabDescriptor();
    if (body_ && tab && body_->tabID() == tab->id) {
        body_->refresh(pane_, *tab);
        takeKeyboardIfChosen();
        return;
    }
    if (body_) {
        body_->hide();
        body_->deleteLater();
        body_ = nullptr;
    }
    if (!tab) return;
    const TabBodyMaker maker = env_.bodies.value(tab->kind);
    TabBody* body = maker ? maker(env_, pane_, *tab, content_) : nullptr;
    if (!body) body = new PlaceholderTabBody(*tab, content_);
    body_ = body;
    content_->layout()->addWidget(body);
    body->show();
    if (activeIndexChanged) fadeIn(body);
    takeKeyboardIfChosen();
}

void PaneView::takeKeyboardIfChosen() {
    // A chosen tab that left the pane before it was shown is forgotten.
    if (chosenTab_ && !indexOfTab(pane_, *chosenTab_)) chosenTab_.reset();
    if (!chosenTab_ || !body_ || body_->tabID() != *chosenTab_) return;
    chosenTab_.reset();
    body_->takeKeyboard();
}

void PaneView::fadeIn(QWidget* widget) {
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(fadeMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // The effect renders the body off-screen; drop it once the fade is over.
    connect(animation, &QPropertyAnimation::finished, widget,
            [widget] { QTimer::singleShot(0, widget, [widget] { widget->setGraphicsEffect(nullptr); }); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PaneView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    paneSize_ = QSizeF(size());
    if (dropZone_) highlight_->showZone(desk::PaneDrop::zoneRect(*dropZone_, size()));
    marker_->setGeometry(0, 0, width(), markerHeight);
    marker_->raise();
}

}  // namespace app
