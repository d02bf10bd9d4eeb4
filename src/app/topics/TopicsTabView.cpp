/*
 * Builds a topics tab from a filterable list on the left and a stack on the right that holds
 * either a placeholder or the selected topic's detail view. A click, select() and a changed tab
 * position all set selectedID_, store it through keepSelection() and then redraw. renderList()
 * fills the model from all_ and the filter text, and renderDetail() looks the selection up in that
 * model, so the list is rendered first. The constructor must have built the widgets and read all_
 * before either of them runs. Filtering changes only the rows, never selectedID_.
 */
#include "app/topics/TopicsTabView.h"

#include "DodozadAre/Fonts.h"
#include "app/popovers/UIFont.h"
#include "app/tabs/PaneEnvironment.h"
#include "app/topics/TopicDetailView.h"
#include "corpus/ApparatusStore.h"
#include "desk/LayoutController.h"
#include "desk/StoreRegistry.h"
#include "desk/TabStateEdit.h"
#include "desk/TopicsTabState.h"
#include "desk/UITextScale.h"
#include "platform/AppearanceFollower.h"
#include "platform/Settings.h"

#include "platform/SymbolIcon.h"

#include <QAbstractListModel>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <exception>

namespace app {

// The rows of the topic list: name on the left, the thread's size on the right.
class TopicListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // The delegate reads the size through its own role, because the display role carries only the
    // name.
    static constexpr int sizeRole = Qt::UserRole + 1;
    static constexpr int idRole = Qt::UserRole + 2;

    // A full reset instead of row changes: the view forgets its current row without a signal, so
    // renderList() has to put the highlight back afterwards.
    void setTopics(QList<corpus::TopicSummary> topics) {
        beginResetModel();
        topics_ = std::move(topics);
        endResetModel();
    }
    const QList<corpus::TopicSummary>& topics() const { return topics_; }
    // Scans from the top and gives -1 for an id that is not among the rows, as when the filter
    // hides the topic.
    int rowOf(const QString& id) const {
        for (int i = 0; i < topics_.size(); ++i)
            if (topics_.at(i).id == id) return i;
        return -1;
    }
    // A valid parent has no children, which keeps the list flat.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(topics_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= topics_.size()) return {};
        const corpus::TopicSummary& topic = topics_.at(index.row());
        switch (role) {
            case Qt::DisplayRole:
                return topic.name;
            case sizeRole:
                return QString::number(topic.size);
            case idRole:
                return topic.id;
            default:
                return {};
        }
    }

private:
    QList<corpus::TopicSummary> topics_;
};

namespace {

// Draws the size in tabular digits at the trailing edge, the name elided before it.
class TopicRowDelegate : public QStyledItemDelegate {
public:
    // The font is sized once from the text scale the tab was built with; painting only reuses it.
    TopicRowDelegate(double factor, QObject* parent) : QStyledItemDelegate(parent) {
        // Qt 6.4 cannot ask a face for tabular figures, so the sizes take the fixed-pitch face.
        sizeFont_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        sizeFont_.setPointSizeF(DodozadAre::Fonts::qtPointSize(10.5 * factor));
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString size = index.data(TopicListModel::sizeRole).toString();
        const QFontMetrics sizeMetrics(sizeFont_);
        const int sizeWidth = sizeMetrics.horizontalAdvance(size);
        const QRect inner = opt.rect.adjusted(8, 0, -8, 0);
        opt.text = opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, inner.width() - sizeWidth - 8);
        QStyledItemDelegate::paint(painter, opt, index);
        // The number goes on after the base class has painted, or the row's background would cover
        // it. Saving and restoring the painter keeps this font and pen out of the next row.
        painter->save();
        painter->setFont(sizeFont_);
        const bool selected = opt.state & QStyle::State_Selected;
        painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
        painter->drawText(inner, Qt::AlignRight | Qt::AlignVCenter, size);
        painter->restore();
    }

private:
    QFont sizeFont_;
};

}  // namespace

// Takes the starting selection from the tab's state through kept_. position_ starts as the tab's
// present position, so a first refresh() with the same position selects nothing. The settings are
// held by pointer and must outlive the view.
TopicsTabView::TopicsTabView(const PaneEnvironment& env, const layout_model::Pane& pane,
                             const layout_model::TabDescriptor& tab, QWidget* parent)
    : TabBody(tab.id, parent),
      controller_(env.controller),
      settings_(&env.settingsOrStandard()),
      paneID_(pane.id),
      position_(tab.position),
      tab_(tab),
      kept_(desk::TopicsTabState::shownTopic(tab)) {
    setObjectName(QStringLiteral("topicsTab"));
    const double factor = desk::factor(desk::currentUITextScale(*settings_));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    split_ = new QSplitter(Qt::Horizontal, this);
    split_->setObjectName(QStringLiteral("topicsSplit"));
    split_->setChildrenCollapsible(false);
    outer->addWidget(split_);

    // Sets filter_, list_ and model_, which the connections and render calls below rely on.
    QWidget* left = buildTopicList(factor);

    right_ = new QStackedWidget(split_);
    right_->addWidget(buildPlaceholder(factor));

    split_->addWidget(left);
    split_->addWidget(right_);
    // Extra width goes to the detail side when the splitter grows; the list keeps its own, within
    // the 180 to 300 pixels set in buildTopicList().
    split_->setStretchFactor(0, 0);
    split_->setStretchFactor(1, 1);
    split_->setSizes({220, 780});

    // renderDetail() runs here too, but returns early while the selected topic is unchanged, so
    // typing does not rebuild the detail view.
    connect(filter_, &QLineEdit::textChanged, this, [this] {
        renderList();
        renderDetail();
    });
    // Connected only after the list has its model, because setModel() gives the view a new
    // selection model and a connection to the former one would hear nothing.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                // Losing the current row is not a deselection: the topic stays selected while its
                // row is gone.
                if (!index.isValid()) return;
                const QString id = index.data(TopicListModel::idRole).toString();
                if (selectedID_ == id) return;
                selectedID_ = id;
                keepSelection();
                renderDetail();
            });

    // Not re-read per keystroke: grouping the topic rows anew would cost several frames.
    all_ = allTopics(*controller_);
    // Comes before the two render calls, so that the first drawing already highlights and shows
    // the topic kept by the tab.
    selectOnAppear();
    renderList();
    renderDetail();
}

TopicsTabView::~TopicsTabView() = default;

// The filter over the list of topics.
QWidget* TopicsTabView::buildTopicList(double factor) {
    auto* left = new QWidget(split_);
    left->setMinimumWidth(180);
    left->setMaximumWidth(300);
    auto* leftStack = new QVBoxLayout(left);
    leftStack->setContentsMargins(0, 0, 0, 0);
    leftStack->setSpacing(0);
    filter_ = new QLineEdit(left);
    filter_->setObjectName(QStringLiteral("topicsFilter"));
    filter_->setPlaceholderText(QStringLiteral("Filter topics"));
    filter_->setClearButtonEnabled(true);
    auto* filterBox = new QVBoxLayout;
    filterBox->setContentsMargins(8, 8, 8, 8);
    filterBox->addWidget(filter_);
    leftStack->addLayout(filterBox);
    model_ = new TopicListModel(this);
    list_ = new QListView(left);
    list_->setObjectName(QStringLiteral("topicsList"));
    list_->setModel(model_);
    // The view does not take ownership of a delegate, so the list is also made its parent.
    list_->setItemDelegate(new TopicRowDelegate(factor, list_));
    // Lets the view measure one row and use that height for thousands of them; the delegate must
    // therefore keep all rows equally high.
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    leftStack->addWidget(list_, 1);
    return left;
}

// Shown while no topic is selected: how many there are, and what selecting one does.
QWidget* TopicsTabView::buildPlaceholder(double factor) {
    placeholder_ = new QWidget(right_);
    placeholder_->setObjectName(QStringLiteral("topicsPlaceholder"));
    auto* placeholderStack = new QVBoxLayout(placeholder_);
    placeholderStack->setSpacing(6);
    placeholderStack->addStretch(1);
    summary_ = new QLabel(placeholder_);
    summary_->setObjectName(QStringLiteral("topicsSummary"));
    summary_->setFont(uiFont(12 * factor));
    summary_->setAlignment(Qt::AlignCenter);
    auto* hint =
        new QLabel(QStringLiteral("Select a topic to walk its thread through Scripture"), placeholder_);
    hint->setObjectName(QStringLiteral("topicsHint"));
    hint->setFont(uiFont(10.5 * factor));
    hint->setAlignment(Qt::AlignCenter);
    auto* symbol = new QLabel(placeholder_);
    symbol->setObjectName(QStringLiteral("topicsSymbol"));
    // Can run again after a palette change: it reads the PlaceholderText colour and overwrites
    // only WindowText, so its source colour stays intact. The symbol is a pixmap with the colour
    // drawn in, which is why it has to be made anew each time.
    const auto tintPlaceholder = [this, hint, symbol, factor] {
        QPalette tertiary = hint->palette();
        tertiary.setColor(QPalette::WindowText, tertiary.color(QPalette::PlaceholderText));
        hint->setPalette(tertiary);
        symbol->setPixmap(platform::SymbolIcon::pixmap(
            QStringLiteral("tag"), 28 * factor, tertiary.color(QPalette::PlaceholderText),
            platform::SymbolIcon::Weight::regular, devicePixelRatioF()));
    };
    platform::AppearanceFollower::applyAndFollow(placeholder_, tintPlaceholder);
    symbol->setAlignment(Qt::AlignCenter);
    placeholderStack->addWidget(symbol);
    placeholderStack->addWidget(summary_);
    placeholderStack->addWidget(hint);
    placeholderStack->addStretch(1);
    return placeholder_;
}

// Takes over the pane and tab on each call, but follows the position only when it differs from the
// last one seen. If the position is "a" and the user then clicks "b", another refresh with "a"
// leaves "b" selected.
void TopicsTabView::refresh(const layout_model::Pane& pane, const layout_model::TabDescriptor& tab) {
    paneID_ = pane.id;
    tab_ = tab;
    if (tab.position != position_) {
        position_ = tab.position;
        adoptTabPosition(position_);
    }
}

QList<corpus::TopicSummary> TopicsTabView::allTopics(const desk::LayoutController& controller) {
    // The registry's index: read once per launch from the read-only apparatus database, empty
    // without a store or when the query fails.
    return controller.stores().topicIndex();
}

QList<corpus::TopicSummary> TopicsTabView::filteredTopics(const QList<corpus::TopicSummary>& topics,
                                                          const QString& query) {
    // An empty filter hands back the whole list, sharing its data instead of copying topic by
    // topic.
    if (query.isEmpty()) return topics;
    // Unicode case folding rather than the locale's lower-casing: the locale's mapping goes through
    // ICU per call, which costs several frames per keystroke over thousands of names.
    QList<corpus::TopicSummary> shown;
    // The query may sit anywhere in the name: "ove" finds "Love".
    for (const corpus::TopicSummary& topic : topics)
        if (topic.name.contains(query, Qt::CaseInsensitive)) shown.append(topic);
    return shown;
}

// Joins the count with the works found in the store. With 4 topics and both sources it gives "4
// topical threads — Torrey's and Nave's"; sources with other names are passed over, and without a
// store or after a failed query the count stands alone.
QString TopicsTabView::placeholderSummary(const desk::LayoutController& controller, qsizetype count) {
    QStringList works;
    if (const corpus::ApparatusStore* store = controller.stores().apparatus()) {
        try {
            for (const QString& source : store->topicSources()) {
                if (source == QStringLiteral("nave")) works.append(QStringLiteral("Nave's"));
                if (source == QStringLiteral("torrey")) works.append(QStringLiteral("Torrey's"));
            }
        } catch (const std::exception&) {
        }
    }
    // Descending order, which puts Torrey's before Nave's, as in the outline sections.
    std::sort(works.begin(), works.end(), [](const QString& a, const QString& b) { return a > b; });
    const QString threads = QStringLiteral("%1 topical threads").arg(count);
    return works.isEmpty() ? threads : threads + QStringLiteral(" — ") + works.join(QStringLiteral(" and "));
}

QString TopicsTabView::query() const { return filter_->text(); }
// Goes through the field, so a text that differs sets off textChanged and with it the same redraw
// as typing.
void TopicsTabView::setQuery(const QString& query) { filter_->setText(query); }

// Unlike a click, this also renders the list, since the highlight has to move to the new row. An
// id that no topic has is kept as the selection while the placeholder shows.
void TopicsTabView::select(const QString& topicID) {
    selectedID_ = topicID;
    keepSelection();
    renderList();
    renderDetail();
}

QList<corpus::TopicSummary> TopicsTabView::shownTopics() const { return model_->topics(); }

// Copies the kept topic without writing it back: kept_ and selectedID_ are then equal, and
// keepSelection() returns early for equal values.
void TopicsTabView::selectOnAppear() {
    if (!selectedID_ && kept_) selectedID_ = *kept_;
}

// Writes only a selection that differs from the kept one. kept_ is updated before the edit, so a
// call that comes back here during the edit ends at the first line. The result goes into tab_, so
// the next edit starts from the current state.
void TopicsTabView::keepSelection() {
    if (!controller_ || !selectedID_ || kept_ == selectedID_) return;
    kept_ = selectedID_;
    const QString topic = *selectedID_;
    tab_.state = desk::TabStateEdit::edit<desk::TopicsTabState>(controller_, tab_,
                                                                [&](auto& state) { state.topic = topic; });
}

// A missing or empty position leaves the present selection alone.
void TopicsTabView::adoptTabPosition(const std::optional<QString>& position) {
    if (!position || position->isEmpty()) return;
    select(*position);
}

void TopicsTabView::renderList() {
    model_->setTopics(filteredTopics(all_, filter_->text()));
    const int row = selectedID_ ? model_->rowOf(*selectedID_) : -1;
    // Restoring the highlight is not a user's choice, so the selection model stays silent while it
    // happens.
    QSignalBlocker quiet(list_->selectionModel());
    if (row >= 0) {
        const QModelIndex index = model_->index(row);
        list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        list_->scrollTo(index);
    } else {
        // Clears only the highlight. selectedID_ remains, so the row is highlighted again once the
        // filter lets it through.
        list_->selectionModel()->clear();
    }
}

// Looks for the selected topic among the shown rows and then in all_, which keeps a topic on
// screen while the filter hides it. With no selection, or an id found in neither list, the
// placeholder comes up.
void TopicsTabView::renderDetail() {
    std::optional<corpus::TopicSummary> topic;
    if (selectedID_) {
        for (const corpus::TopicSummary& t : model_->topics())
            if (t.id == *selectedID_) topic = t;
        if (!topic)
            for (const corpus::TopicSummary& t : all_)
                if (t.id == *selectedID_) topic = t;
    }
    if (!topic) {
        // Filled the first time the placeholder is needed and then kept, which spares a store
        // query at each later showing.
        if (summary_->text().isEmpty()) summary_->setText(placeholderSummary(*controller_, all_.size()));
        right_->setCurrentWidget(placeholder_);
        if (detail_) detail_->deleteLater();
        return;
    }
    // The same topic keeps its existing view, along with whatever state that view has.
    if (detail_ && detail_->topic() == *topic) return;
    // Deletion waits for the event loop, as this may run inside a signal handler. The stack drops
    // the old page when it is destroyed, and detail_ is a QPointer, so it never dangles.
    if (detail_) detail_->deleteLater();
    detail_ = new TopicDetailView(*controller_, *settings_, paneID_, *topic, right_);
    right_->addWidget(detail_);
    right_->setCurrentWidget(detail_);
}

}  // namespace app
