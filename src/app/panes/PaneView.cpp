#include "app/panes/PaneView.h"

#include "app/panes/PaneEnvironment.h"
#include "app/panes/TabBody.h"
#include "corpus/StrictInteger.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "platform/Settings.h"

#include <QFileInfo>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>
#include <QToolButton>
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
    chipRow_ = new QHBoxLayout(topRow_);
    chipRow_->setSpacing(2);
    chipRow_->addStretch(1);
    column->addWidget(topRow_);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    column->addWidget(line);

    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("paneContent"));
    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    column->addWidget(content_, 1);

    marker_ = new ActivePaneMarker(this);
    marker_->raise();
}

PaneView::~PaneView() = default;

double PaneView::textScaleFactor(const QString& raw) {
    if (raw == QLatin1String("medium")) return 1.12;
    if (raw == QLatin1String("large")) return 1.25;
    if (raw == QLatin1String("extraLarge")) return 1.4;
    return 1.0;
}

QString PaneView::tabIcon(TabKind kind) {
    switch (kind) {
        case TabKind::scripture:
            return QStringLiteral("book");
        case TabKind::note:
            return QStringLiteral("note.text");
        case TabKind::search:
            return QStringLiteral("magnifyingglass");
        case TabKind::dictionary:
            return QStringLiteral("character.book.closed");
        case TabKind::workbench:
            return QStringLiteral("scroll");
        case TabKind::people:
            return QStringLiteral("person.2");
        case TabKind::notes:
            return QStringLiteral("folder");
        case TabKind::commentary:
            return QStringLiteral("text.book.closed");
        case TabKind::library:
            return QStringLiteral("books.vertical");
        case TabKind::map:
            return QStringLiteral("map");
        case TabKind::topics:
            return QStringLiteral("tag");
        case TabKind::canvas:
            return QStringLiteral("questionmark.square.dashed");
    }
    return {};
}

QString PaneView::tabTitle(const desk::LayoutController& controller, const TabDescriptor& tab) {
    desk::StoreRegistry& stores = controller.stores();
    switch (tab.kind) {
        case TabKind::scripture: {
            const auto v = tab.position ? corpus::StrictInteger::parse(*tab.position) : std::nullopt;
            if (!v) return QStringLiteral("Scripture");
            const std::int64_t book = *v / 1'000'000;
            const std::int64_t chapter = (*v / 1'000) % 1'000;
            QString name = QStringLiteral("Scripture");
            for (const corpus::Book& b : controller.reader().store().books())
                if (b.num == book) {
                    name = b.name;
                    break;
                }
            return name + u' ' + QString::number(chapter);
        }
        case TabKind::note:
            return QFileInfo(tab.resourceID).completeBaseName();
        case TabKind::search:
            return QStringLiteral("Research");
        case TabKind::dictionary: {
            if (corpus::DictionaryStore* store = stores.dictionary()) {
                const QString id = tab.state.value(QStringLiteral("dict"), QStringLiteral("easton"));
                for (const corpus::DictionarySource& source : store->sources())
                    if (source.id == id) return source.shortName + QStringLiteral(" Dictionary");
            }
            return QStringLiteral("Dictionary");
        }
        case TabKind::workbench:
            return QStringLiteral("Word Workbench");
        case TabKind::people:
            return QStringLiteral("People & Places");
        case TabKind::notes:
            return QStringLiteral("Notes");
        case TabKind::commentary: {
            if (tab.state.value(QStringLiteral("compare")) == QLatin1String("1"))
                return QStringLiteral("Compare");
            corpus::CommentaryStore* store = stores.commentary();
            const auto source = tab.state.constFind(QStringLiteral("source"));
            if (store && source != tab.state.cend()) {
                for (const corpus::CommentarySource& s : store->sources())
                    if (s.id == *source) return s.shortName + QStringLiteral(" Commentary");
            }
            return QStringLiteral("Commentary");
        }
        case TabKind::library: {
            const auto work = tab.state.constFind(QStringLiteral("work"));
            if (corpus::LibraryStore* store = stores.library(); store && work != tab.state.cend()) {
                for (const corpus::LibraryWork& w : store->works())
                    if (w.id == *work) return w.title;
            }
            return QStringLiteral("Library");
        }
        case TabKind::map:
            return QStringLiteral("Atlas");
        case TabKind::topics:
            return QStringLiteral("Topics");
        case TabKind::canvas:
            return {};
    }
    return {};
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
    setAccessibleName(QStringLiteral("Pane: ") +
                      (tab ? tabTitle(*env_.controller, *tab) : QStringLiteral("empty")));
}

void PaneView::updateMarker() {
    const std::optional<QUuid> activeID = env_.controller->activePaneID();
    active_ = activeID && *activeID == pane_.id;
    static_cast<ActivePaneMarker*>(marker_)->setActive(active_);
}

void PaneView::updateTopRow() {
    const double f = textScaleFactor(env_.settings ? env_.settings->stringValue(QStringLiteral("uiTextScale"))
                                                   : QString());
    const int h = int(std::lround(8 * f));
    const int v = int(std::lround(5 * f));
    chipRow_->setContentsMargins(h, v, h, v);

    // A stand-in strip of one chip per tab, rebuilt only when a title, the order or the choice changed.
    QStringList key;
    for (const TabDescriptor& tab : pane_.tabs)
        key << tab.id.toString() + u'|' + tabTitle(*env_.controller, tab);
    key << QString::number(pane_.activeTab);
    if (key == chipKey_) return;
    chipKey_ = key;
    for (QToolButton* chip : chips_) {
        chip->hide();
        chip->deleteLater();
    }
    chips_.clear();
    for (qsizetype i = 0; i < pane_.tabs.size(); ++i) {
        const TabDescriptor& tab = pane_.tabs[i];
        auto* chip = new QToolButton(topRow_);
        chip->setObjectName(QStringLiteral("tabChip"));
        chip->setAutoRaise(true);
        chip->setCheckable(true);
        chip->setChecked(i == pane_.activeTab);
        const QString title = tabTitle(*env_.controller, tab);
        chip->setText(title);
        chip->setAccessibleName(title + QStringLiteral(" tab"));
        QPointer<desk::LayoutController> controller(env_.controller);
        const QUuid paneID = pane_.id;
        connect(chip, &QToolButton::clicked, this, [controller, paneID, i] {
            // The chip is rebuilt by the change it asks for: ask after its handler has returned.
            QTimer::singleShot(0, controller, [controller, paneID, i] {
                if (controller) controller->selectTab(i, paneID);
            });
        });
        chipRow_->insertWidget(int(i), chip);
        chips_.append(chip);
    }
}

void PaneView::updateBody(bool activeIndexChanged) {
    const std::optional<TabDescriptor> tab = pane_.activeTabDescriptor();
    if (body_ && tab && body_->tabID() == tab->id) {
        body_->refresh(pane_, *tab);
        return;
    }
    if (body_) {
        body_->hide();
        body_->deleteLater();
        body_ = nullptr;
    }
    if (!tab) return;
    const TabBodyMaker maker = env_.bodies.value(tab->kind);
    TabBody* body = maker ? maker(env_, pane_, *tab) : nullptr;
    if (!body) body = new PlaceholderTabBody(*tab);
    body_ = body;
    content_->layout()->addWidget(body);
    body->show();
    if (activeIndexChanged) fadeIn(body);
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
    marker_->setGeometry(0, 0, width(), markerHeight);
    marker_->raise();
}

}  // namespace app
