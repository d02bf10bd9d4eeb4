/*
 * Shows the atlas in a map tab with its header, menus, place search and journey step bar. Lasting
 * choices live in the tab's state: a control calls edit(), the controller's copy is read back by
 * adoptTab(), and evaluate() redraws from it. The step, the focus, the search hits and the
 * measuring mode are held by the view itself. evaluate() is the one place where state reaches the
 * widgets; it compares the journey, trace, points, follow flag and verse with those seen last
 * time, settles the focus, and then updates the map, buttons, menus and step bar. It runs often,
 * so its costly parts are guarded by remembered values.
 */
#include "app/atlas/MapTabView.h"

#include "DodozadAre/Fonts.h"
#include "app/popovers/FlowLayout.h"
#include "app/popovers/UIFont.h"
#include "app/tabs/PaneEnvironment.h"
#include "app/tabs/TabParts.h"
#include "corpus/ApparatusStore.h"
#include "corpus/VerseID.h"
#include "corpus/VerseRef.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreFallback.h"
#include "desk/StoreRegistry.h"
#include "desk/TabStateEdit.h"
#include "desk/UITextScale.h"
#include "platform/AppearanceFollower.h"
#include "platform/Settings.h"
#include "platform/SymbolIcon.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>
#include <exception>

namespace app {

using MapState = desk::MapTabState;

namespace {

// The mark is part of the action's text, not a checkable state, so the menu title lists below
// include it.
const QString kCheck = QStringLiteral("✓ ");

// Counts what a reader sees as characters: "e" followed by a combining accent is two code units
// but counts as 1. An empty text gives 0, since the finder has no boundary to move to.
qsizetype perceivedLength(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

QColor accent(const QWidget* w) { return w->palette().color(QPalette::Highlight); }
QColor secondary(const QWidget* w) { return w->palette().color(QPalette::PlaceholderText); }

// A label in the secondary text colour.
void mute(QLabel* label) {
    // The colour is copied into the label, so this has to be called again after a change of
    // appearance.
    QPalette muted = label->palette();
    muted.setColor(QPalette::WindowText, muted.color(QPalette::PlaceholderText));
    label->setPalette(muted);
}

QToolButton* plainButton(const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

// The journey step bar: back, the title over its subtitle, forward, on a translucent capsule.
class MapStepBar : public QWidget {
public:
    MapStepBar(double scale, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("mapStepBar"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 7, 14, 7);
        row->setSpacing(10);
        back = plainButton(QStringLiteral("mapStepBack"), this);
        back->setAccessibleName(QStringLiteral("Previous stop"));
        forward = plainButton(QStringLiteral("mapStepForward"), this);
        forward->setAccessibleName(QStringLiteral("Next stop"));
        auto* column = new QVBoxLayout;
        column->setSpacing(1);
        title = new QLabel(this);
        title->setObjectName(QStringLiteral("mapStepTitle"));
        // The reading face at a fixed size: the interface text scale does not apply here.
        title->setFont(DodozadAre::Fonts::reading(false, 13, QFont::Medium));
        title->setAlignment(Qt::AlignCenter);
        subtitle = new QLabel(this);
        subtitle->setObjectName(QStringLiteral("mapStepSubtitle"));
        subtitle->setFont(uiFont(9 * scale));
        subtitle->setAlignment(Qt::AlignCenter);
        applyColors();
        column->addWidget(title);
        column->addWidget(subtitle);
        auto* middle = new QWidget(this);
        // Keeps the arrows from shifting at each step when short stop names follow one another.
        middle->setMinimumWidth(150);
        middle->setLayout(column);
        row->addWidget(back, 0, Qt::AlignVCenter);
        row->addWidget(middle, 0, Qt::AlignVCenter);
        row->addWidget(forward, 0, Qt::AlignVCenter);
    }
    void setScale(double scale) {
        subtitle->setFont(uiFont(9 * scale));
        // Only the size changes here; evaluate() puts the bar back in its place through
        // placeStepBar().
        adjustSize();
    }
    // The symbols and the muted subtitle, in the appearance in force.
    void applyColors() {
        const QColor ink = palette().color(QPalette::WindowText);
        back->setIcon(platform::SymbolIcon::icon(QStringLiteral("chevron.left"), 13, ink));
        forward->setIcon(platform::SymbolIcon::icon(QStringLiteral("chevron.right"), 13, ink));
        mute(subtitle);
    }
    QToolButton* back;
    QToolButton* forward;
    QLabel* title;
    QLabel* subtitle;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::Window);
        fill.setAlphaF(0.82);
        // The half-pixel inset puts the one-pixel outline on whole pixels; a radius of half the
        // height makes the ends round.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
};

MapTabView::MapTabView(const PaneEnvironment& env, const layout_model::Pane& pane,
                       const layout_model::TabDescriptor& tab, QWidget* parent)
    : TabBody(tab.id, parent),
      controller_(env.controller),
      settings_(&env.settingsOrStandard()),
      paneID_(pane.id),
      tab_(tab) {
    setObjectName(QStringLiteral("mapTab"));
    scale_ = desk::factor(desk::currentUITextScale(*settings_));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildHeader());
    outer->addWidget(horizontalDivider(this));
    outer->addWidget(buildMapArea(), 1);
    buildSearchResults();
    connectControls();

    // A filter sees only the widget it is set on, so it goes on the tab and on each widget below
    // it. This must come after the build steps, as widgets made later are not reached; the map
    // host needs it for its resize and show events too.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    applyColors();
    platform::AppearanceFollower::follow(this, [this] {
        applyColors();
        // The tinted toolbar symbols are drawn again at the next evaluation.
        shownTerrain_.reset();
        shownMeasuring_.reset();
        evaluate();
    });

    // These three are set from the present values so that the first evaluate() sees no change in
    // them and does not drop a step restored below.
    lastVerseID_ = controller_->visibleVerseID();
    lastFollow_ = state().follow;
    lastJourneyKey_ = state().journey;
    // A view made for a tab that already shows a trace frames it, as if the trace had just come.
    if (const auto& traced = controller_->threads().tracedJourney())
        if (lastJourneyKey_ != MapState::traceValue) lastTracedName_ = traced->name;
    // The stop the journey was stepped to while the tab had another view (it was behind another tab).
    if (const auto stop = MapState::journeyStep(state(), controller_->threads().tracedJourney())) {
        const auto points = MapState::journeyPoints(state(), sources());
        if (points && *stop < points->size()) {
            // showLeg() also records the points, and the trace's name is noted next. Without both,
            // the first evaluate() would take the trace or its points for new and reset the step.
            showLeg(*stop, *points);
            if (const auto& traced = controller_->threads().tracedJourney()) lastTracedName_ = traced->name;
        }
    }
    // The first showing follows the reader.
    shown_ = true;
    // Does nothing when the tab does not follow the reader, so a restored leg keeps the focus in
    // that case.
    followReader();
    evaluate();
}

MapTabView::~MapTabView() = default;

// The title and the place search over the toolbar.
QWidget* MapTabView::buildHeader() {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("mapHeader"));
    auto* headerStack = new QVBoxLayout(header);
    headerStack->setContentsMargins(8, 8, 8, 8);
    headerStack->setSpacing(6);
    auto* row1 = new QHBoxLayout;
    row1->setSpacing(8);
    title_ = new QLabel(QStringLiteral("The Biblical World"), header);
    title_->setObjectName(QStringLiteral("mapTitle"));
    title_->setFont(uiFont(12 * scale_, QFont::Medium));
    row1->addWidget(title_);
    row1->addSpacing(8);
    row1->addStretch(1);
    search_ = new QLineEdit(header);
    search_->setObjectName(QStringLiteral("mapSearch"));
    search_->setPlaceholderText(QStringLiteral("Find a place"));
    search_->setMinimumWidth(90);
    search_->setMaximumWidth(190);
    search_->setClearButtonEnabled(true);
    row1->addWidget(search_);
    hitsButton_ = new QToolButton(header);
    hitsButton_->setObjectName(QStringLiteral("mapHits"));
    hitsButton_->setAutoRaise(true);
    hitsButton_->setPopupMode(QToolButton::InstantPopup);
    hitsButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    hitsButton_->setFont(uiFont(10.5 * scale_));
    // Made once and left empty; evaluate() fills it whenever the hits change.
    hitsButton_->setMenu(new QMenu(hitsButton_));
    hitsButton_->hide();
    row1->addWidget(hitsButton_);
    headerStack->addLayout(row1);
    headerStack->addWidget(buildToolbar(header));
    return header;
}

// The toolbar's groups wrap onto a second row in a narrow pane rather than running off its edge:
// the place filter, the two menus, the map tools.
QWidget* MapTabView::buildToolbar(QWidget* header) {
    auto* toolbar = new QWidget(header);
    toolbar->setObjectName(QStringLiteral("mapToolbar"));
    auto* row2 = new FlowLayout(10, toolbar);
    row2->setContentsMargins(0, 0, 0, 0);
    auto* segment = new QWidget(toolbar);
    segment->setObjectName(QStringLiteral("mapPlaceFilter"));
    segment->setAccessibleName(QStringLiteral("Place filter"));
    segment->setToolTip(QStringLiteral("Show every mapped place, or only the chapter being read"));
    auto* segmentRow = new QHBoxLayout(segment);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    allPlaces_ = new QToolButton(segment);
    allPlaces_->setObjectName(QStringLiteral("mapAllPlaces"));
    allPlaces_->setText(QStringLiteral("All Places"));
    chapterOnly_ = new QToolButton(segment);
    chapterOnly_->setObjectName(QStringLiteral("mapChapterOnly"));
    chapterOnly_->setText(QStringLiteral("Chapter Only"));
    auto* group = new QButtonGroup(segment);
    // The group keeps one of the two checked on a click; the lasting choice is in the tab's state,
    // from which evaluate() sets both again.
    group->setExclusive(true);
    for (QToolButton* b : {allPlaces_, chapterOnly_}) {
        b->setCheckable(true);
        b->setFont(uiFont(11 * scale_));
        group->addButton(b);
        segmentRow->addWidget(b);
    }
    row2->addWidget(segment);
    journeysButton_ = new MapMenuButton(QStringLiteral("point.topleft.down.to.point.bottomright.curvepath"),
                                        10, scale_, toolbar);
    journeysButton_->setObjectName(QStringLiteral("mapJourneys"));
    journeysButton_->setAccessibleName(QStringLiteral("Journeys"));
    journeysButton_->setToolTip(QStringLiteral("Overlay a biblical journey on the map"));
    eraButton_ = new MapMenuButton(QStringLiteral("crown"), 9, scale_, toolbar);
    eraButton_->setObjectName(QStringLiteral("mapEra"));
    eraButton_->setAccessibleName(QStringLiteral("Era"));
    eraButton_->setToolTip(QStringLiteral(
        "Political-era boundaries (traditional, approximate); Auto follows the chapter's dating"));
    for (MapMenuButton* b : {journeysButton_, eraButton_}) {
        b->setMenu(new QMenu(b));
        row2->addWidget(b);
    }
    auto* tools = new QWidget(toolbar);
    auto* toolsRow = new QHBoxLayout(tools);
    toolsRow->setContentsMargins(0, 0, 0, 0);
    toolsRow->setSpacing(6);
    terrain_ = plainButton(QStringLiteral("mapTerrain"), tools);
    terrain_->setAccessibleName(QStringLiteral("Terrain"));
    measure_ = plainButton(QStringLiteral("mapMeasure"), tools);
    measure_->setAccessibleName(QStringLiteral("Measure distance"));
    toolsRow->addWidget(terrain_);
    toolsRow->addWidget(measure_);
    row2->addWidget(tools);
    return toolbar;
}

// The map with its step bar, or the notice that the atlas database is missing.
QStackedWidget* MapTabView::buildMapArea() {
    area_ = new QStackedWidget(this);
    auto* missing = new QWidget(area_);
    missing->setObjectName(QStringLiteral("mapMissing"));
    auto* missingStack = new QVBoxLayout(missing);
    missingStack->addStretch(1);
    missingSymbol_ = new QLabel(missing);
    auto* symbol = missingSymbol_;
    symbol->setAlignment(Qt::AlignCenter);
    auto* missingText = new QLabel(QStringLiteral("Atlas corpus missing"), missing);
    missingText_ = missingText;
    missingText->setObjectName(QStringLiteral("mapMissingTitle"));
    missingText->setFont(uiFont(15 * scale_, QFont::DemiBold));
    missingText->setAlignment(Qt::AlignCenter);
    missingStack->addWidget(symbol);
    missingStack->addWidget(missingText);
    missingStack->addStretch(1);
    area_->addWidget(missing);
    // Without a store the notice stays in front, and the atlas, its host and the step bar are not
    // made. That is why other methods test those pointers. The choice is made once, while the tab
    // is being built.
    if (store()) {
        mapHost_ = new QWidget(area_);
        auto* hostLayout = new QVBoxLayout(mapHost_);
        hostLayout->setContentsMargins(0, 0, 0, 0);
        atlas_ = new AtlasMap(fields(), mapHost_);
        hostLayout->addWidget(atlas_);
        // Put over the map and not in its layout, so it takes no room from it; placeStepBar()
        // gives it its geometry.
        stepBar_ = new MapStepBar(scale_, mapHost_);
        stepBar_->hide();
        connect(stepBar_->back, &QToolButton::clicked, this, [this] { stepBack(); });
        connect(stepBar_->forward, &QToolButton::clicked, this, [this] { stepForward(); });
        area_->addWidget(mapHost_);
        area_->setCurrentWidget(mapHost_);
    }

    return area_;
}

// The places the search found, shown under the field while it has hits.
void MapTabView::buildSearchResults() {
    // A child of the tab outside any layout, so that it can lie over the map; placeResults() sets
    // its position and size.
    results_ = new QListWidget(this);
    results_->setObjectName(QStringLiteral("mapSearchResults"));
    results_->setAccessibleName(QStringLiteral("Places found"));
    results_->setFont(uiFont(11 * scale_));
    results_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    results_->setFrameShape(QFrame::StyledPanel);
    results_->hide();
    const auto focusRow = [this](QListWidgetItem* item) {
        // Row numbers match positions in the hits because fillResults() adds the items in that
        // order. The range test covers an item that is no longer in the list.
        const qsizetype row = results_->row(item);
        if (row >= 0 && row < hits_.size()) focusSearchResult(hits_.at(row));
    };
    connect(results_, &QListWidget::itemActivated, this, focusRow);
    connect(results_, &QListWidget::itemClicked, this, focusRow);
}

void MapTabView::connectControls() {
    // Enter takes the first hit.
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        if (!hits_.isEmpty()) focusSearchResult(hits_.first());
    });
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { searchPlaces(text); });
    connect(allPlaces_, &QToolButton::clicked, this, [this] { setPlaceFilter(QStringLiteral("all")); });
    connect(chapterOnly_, &QToolButton::clicked, this, [this] { setPlaceFilter(QStringLiteral("chapter")); });
    connect(terrain_, &QToolButton::clicked, this, [this] { toggleTerrain(); });
    connect(measure_, &QToolButton::clicked, this, [this] { toggleMeasuring(); });
    // Another view can change this tab or move it to another pane, so the descriptor is read again
    // at every change of the layout.
    connect(controller_, &desk::LayoutController::layoutChanged, this, [this] { adoptTab(); });
    connect(controller_, &desk::LayoutController::visibleVerseIDChanged, this, [this] { evaluate(); });
    // A trace sets the journey before it writes the tab's keys: look once both have landed.
    connect(&controller_->threads(), &desk::DeskThreads::tracedJourneyChanged, this,
            [this] { QTimer::singleShot(0, this, [this] { evaluate(); }); });
    connect(&controller_->reader(), &desk::ReaderModel::chapterNumChanged, this, [this] { evaluate(); });

    // A change of View ▸ Interface Text Size reaches the open map at once.
    connect(settings_, &platform::Settings::changed, this, [this](const QString& key) {
        if (key == QLatin1String(desk::uiTextScaleKey)) applyScale();
    });
}

void MapTabView::refresh(const layout_model::Pane& pane, const layout_model::TabDescriptor& tab) {
    paneID_ = pane.id;
    tab_ = tab;
    evaluate();
}

QWidget* MapTabView::stepBar() const { return stepBar_; }

corpus::GeoStore* MapTabView::store() const { return controller_->stores().geo(); }

// Looks in every pane, since the tab may have been moved, and takes the pane's id along with the
// state. If the tab is no longer in the layout, the last copy is kept and nothing is evaluated.
void MapTabView::adoptTab() {
    for (const layout_model::Pane& pane : controller_->layout().panes())
        for (const layout_model::TabDescriptor& tab : pane.tabs)
            if (tab.id == tabID()) {
                paneID_ = pane.id;
                tab_ = tab;
                evaluate();
                return;
            }
}

desk::MapTabState MapTabView::state() const { return desk::MapTabState::decode(tab_.state); }

// A snapshot for the functions that resolve journeys, eras and notes. It is put together anew at
// each call, because the reader's chapter and the trace can change between calls.
desk::MapTabState::Sources MapTabView::sources() const {
    const desk::ReaderModel& reader = controller_->reader();
    return {store(), controller_->stores().apparatus(), &reader.canon(),
            controller_->threads().tracedJourney(),
            MapState::visibleChapter(controller_->visibleVerseID(), {reader.bookNum(), reader.chapterNum()})};
}

// Every lasting change goes through here. It ends in evaluate(), so a caller that also sets the
// focus or the step has to mind which side of the edit it does so.
void MapTabView::edit(const std::function<void(desk::MapTabState&)>& change) {
    desk::TabStateEdit::edit<desk::MapTabState>(controller_, tab_, change);
    // The controller's copy is the truth; read it back at once so the next operation sees it.
    adoptTab();
}

// The stop's name once a step is taken; before that the trace's own name, or the title of the
// stored journey. The range is tested because the points are resolved anew here and may be fewer
// than when the step was set.
QString MapTabView::stepBarTitle() const {
    const auto points = MapState::journeyPoints(state(), sources());
    if (step_ && points && *step_ >= 0 && *step_ < points->size()) return points->at(*step_).name;
    if (state().journey == MapState::traceValue) {
        if (const auto& traced = controller_->threads().tracedJourney()) return traced->name;
        return QStringLiteral("Traced journey");
    }
    return MapState::journeyTitle(state(), store());
}

QString MapTabView::stepBarSubtitle() const {
    const auto points = MapState::journeyPoints(state(), sources());
    // The step counts from 0 and the text from 1: step 0 of five points reads "stop 1 of 5".
    if (step_ && points && *step_ >= 0 && *step_ < points->size())
        return QStringLiteral("stop %1 of %2").arg(*step_ + 1).arg(points->size());
    return QStringLiteral("step through the journey");
}

QList<QString> MapTabView::journeyMenuTitles() const {
    QList<QString> titles;
    // A separator is given as an empty string, so positions in the list match those in the menu.
    for (QAction* action : journeysButton_->menu()->actions())
        titles.append(action->isSeparator() ? QString() : action->text());
    return titles;
}

QList<QString> MapTabView::eraMenuTitles() const {
    QList<QString> titles;
    for (QAction* action : eraButton_->menu()->actions())
        titles.append(action->isSeparator() ? QString() : action->text());
    return titles;
}

// --- Operations ---

void MapTabView::followReader() {
    if (!state().follow) return;
    const auto [book, chapter] = sources().visibleChapter;
    // The id has the form "43.3" for book 43, chapter 3. prepareNextChapter() builds the same
    // form, and that is how a focus made ahead is recognised here.
    QString id = QString::number(book) + u'.' + QString::number(chapter);
    // Another verse of the chapter already shown: the same places, so nothing to read again.
    if (focus_ && focus_->id == id) return;
    if (nextFocus_ && nextFocus_->id == id) {
        focus_ = std::move(nextFocus_);
        // Moving the value out leaves the optional engaged, so it has to be emptied by hand.
        nextFocus_.reset();
    } else {
        QList<corpus::GeoPlace> places;
        if (const corpus::GeoStore* geo = store())
            places = desk::orNothing("map tab query", [&] { return geo->placesInChapter(book, chapter); });
        // A chapter without places, or a failed query, must not ask for framing: the map then
        // loses its highlight but stays where it is.
        const bool frame = !places.isEmpty();
        focus_ = desk::MapFocus{std::move(id), std::move(places), frame};
    }
    // Run once the event loop is free, so the new chapter is not held up by work for the next one.
    // The timer is tied to this object and does not fire after its destruction.
    QTimer::singleShot(0, this, [this, book, chapter] { prepareNextChapter(book, chapter); });
}

void MapTabView::prepareNextChapter(std::int64_t book, std::int64_t chapter) {
    const QString current = QString::number(book) + u'.' + QString::number(chapter);
    // The reader has moved on meanwhile, the map shows something else, or it is not on screen (it is
    // drawn afresh when shown).
    if (!atlas_ || !atlas_->isVisible() || !focus_ || focus_->id != current || !state().follow) return;
    QString id = QString::number(book) + u'.' + QString::number(chapter + 1);
    if (nextFocus_ && nextFocus_->id == id) return;
    QList<corpus::GeoPlace> places;
    if (const corpus::GeoStore* geo = store())
        places = desk::orNothing("map tab query", [&] { return geo->placesInChapter(book, chapter + 1); });
    const bool frame = !places.isEmpty();
    // Kept even when it has no places, so the same query is not made again; AtlasMap::prepare()
    // returns at once for such a focus.
    nextFocus_ = desk::MapFocus{std::move(id), std::move(places), frame};
    atlas_->prepare(*nextFocus_);
}

// The focus is set after both edits. Each edit evaluates the tab, and while following is still on,
// a changed verse could put the chapter in place of the journey. The last evaluate() sends the new
// focus to the map.
void MapTabView::selectJourney(const corpus::GeoJourney& journey) {
    edit([&](desk::MapTabState& state) { state.journey = journey.id; });
    edit([](desk::MapTabState& state) { state.follow = false; });
    focus_ = desk::MapFocus{QStringLiteral("journey.") + journey.id,
                            MapState::placesForPoints(journey.points), true};
    evaluate();
}

void MapTabView::clearJourney() {
    edit([](desk::MapTabState& state) { state.journey.reset(); });
    // Turning the flag from off to on is what evaluate() looks for: it then calls followReader(),
    // and the chapter's places take the place of the journey's.
    edit([](desk::MapTabState& state) { state.follow = true; });
}

void MapTabView::reselectTracedJourney(const Points& points) {
    edit([](desk::MapTabState& state) { state.journey = MapState::traceValue; });
    edit([](desk::MapTabState& state) { state.follow = false; });
    // The id differs from the one evaluate() gives a newly arrived trace, so the map frames the
    // route again although that trace may have been its last focus.
    focus_ =
        desk::MapFocus{QStringLiteral("journey.trace.reselect"), MapState::placesForPoints(points), true};
    evaluate();
}

// Frames the way to stop i: for i = 3 the points 2 and 3, for i = 0 the first point alone. The
// caller makes sure that i lies within the points.
void MapTabView::showLeg(std::int64_t i, const Points& points) {
    step_ = i;
    const Points leg = i == 0 ? Points{points.at(0)} : Points{points.at(i - 1), points.at(i)};
    focus_ = desk::MapFocus{
        QStringLiteral("leg.") + state().journey.value_or(QString()) + u'.' + QString::number(i),
        MapState::placesForPoints(leg), true};
    // evaluate() drops a step whose points differ from the remembered ones, so they are recorded
    // together with the step.
    lastPoints_ = points;
}

void MapTabView::stepToLeg(std::int64_t index, const Points& points) {
    // Nothing to step through: no index could be valid.
    if (points.isEmpty()) return;
    // With five points an index of 7 becomes 4 and one of -1 becomes 0, so the callers can simply
    // add or subtract one.
    const std::int64_t i = std::max<std::int64_t>(std::min<std::int64_t>(index, points.size() - 1), 0);
    // Comes before the edit, whose evaluation then already sends the new leg and active stop to
    // the map.
    showLeg(i, points);
    // Kept with the tab, so the step is still there when the reader comes back to the map.
    edit([&](desk::MapTabState& state) {
        state.step = MapState::stepValue(state, controller_->threads().tracedJourney(), i);
    });
    // The map stays in front; the reader (and the scripture of another pane) follows.
    controller_->navigator().followVerseID(points.at(i).verseID);
    evaluate();
}

void MapTabView::stepBack() {
    const auto points = MapState::journeyPoints(state(), sources());
    // Without a step this asks for -1, which stepToLeg() raises to the first stop.
    stepToLeg(step_.value_or(0) - 1, points.value_or(Points{}));
}

void MapTabView::stepForward() {
    const auto points = MapState::journeyPoints(state(), sources());
    // Without a step this gives 0, so the first press shows the first stop and not the second.
    stepToLeg(step_.value_or(-1) + 1, points.value_or(Points{}));
}

void MapTabView::setEraOption(const QString& value) {
    edit([&](desk::MapTabState& state) { state.era = value; });
}

void MapTabView::selectEra(const corpus::GeoEra& era) {
    edit([&](desk::MapTabState& state) { state.era = era.id; });
}

void MapTabView::setPlaceFilter(const QString& value) {
    // Any value other than "chapter" means all places.
    edit([&](desk::MapTabState& state) { state.showsOnlyHighlighted = value == QStringLiteral("chapter"); });
}

QString MapTabView::placeFilterValue() const {
    return state().showsOnlyHighlighted ? QStringLiteral("chapter") : QStringLiteral("all");
}

void MapTabView::toggleTerrain() {
    edit([](desk::MapTabState& state) { state.terrain = !state.terrain; });
}

void MapTabView::toggleMeasuring() {
    // Kept in this view and not in the tab's state, so a new view of the tab starts with measuring
    // off. No edit takes place, hence the direct call below.
    measuring_ = !measuring_;
    evaluate();
}

void MapTabView::searchPlaces(const QString& query) {
    query_ = query;
    // Cleared first, so a query that is too short, a missing store or a failed search all end with
    // no hits.
    hits_.clear();
    if (perceivedLength(query) >= 2)
        if (const corpus::GeoStore* geo = store())
            hits_ = desk::orNothing("map tab query", [&] { return geo->searchPlaces(query, 12); });
    // Needed when the call does not come from the field itself. Setting the text brings this
    // method back through textChanged; the comparison ends that second call without another.
    if (search_->text() != query) search_->setText(query);
    evaluate();
}

void MapTabView::focusSearchResult(const corpus::GeoPlace& place) {
    const double seconds = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    // The time is part of the id, so choosing the same place again makes a new focus and the map
    // returns to it; with the place's id alone the map would ignore the repeat.
    focus_ = desk::MapFocus{
        QStringLiteral("place.") + QString::number(place.id) + u'.' + MapState::decimalText(seconds),
        {place},
        true};
    searchPlaces(QString());
    // Centred by the focus; then chosen as a click would choose it: labelled, with its popover.
    if (atlas_) atlas_->presentPlace(place.id);
}

// Meets a request to show one place, at most once for each request text, and sets the focus as a
// search hit does. The place is returned so that evaluate() can open its popover once the map has
// been updated.
std::optional<corpus::GeoPlace> MapTabView::askedPlace() {
    const QString request = state().showPlace;
    if (request.isEmpty() || request == lastShowPlace_) return std::nullopt;
    // Noted before the lookup, so a request whose place is not found is not tried again at every
    // evaluation.
    lastShowPlace_ = request;
    // A request is met once: left in the tab's state, it would take the focus again from every later
    // view of the tab (shown again after another tab, or after a relaunch) instead of the chapter.
    QTimer::singleShot(0, this, [this, request] {
        // Deferred because this runs inside evaluate(), and an edit would start another evaluation
        // within it. The comparison keeps a newer request that has arrived in the meantime.
        if (state().showPlace == request) edit([](desk::MapTabState& state) { state.showPlace.clear(); });
    });
    bool ok = false;
    // The part before the first dot is the place's id, so "12.345" asks for place 12. A part that
    // is not a number finds nothing.
    const std::int64_t id = request.section(u'.', 0, 0).toLongLong(&ok);
    const corpus::GeoStore* geo = store();
    if (!ok || !geo) return std::nullopt;
    const QList<corpus::GeoPlace> places = desk::orNothing("map tab query", [&] { return geo->places(); });
    for (const corpus::GeoPlace& place : places)
        if (place.id == id) {
            focus_ = desk::MapFocus{QStringLiteral("place.") + request, {place}, true};
            return place;
        }
    return std::nullopt;
}

void MapTabView::saveViewport(double lon, double lat, double zoom) {
    // The edit evaluates the tab, but AtlasMap reads the saved viewport only when it is made, so a
    // viewport saved here is not pushed back onto the map that reported it.
    edit([&](desk::MapTabState& state) { state.viewport = MapState::viewportText(lon, lat, zoom); });
}

void MapTabView::activatePane() {
    // The pane must be made active first, since the reader is then brought in line with the active
    // tab.
    controller_->setActivePaneID(paneID_);
    controller_->navigator().syncReaderToActiveTab();
}

// A press anywhere in the tab, the map and the header included, activates its pane; the press goes
// on to its widget.
bool MapTabView::eventFilter(QObject* watched, QEvent* event) {
    // Down moves from the search field into the list of hits; Escape in the list goes back.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == search_ && key == Qt::Key_Down && results_->isVisible() && results_->count() > 0) {
            results_->setFocus(Qt::OtherFocusReason);
            results_->setCurrentRow(0);
            return true;
        }
        if (watched == results_ && key == Qt::Key_Escape) {
            search_->setFocus(Qt::OtherFocusReason);
            return true;
        }
        // Up from the first row, or with no row chosen (-1), returns to the field; further down
        // the list handles the key itself.
        if (watched == results_ && key == Qt::Key_Up && results_->currentRow() <= 0) {
            search_->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    if (mapHost_ && watched == mapHost_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeStepBar();
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        const quint64 stamp = static_cast<QMouseEvent*>(event)->timestamp();
        // A press that a widget ignores goes on to its parent, and each of them is filtered: one
        // click on a label can come through here several times with one timestamp. The pane is
        // activated for the first only. A stamp of 0 tells nothing apart, so it always activates.
        if (activatedAt_ != stamp || stamp == 0) {
            activatedAt_ = stamp;
            activatePane();
        }
    }
    return TabBody::eventFilter(watched, event);
}

void MapTabView::resizeEvent(QResizeEvent* event) {
    TabBody::resizeEvent(event);
    placeStepBar();
    placeResults();
}

// --- Evaluation ---

AtlasMap::Fields MapTabView::fields() {
    // Used while the map is being built. evaluate() calls the other form, with the points and era
    // it has already resolved.
    return fields(MapState::journeyPoints(state(), sources()), MapState::resolvedEraID(state(), sources()));
}

AtlasMap::Fields MapTabView::fields(const std::optional<Points>& points,
                                    const std::optional<QString>& eraID) {
    AtlasMap::Fields f;
    f.store = store();
    f.controller = controller_;
    f.savedViewport = state().viewport;
    f.showsOnlyHighlighted = state().showsOnlyHighlighted;
    f.measuring = measuring_;
    f.eraID = eraID;
    f.terrainOn = state().terrain;
    // The map knows a stop by its ord, which need not equal its position in the list, so the step
    // is translated here.
    if (step_ && points && *step_ >= 0 && *step_ < points->size()) f.activeStepOrd = points->at(*step_).ord;
    const auto key = state().journey;
    if (key == MapState::traceValue)
        if (const auto& traced = controller_->threads().tracedJourney())
            f.tracedJourney = AtlasMap::TracedJourney{traced->name, traced->points};
    f.emptyNote = MapState::emptyNote(state(), sources());
    f.journeyID = key;
    f.focus = focus_;
    QPointer<MapTabView> self(this);
    // The map keeps this callback, so it holds the tab through a QPointer and saves nothing once
    // the tab is gone.
    f.onViewportChange = [self](double lon, double lat, double zoom) {
        if (self) self->saveViewport(lon, lat, zoom);
    };
    f.labelScale = scale_;
    return f;
}

void MapTabView::applyColors() {
    mute(title_);
    hitsButton_->setStyleSheet(
        QStringLiteral("QToolButton{color:%1;} QToolButton::menu-indicator{image:none;}")
            .arg(accent(this).name()));
    // Drawn here because a pixmap has its colour and size fixed in it; applyScale() calls this
    // method for the same reason.
    missingSymbol_->setPixmap(
        platform::SymbolIcon::pixmap(QStringLiteral("map"), 28 * scale_, secondary(this)));
    if (stepBar_) stepBar_->applyColors();
}

void MapTabView::applyScale() {
    const double scale = desk::factor(desk::currentUITextScale(*settings_));
    if (scale == scale_) return;
    scale_ = scale;
    title_->setFont(uiFont(12 * scale_, QFont::Medium));
    hitsButton_->setFont(uiFont(10.5 * scale_));
    results_->setFont(uiFont(11 * scale_));
    for (QToolButton* b : {allPlaces_, chapterOnly_}) b->setFont(uiFont(11 * scale_));
    journeysButton_->setScale(scale_);
    eraButton_->setScale(scale_);
    if (missingText_) missingText_->setFont(uiFont(15 * scale_, QFont::DemiBold));
    if (stepBar_) stepBar_->setScale(scale_);
    applyColors();
    // The tinted symbols are drawn again at their new size.
    shownTerrain_.reset();
    shownMeasuring_.reset();
    evaluate();
    placeResults();
}

// Brings everything shown in line with the state. The order matters: the step is checked before
// the fields are built from it, and the focus is settled before the map is updated, the last to
// set it winning: a new trace, then the reader's chapter if followed, then a place asked for.
void MapTabView::evaluate() {
    // The change triggers, each against the value seen last time.
    const auto key = state().journey;
    // A step belongs to one journey; carried over, it would point at some unrelated stop of the
    // next.
    if (key != lastJourneyKey_) {
        step_.reset();
        lastJourneyKey_ = key;
    }
    const auto& traced = controller_->threads().tracedJourney();
    const std::optional<QString> tracedName = traced ? std::optional<QString>(traced->name) : std::nullopt;
    // Compares the name only. A trace replaced by another of the same name passes here and is
    // caught below by its points.
    if (tracedName != lastTracedName_) {
        lastTracedName_ = tracedName;
        // A trace that arrives while another journey is chosen is only noted; the map and the step
        // stay as they are.
        if (traced && key == MapState::traceValue) {
            step_.reset();
            focus_ = desk::MapFocus{QStringLiteral("journey.trace.") + traced->name,
                                    MapState::placesForPoints(traced->points), true};
        }
    }
    const auto points = MapState::journeyPoints(state(), sources());
    // The points changed under the step (a same-name replacement): the step no longer means anything.
    if (step_ && points != lastPoints_) step_.reset();
    lastPoints_ = points;
    // Also drops the step when no points could be resolved, so what follows can rely on it being
    // in range.
    if (step_ && (!points || *step_ >= points->size())) step_.reset();

    const bool follow = state().follow;
    const auto verse = controller_->visibleVerseID();
    // Two reasons to look at the reader again: following has just been turned on, or the verse has
    // moved. The second also comes up with following off, where followReader() returns at once.
    if (follow && !lastFollow_)
        followReader();
    else if (verse != lastVerseID_)
        followReader();
    lastFollow_ = follow;
    lastVerseID_ = verse;
    // A place another view asked to see (the people tab's "Show on Atlas"): shown as a search hit
    // is, centred and chosen.
    const std::optional<corpus::GeoPlace> asked = askedPlace();

    const std::optional<QString> eraID = MapState::resolvedEraID(state(), sources());
    if (atlas_) atlas_->apply(fields(points, eraID));
    // After apply(), so the map has taken the new focus and the popover's point is projected from
    // the viewport that results.
    if (asked && atlas_) atlas_->presentPlace(asked->id);

    allPlaces_->setChecked(!state().showsOnlyHighlighted);
    chapterOnly_->setChecked(state().showsOnlyHighlighted);
    const bool terrainOn = state().terrain;
    // The icons are drawn anew only when their tint changes.
    if (shownTerrain_ != terrainOn) {
        shownTerrain_ = terrainOn;
        terrain_->setIcon(platform::SymbolIcon::icon(QStringLiteral("mountain.2"), 13 * scale_,
                                                     terrainOn ? accent(this) : secondary(this)));
        terrain_->setToolTip(terrainOn ? QStringLiteral("Terrain shading on — click to flatten")
                                       : QStringLiteral("Show terrain shading"));
    }
    if (shownMeasuring_ != measuring_) {
        shownMeasuring_ = measuring_;
        measure_->setIcon(platform::SymbolIcon::icon(QStringLiteral("ruler"), 13 * scale_,
                                                     measuring_ ? accent(this) : secondary(this)));
        measure_->setToolTip(
            measuring_
                ? QStringLiteral("Measuring: click two places for distance and walking time — click to stop")
                : QStringLiteral("Measure distance between two places"));
    }

    // Filled again only for new hits. Each action holds its own copy of the place, so it does not
    // depend on the list of hits staying the same.
    if (menuHits_ != hits_) {
        menuHits_ = hits_;
        QMenu* hitsMenu = hitsButton_->menu();
        hitsMenu->clear();
        for (const corpus::GeoPlace& place : hits_)
            hitsMenu->addAction(MapState::hitTitle(place), this, [this, place] { focusSearchResult(place); });
    }
    hitsButton_->setText(QStringLiteral("%1 found").arg(hits_.size()));
    hitsButton_->setVisible(!hits_.isEmpty());
    fillResults();

    rebuildMenus(eraID);

    if (stepBar_) {
        // One point has no way to step along, so the bar needs two or more.
        const bool show = points && points->size() >= 2;
        stepBar_->setVisible(show);
        if (show) {
            stepBar_->title->setText(stepBarTitle());
            stepBar_->subtitle->setText(stepBarSubtitle());
            // With five points, back is enabled from step 1 on and forward up to step 3. Before
            // any step back is off and forward is on, since forward leads to the first stop.
            stepBar_->back->setEnabled(step_.value_or(0) > 0);
            stepBar_->forward->setEnabled(!(step_ && *step_ == points->size() - 1));
            // The title may have changed the width the bar asks for, so it is centred again.
            placeStepBar();
        }
    }
}

// The menus hold what the tab state, the stored journeys and eras and the traced journey say; they
// are filled again only when one of those changed, so a move of the reader leaves them alone.
void MapTabView::rebuildMenus(const std::optional<QString>& eraID) {
    const auto key = state().journey;
    const QList<corpus::GeoJourney> journeys = MapState::journeys(store());
    JourneyMenuContent journeyContent{key, journeys, controller_->threads().tracedJourney()};
    // The content compared includes the chosen key, since the check mark is part of the actions'
    // texts.
    if (journeyMenu_ != journeyContent) {
        QMenu* jm = journeysButton_->menu();
        jm->clear();
        jm->addAction((key ? QString() : kCheck) + QStringLiteral("None"), this, [this] { clearJourney(); });
        jm->addSeparator();
        for (const corpus::GeoJourney& journey : journeys)
            jm->addAction((key == journey.id ? kCheck : QString()) + journey.name, this,
                          [this, journey] { selectJourney(journey); });
        if (const auto& traced = journeyContent.traced) {
            jm->addSeparator();
            // The points are copied into the action, so it still holds the route after the content
            // is moved away below.
            jm->addAction((key == MapState::traceValue ? kCheck : QString()) + traced->name, this,
                          [this, points = traced->points] { reselectTracedJourney(points); });
        }
        journeyMenu_ = std::move(journeyContent);
    }
    journeysButton_->setLabel(MapState::journeyTitle(state(), store()), key.has_value());
    journeysButton_->setVisible(!journeys.isEmpty());

    const QList<corpus::GeoEra> eras = MapState::eras(store());
    const QString raw = state().era;
    EraMenuContent eraContent{raw, eras};
    // Compares the stored choice, not the era it leads to: under Auto a new chapter can change the
    // era without touching the menu.
    if (eraMenu_ != eraContent) {
        QMenu* em = eraButton_->menu();
        em->clear();
        em->addAction(
            (raw == QStringLiteral("auto") ? kCheck : QString()) + QStringLiteral("Auto (follows dating)"),
            this, [this] { setEraOption(QStringLiteral("auto")); });
        em->addAction((raw.isEmpty() ? kCheck : QString()) + QStringLiteral("None"), this,
                      [this] { setEraOption(QString()); });
        em->addSeparator();
        for (const corpus::GeoEra& era : eras)
            em->addAction((raw == era.id ? kCheck : QString()) + era.name, this,
                          [this, era] { selectEra(era); });
        em->addSeparator();
        em->addAction(QStringLiteral("Boundaries are traditional and approximate"))->setEnabled(false);
        eraMenu_ = std::move(eraContent);
    }
    // The title and tint follow the era in force, the check mark the stored choice. Under Auto the
    // mark stays at Auto while the button names the era found, and the button is untinted when
    // there is none.
    eraButton_->setLabel(MapState::eraTitleOf(eraID, eras), eraID.has_value());
    eraButton_->setVisible(!eras.isEmpty());
}

// The bar sits centred at the foot of the map, from the map's geometry as it is now: called at every
// showing and resize of the map host, so a bar laid out while the tab was hidden (a trace arriving
// from a People tab in the same pane) never stays at a stale place.
void MapTabView::placeStepBar() {
    if (!stepBar_ || !mapHost_ || !stepBar_->isVisibleTo(this)) return;
    const QSize size = stepBar_->sizeHint();
    // In a host of 600 by 400 a bar of 260 by 50 lies at x = 170, y = 340. In a narrow host it
    // shrinks to leave 8 points on each side.
    const int width = std::min(size.width(), std::max(0, mapHost_->width() - 16));
    const int y = std::max(0, mapHost_->height() - size.height() - 10);
    stepBar_->setGeometry((mapHost_->width() - width) / 2, y, width, size.height());
    // The bar and the map are children of the same host, so the bar has to be brought to the
    // front.
    stepBar_->raise();
}

void MapTabView::fillResults() {
    // An unchanged list is left alone, so an evaluation for some other reason does not lose the
    // row the reader has reached with the arrow keys.
    if (listedHits_ != hits_) {
        listedHits_ = hits_;
        results_->clear();
        // Same-named places are told apart by their note (the modern site or the kind of place).
        for (const corpus::GeoPlace& place : hits_) {
            auto* item = new QListWidgetItem(place.name + QStringLiteral("  —  ") + MapState::hitNote(place),
                                             results_);
            item->setToolTip(MapState::hitTitle(place));
        }
    }
    results_->setVisible(!hits_.isEmpty());
    // Called even for the same hits, as the list may just have been shown or the field may have
    // moved.
    placeResults();
}

void MapTabView::placeResults() {
    if (!results_ || !results_->isVisibleTo(this)) return;
    const QPoint below = search_->mapTo(this, QPoint(0, search_->height() + 2));
    // The row hint is -1 when there is no row, hence the lower limit of 1.
    const int rowHeight = std::max(results_->sizeHintForRow(0), 1);
    // Eight rows at most, the rest by scrolling: twelve hits of 20 points each with a frame of 1
    // give 8 * 20 + 2 = 162.
    const int height = std::min<int>(results_->count(), 8) * rowHeight + 2 * results_->frameWidth();
    int width = std::max(search_->width(), 260);
    width = std::min(width, std::max(0, this->width() - 8));
    // Keeps the list inside the tab: with a tab of 300, a list of 260 and the field at 150, x
    // becomes 300 - 260 - 4 = 36. The left margin of 4 wins if both cannot be kept.
    const int x = std::max(4, std::min(below.x(), this->width() - width - 4));
    results_->setGeometry(x, below.y(), width, height);
    results_->raise();
}

}  // namespace app
