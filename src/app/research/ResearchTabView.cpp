/*
 * Runs a research tab from its search field to its list of results. A changed text is stored in
 * the tab and starts a timer; the timeout, Return or a restored query runs the search, and the
 * answer replaces the results. render() then rebuilds the chips and the list from the members, so
 * these must be up to date before it is called. Rows are built from what `sections_` returns, and
 * its signals lead back to the controller, which opens the target in a pane chosen by the Control
 * key.
 */
#include "app/research/ResearchTabView.h"

#include "corpus/ResearchQuery.h"

#include "DodozadAre/Fonts.h"
#include "app/popovers/FlowLayout.h"
#include "app/popovers/UIFont.h"
#include "app/research/ResearchRow.h"
#include "app/research/ScopeChip.h"
#include "app/research/SummarySentenceRow.h"
#include "app/tabs/PaneEnvironment.h"
#include "app/tabs/TabParts.h"
#include "corpus/CommentaryStore.h"
#include "corpus/ResearchQuery.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/ReadingPreferences.h"
#include "desk/ResearchRunner.h"
#include "desk/ResearchTabState.h"
#include "desk/StoreRegistry.h"
#include "desk/TabStateEdit.h"
#include "desk/UITextScale.h"
#include "desk/VaultNotesSearch.h"
#include "platform/AppNotifications.h"
#include "platform/AppearanceFollower.h"
#include "platform/Settings.h"
#include "platform/SymbolIcon.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {
namespace {

constexpr const char* manageModulesRequested = "manageModulesRequested";
const QString tailLine = QStringLiteral("Every result is a passage from the library, shown as written.");

// The search bar's rounded field: 5 % of the text colour, and an accent outline while the field has
// keyboard focus.
class SearchBarFrame : public QWidget {
public:
    // Takes the address of the view's field pointer, because the frame is made before the field
    // that becomes its child. The pointer is read at each paint.
    SearchBarFrame(QLineEdit** field, QWidget* parent) : QWidget(parent), field_(field) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset keeps the outline, one pixel wide and centred on the path, inside
        // the widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.05);
        painter.fillPath(path, fill);
        if (*field_ && (*field_)->hasFocus()) {
            QColor stroke = palette().color(QPalette::Highlight);
            stroke.setAlphaF(0.45);
            painter.setPen(QPen(stroke, 1));
            painter.drawPath(path);
        }
    }

private:
    QLineEdit** field_;
};

QLabel* textLabel(const QString& text, double size, QPalette::ColorRole role, QWidget* parent,
                  QFont::Weight weight = QFont::Normal) {
    auto* label = new QLabel(text, parent);
    // A label left to itself guesses whether its text is markup; plain text shows library passages
    // and messages as they are written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(uiFont(size, weight));
    label->setForegroundRole(role);
    return label;
}

QPushButton* plainButton(const QString& text, double size, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(uiFont(size));
    // The colour is fixed in the style sheet when the button is made, so a later palette change
    // shows only on a button made anew, as applyAppearance() does by rendering again.
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; color: %1; }")
            .arg(button->palette().color(QPalette::Highlight).name()));
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return button;
}

}  // namespace

ResearchTabView::ResearchTabView(const PaneEnvironment& env, const layout_model::Pane& pane,
                                 const layout_model::TabDescriptor& tab, QWidget* parent)
    : TabBody(tab.id, parent),
      controller_(env.controller),
      settings_(&env.settingsOrStandard()),
      paneID_(pane.id) {
    setObjectName(QStringLiteral("researchTab"));
    // `sections_` must exist before restoreFromTab() below, whose render() asks it for the
    // sections.
    connectSections();
    const double factor = scaleFactor();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(buildSearchBar(factor));

    scopeBar_ = new QWidget(this);
    scopeBar_->setObjectName(QStringLiteral("researchScopeBar"));
    scopeFlow_ = new FlowLayout(5, scopeBar_);
    scopeFlow_->setContentsMargins(12, 0, 12, 10);
    column->addWidget(scopeBar_);

    column->addWidget(horizontalDivider(this));

    column->addWidget(buildResultList(), 1);

    // Single shot: each change of text restarts the wait, and one search follows the pause.
    debounce_.setSingleShot(true);
    debounce_.setInterval(debounceMilliseconds);
    connect(&debounce_, &QTimer::timeout, this, [this] { runSearch(pendingQuery_); });
    // setQuery() changes the field and then calls queryChanged() itself; the flag keeps this
    // signal from making the same call a second time.
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!settingField_) queryChanged(text);
    });
    connect(field_, &QLineEdit::returnPressed, this, &ResearchTabView::submitQuery);
    connect(clear_, &QToolButton::clicked, this, &ResearchTabView::clearQuery);

    tintClearButton();
    // Comes after the widgets, the timer and the connections are ready, since it may fill the
    // field, start a search and render.
    restoreFromTab(tab);
    platform::AppearanceFollower::follow(this, [this] { applyAppearance(); });
    // The rows are sized from the reading size and the interface scale as they are made.
    connect(settings_, &platform::Settings::changed, this, [this](const QString& key) {
        if (key == QLatin1String(desk::ReadingPreferences::bodySizeKey) ||
            key == QLatin1String(desk::uiTextScaleKey))
            applyAppearance();
    });
}

// The field with its symbol and clear button, in a rounded frame inset from the tab's edges.
QWidget* ResearchTabView::buildSearchBar(double factor) {
    searchBar_ = new SearchBarFrame(&field_, this);
    searchBar_->setObjectName(QStringLiteral("researchSearchBar"));
    auto* bar = new QHBoxLayout(searchBar_);
    bar->setContentsMargins(12, 10, 12, 10);
    bar->setSpacing(8);
    icon_ = new QLabel(searchBar_);
    bar->addWidget(icon_);
    field_ = new QLineEdit(searchBar_);
    field_->setObjectName(QStringLiteral("researchField"));
    field_->setFrame(false);
    field_->setPlaceholderText(QStringLiteral("Ask the desk…"));
    field_->setAccessibleName(QStringLiteral("Research"));
    field_->setFont(uiFont(15 * factor));
    // The frame draws its own focus outline, so the macOS focus ring is turned off.
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // The filter reports the field's focus changes, on which the symbol's colour and the frame's
    // outline depend.
    field_->installEventFilter(this);
    bar->addWidget(field_, 1);
    clear_ = new QToolButton(searchBar_);
    clear_->setObjectName(QStringLiteral("researchClear"));
    clear_->setAccessibleName(QStringLiteral("Clear"));
    clear_->setToolTip(QStringLiteral("Clear"));
    clear_->setAutoRaise(true);
    clear_->setVisible(false);
    bar->addWidget(clear_);
    // The holder gives the frame its outer margins. render() reaches its layout through the
    // frame's parent and changes the bottom margin, so this nesting and the QVBoxLayout must stay.
    auto* barHolder = new QWidget(this);
    auto* barMargins = new QVBoxLayout(barHolder);
    barMargins->setContentsMargins(12, 12, 12, 12);
    barMargins->addWidget(searchBar_);
    return barHolder;
}

QScrollArea* ResearchTabView::buildResultList() {
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("researchResults"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // The list takes the width of the viewport, so its texts wrap there; it scrolls only
    // vertically.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_ = new QWidget(scroll_);
    list_->setObjectName(QStringLiteral("researchList"));
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(16, 8, 16, 8);
    listLayout_->setSpacing(2);
    scroll_->setWidget(list_);
    return scroll_;
}

// The icon is made in one colour and size, so it has to be made again when the palette or the text
// scale changes.
void ResearchTabView::tintClearButton() {
    clear_->setIcon(platform::SymbolIcon::icon(QStringLiteral("xmark.circle.fill"), 13 * scaleFactor(),
                                               palette().color(QPalette::PlaceholderText)));
}

// The rows' links, panels and symbols take their colours as they are made: made again, at the same
// scroll position.
void ResearchTabView::applyAppearance() {
    tintClearButton();
    const int scroll = scroll_->verticalScrollBar()->value();
    render();
    // The scroll bar limits a value to its range, so the rebuilt list is laid out before the old
    // position is set.
    listLayout_->activate();
    scroll_->verticalScrollBar()->setValue(scroll);
}

// Destroying `runner_`, a unique_ptr, needs the complete type desk::ResearchRunner, which is
// included above.
ResearchTabView::~ResearchTabView() = default;

double ResearchTabView::scaleFactor() const { return desk::factor(desk::currentUITextScale(*settings_)); }

double ResearchTabView::rowSize() const { return desk::ReadingPreferences::layoutBodySize(*settings_); }

void ResearchTabView::restoreFromTab(const layout_model::TabDescriptor& tab) {
    // Set first, so that queryChanged() finds the restored text already stored and writes nothing
    // back.
    storedState_ = tab.state;
    const desk::ResearchTabState stored = desk::ResearchTabState::decode(tab.state);
    const QString q = stored.query.value_or(QString());
    if (!q.isEmpty()) {
        setQuery(q);
        runSearch(q);
    }
    // Restored after the search has started: `askedScope_` then still holds the earlier scope, and
    // an answer without hits in the restored scope does not reset it.
    if (stored.scope) setScope(*stored.scope);
    if (q.isEmpty()) field_->setFocus();
    // setScope() renders only when the scope changes, so the first drawing is made here in either
    // case.
    render();
}

// Takes over the pane, the state and the query of the rebuilt tab. A scope in the new state is
// kept in `storedState_` but not applied to the view.
void ResearchTabView::refresh(const layout_model::Pane& pane, const layout_model::TabDescriptor& tab) {
    paneID_ = pane.id;
    storedState_ = tab.state;
    tabQueryChanged(desk::ResearchTabState::decode(tab.state).query);
}

// Calls queryChanged() exactly once, even when the field already shows the text and would send no
// signal.
void ResearchTabView::setQuery(const QString& query) {
    if (field_->text() != query) {
        settingField_ = true;
        field_->setText(query);
        settingField_ = false;
    }
    queryChanged(query);
}

void ResearchTabView::queryChanged(const QString& text) {
    query_ = text;
    clear_->setVisible(!text.isEmpty());
    // Only a new text is written: the tab's own value comes back through refresh(), which runs while
    // the pane tree is being rebuilt and must not change the layout under it.
    if (desk::ResearchTabState stored = desk::ResearchTabState::decode(storedState_);
        controller_ && stored.query.value_or(QString()) != text) {
        // A tab without a stored query counts as holding an empty one, so an empty field writes
        // nothing. The state that store() returns replaces the old one, and the next write builds
        // on it.
        stored.query = text;
        storedState_ = desk::TabStateEdit::store(controller_, tabID(), storedState_, stored);
    }
    debounce_.stop();
    // The timer searches this text when it fires, so the last change before the pause wins.
    pendingQuery_ = text;
    debounce_.start();
}

void ResearchTabView::tabQueryChanged(const std::optional<QString>& q) {
    // The view's own edits come back here through the tab; an equal query ends the round, which
    // would otherwise search again after each stored keystroke.
    if (!q || *q == query_) return;
    setQuery(*q);
    // setQuery() has just started the timer; searching now stops it, so the text is asked once and
    // without the wait.
    runSearch(*q);
}

// A new scope does not search again: the results in hand cover all scopes, and only the chips and
// the list are rebuilt from them.
void ResearchTabView::setScope(Scope scope) {
    if (scope_ == scope) return;
    scope_ = scope;
    writeScope();
    render();
}

void ResearchTabView::writeScope() {
    // Starts from the stored state, so that writing the scope leaves the stored query as it was.
    desk::ResearchTabState stored = desk::ResearchTabState::decode(storedState_);
    if (!controller_ || stored.scope == scope_) return;
    stored.scope = scope_;
    storedState_ = desk::TabStateEdit::store(controller_, tabID(), storedState_, stored);
}

// Drops the summary of the previous question and asks the new one. The results already shown are
// not cleared here; resultsArrived() replaces them.
void ResearchTabView::runSearch(const QString& query) {
    // A search of the text now asked makes a debounced one of an earlier keystroke moot; left
    // running, it would ask again and drop this answer.
    debounce_.stop();
    draft_.reset();
    draftError_.reset();
    // Marks summaries requested before this search as outdated; startSummary() compares the number
    // when a reply comes.
    ++searchGeneration_;
    askedScope_ = scope_;
    const QString trimmed = desk::ResearchQueryText::trimmed(query);
    // Without a controller there are no stores to search, so the question is answered at once with
    // empty results.
    if (!controller_) {
        resultsArrived(trimmed, {});
        return;
    }
    // The runner is made and connected at the first search and then reused; making it again for
    // each search would also need the connection again.
    if (!runner_) {
        runner_ =
            std::make_unique<desk::ResearchRunner>(controller_->stores(), controller_->reader().store());
        const VaultKit::VaultModel* vault = controller_->vault();
        // Without a vault the notes search is given a null index.
        runner_->setNotesSearch([vault](const QString& q) {
            return desk::searchVaultNotes(q, vault ? vault->index() : nullptr);
        });
        connect(runner_.get(), &desk::ResearchRunner::answered, this,
                [this](quint64, const QString& question, const desk::ResearchResults& results) {
                    resultsArrived(question, results);
                });
    }
    runner_->ask(trimmed);
}

// False before the first search, when there is no runner yet.
bool ResearchTabView::searching() const { return runner_ && runner_->busy(); }

void ResearchTabView::resultsArrived(const QString& question, const desk::ResearchResults& results) {
    // The bold words come from the question that was answered, not from the field, whose text may
    // have moved on.
    emphasis_ = desk::ResearchQueryText::emphasis(question);
    results_ = results;
    // The fallback looks at the scope the question was asked under: a scope chosen (or restored)
    // while the answer was on its way is kept until a search made under it finds nothing.
    if (scope_ != Scope::all && scope_ == askedScope_ && hitCount(scope_) == 0) {
        // With 0 hits in the chosen scope and 7 in others, the view falls back to all and shows
        // those 7 instead of an empty list. The change is stored in the tab too.
        scope_ = Scope::all;
        writeScope();
    }
    render();
}

// Return searches the current text without waiting for the timer.
void ResearchTabView::submitQuery() {
    debounce_.stop();
    runSearch(query_);
}

void ResearchTabView::clearQuery() {
    if (runner_) runner_->ask(QString());  // an answer still on its way is not shown after Clear
    // Emptied before setScope(), which may render at once and would draw the old results again.
    results_ = {};
    setScope(Scope::all);
    field_->setFocus();
    setQuery(QString());
    // Needed in its own right: setScope() does not render when the scope was already all, and
    // setQuery() never does.
    render();
}

// A click on the chosen chip goes back to all.
void ResearchTabView::toggleScope(Scope scope) { setScope(scope_ == scope ? Scope::all : scope); }

std::optional<desk::ResearchQueryText::Jump> ResearchTabView::referenceJump() const {
    return desk::ResearchQueryText::referenceJump(query_,
                                                  [this](std::int64_t book) { return bookName(book); });
}

QString ResearchTabView::bookName(std::int64_t book) const { return cite().bookName(book); }

QString ResearchTabView::commentatorName(const QString& source) const {
    return cite().commentatorName(source);
}

// Gathers the stores that names and citations are read from. Without a controller the fields keep
// their defaults.
desk::ResearchCite ResearchTabView::cite() const {
    desk::ResearchCite cite;
    if (!controller_) return cite;
    cite.canon = controller_->reader().store().canon();
    cite.commentary = controller_->stores().commentary();
    cite.dictionary = controller_->stores().dictionary();
    cite.library = controller_->stores().library();
    return cite;
}

// Joins the modifiers of the last filtered click with those held now: a queued action can run
// after the key is let go. They are used up here, so one Control-click does not affect the next
// opening. The controller must not be null; the callers see to that.
QUuid ResearchTabView::targetPane() {
    const bool ctrl = (clickModifiers_ | QGuiApplication::keyboardModifiers()).testFlag(Qt::ControlModifier);
    clickModifiers_ = {};
    return controller_->opener().companionPane(paneID_, ctrl);
}

// Reads and clears the click's modifiers as targetPane() does, but without Control it asks for the
// people pane instead of the companion pane.
QUuid ResearchTabView::peoplePane() {
    const bool ctrl = (clickModifiers_ | QGuiApplication::keyboardModifiers()).testFlag(Qt::ControlModifier);
    clickModifiers_ = {};
    // The desk's people tab, or one beside this tab: a pane split off for it would be narrow.
    return ctrl ? controller_->opener().companionPane(paneID_, true)
                : controller_->opener().peoplePane(paneID_);
}

void ResearchTabView::connectSections() {
    sections_ = new desk::ResearchSections(this);
    connect(sections_, &desk::ResearchSections::scopeChosen, this, [this](Scope scope) { setScope(scope); });
    // Choosing a scope works without a controller; the connections below all use it, so they are
    // made only when there is one.
    if (!controller_) return;
    desk::LayoutController* c = controller_;
    connect(sections_, &desk::ResearchSections::openVerse, this,
            [this, c](std::int64_t id) { c->navigator().focusVerse(id, targetPane()); });
    connect(sections_, &desk::ResearchSections::openCommentary, this,
            [this, c](const corpus::CommentaryHit& hit) {
                // A hit that names no opening verse has no place to open at, and its click does
                // nothing.
                if (const auto verse = hit.openingVerseID())
                    c->opener().openCommentarySource(hit.source, *verse, targetPane());
            });
    connect(sections_, &desk::ResearchSections::openDictionaryEntry, this,
            [this, c](const corpus::DictionaryEntry& entry) {
                c->opener().openDictionaryEntry(entry.slug, entry.source, targetPane());
            });
    connect(
        sections_, &desk::ResearchSections::openLexiconEntry, this,
        [this, c](const corpus::StrongsEntry& entry) { c->opener().openWorkbench(entry.id, targetPane()); });
    connect(sections_, &desk::ResearchSections::openPerson, this, [this, c](const corpus::Person& p) {
        // Person and place share one call: the id that is set tells which is meant, and the other
        // stays empty.
        c->opener().openPersonOrPlace(p.id, std::nullopt, peoplePane());
    });
    connect(sections_, &desk::ResearchSections::openPlace, this, [this, c](const corpus::Place& p) {
        c->opener().openPersonOrPlace(std::nullopt, p.id, peoplePane());
    });
    connect(sections_, &desk::ResearchSections::openTopic, this,
            [this, c](const QString& id) { c->opener().openTopic(id, targetPane()); });
    connect(sections_, &desk::ResearchSections::openLibrarySection, this,
            [this, c](const corpus::LibrarySection& s) {
                c->opener().openLibrarySection(s.work, s.ord, targetPane());
            });
    connect(sections_, &desk::ResearchSections::openNote, this,
            [this, c](const QString& path) { c->opener().openNote(path, targetPane()); });
}

QList<desk::ResearchSections::Section> ResearchTabView::sections() const {
    // The search is handed over before each build, so the sections match the current results,
    // scope, bold words and reading size.
    sections_->setSearch(results_, scope_, emphasis_, rowSize(), cite());
    return sections_->build();
}

void ResearchTabView::openGoTo() {
    // Read again from the current text: a row drawn before further typing goes to the reference
    // now in the field, or nowhere if the text is no longer one.
    const auto jump = referenceJump();
    if (!jump || !controller_) return;
    controller_->navigator().focusVerse(jump->verseID, targetPane());
}

void ResearchTabView::requestModules() { platform::AppNotifications::shared().post(manageModulesRequested); }

void ResearchTabView::activatePane() {
    if (!controller_) return;
    // The pane is made active first, since the reader is then synced to the active tab.
    controller_->setActivePaneID(paneID_);
    controller_->navigator().syncReaderToActiveTab();
}

void ResearchTabView::mousePressEvent(QMouseEvent* event) {
    activatePane();
    TabBody::mousePressEvent(event);
}

// Sees the events of the field, the rows, the section buttons and the summary sentences before
// they do. It notes the modifiers for targetPane() ahead of the click's handler, then leaves the
// event to the base class.
bool ResearchTabView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
        clickModifiers_ = static_cast<QMouseEvent*>(event)->modifiers();
    if (watched == field_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        paintSearchIcon(event->type() == QEvent::FocusIn);
    }
    return TabBody::eventFilter(watched, event);
}

// Takes the focus as an argument, so that a focus event can state the new state itself.
void ResearchTabView::paintSearchIcon(bool focused) {
    const QColor color =
        focused ? palette().color(QPalette::Highlight) : palette().color(QPalette::PlaceholderText);
    icon_->setPixmap(platform::SymbolIcon::pixmap(QStringLiteral("magnifyingglass"), 13 * scaleFactor(),
                                                  color, platform::SymbolIcon::Weight::regular,
                                                  devicePixelRatioF()));
    // The frame's outline depends on the field's focus, and the frame gets no focus event of its
    // own.
    searchBar_->update();
}

// Reads the chips from the layout in the order shown. The summarize chip is a ScopeChip as well,
// so it is in the list when it is offered.
QList<ScopeChip*> ResearchTabView::scopeChips() const {
    QList<ScopeChip*> chips;
    for (int i = 0; i < scopeFlow_->count(); ++i)
        if (auto* chip = qobject_cast<ScopeChip*>(scopeFlow_->itemAt(i)->widget())) chips.append(chip);
    return chips;
}

void ResearchTabView::render() {
    paintSearchIcon(field_->hasFocus());
    const bool empty = results_.isEmpty();
    // The cast relies on buildSearchBar(), which gives the holder a QVBoxLayout. The gap is
    // narrower when the chips follow below.
    static_cast<QVBoxLayout*>(searchBar_->parentWidget()->layout())
        ->setContentsMargins(12, 12, 12, empty ? 12 : 8);
    renderScopeBar();
    renderList();
}

void ResearchTabView::renderScopeBar() {
    // Deferred deletion: a chip may be the sender of the click that rebuilds the bar.
    while (QLayoutItem* item = scopeFlow_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop, so the old chip is hidden now and does not show
            // among the new ones.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands over the layout item, which is deleted apart from its widget.
        delete item;
    }
    scopeBar_->setVisible(!results_.isEmpty());
    if (results_.isEmpty()) return;
    const double factor = scaleFactor();
    for (Scope scope : desk::allResearchScopes()) {
        // A scope without hits gets no chip, but all is offered whenever there are results.
        if (scope != Scope::all && hitCount(scope) < 1) continue;
        const QString label =
            scope == Scope::all ? chipName(scope) : chipName(scope) + " " + countLabel(scope);
        auto* chip = new ScopeChip(label, scope_ == scope, factor, scopeBar_);
        chip->setObjectName(QStringLiteral("scope-") + rawValue(scope));
        connect(chip, &ScopeChip::clicked, this, [this, scope] { toggleScope(scope); });
        scopeFlow_->addWidget(chip);
    }
    if (summaryOffered()) {
        // While a draft is being written the chip is disabled and says so; once there is one it is
        // shown as chosen.
        auto* chip = new ScopeChip(drafting_ ? QStringLiteral("Summarizing…") : QStringLiteral("Summarize"),
                                   draft_.has_value(), factor, scopeBar_);
        chip->setObjectName(QStringLiteral("researchSummarize"));
        chip->setEnabled(!drafting_);
        connect(chip, &ScopeChip::clicked, this, &ResearchTabView::startSummary);
        scopeFlow_->addWidget(chip);
    }
}

// The setting must be on, and there must be a verse or a commentary hit; hits of other kinds alone
// do not bring the offer.
bool ResearchTabView::summaryOffered() const {
    return settings_->boolValue(QStringLiteral("summarizeProbe")) &&
           (!results_.verses.isEmpty() || !results_.commentary.isEmpty());
}

void ResearchTabView::startSummary() {
    // One request at a time: a second would share `drafting_`, and the first reply would clear it
    // too early.
    if (drafting_) return;
    const QString question = desk::ResearchQueryText::trimmed(query_);
    const QList<desk::Summarize::Row> rows = desk::Summarize::rows(
        results_, [this](std::int64_t book) { return bookName(book); },
        [this](const QString& source) { return commentatorName(source); });
    drafting_ = true;
    draft_.reset();
    draftError_.reset();
    QString model = settings_->stringValue(QStringLiteral("summarizeModel"));
    // An empty setting means the default model; the server's default is passed to the lookup
    // itself.
    if (model.isEmpty()) model = desk::Summarize::defaultModel;
    const QString server =
        settings_->stringValue(QStringLiteral("summarizeServer"), desk::Summarize::defaultServer);
    if (!network_) network_ = new QNetworkAccessManager(this);
    // If a request starts at generation 4 and a new search raises the count to 5, its reply still
    // carries 4 and is not shown.
    const quint64 generation = searchGeneration_;
    desk::Summarize::draft(
        *network_, desk::Summarize::endpoint(server), question, rows, model, this,
        [this, generation](desk::Summarize::Result result) {
            // Cleared for a dropped reply too, or the chip would stay disabled.
            drafting_ = false;
            // A reply to an earlier question is dropped: it would cite rows no longer shown.
            if (generation == searchGeneration_) {
                // The result holds either a draft or a failure, so what is not a draft can be read
                // as a failure.
                if (auto* draft = std::get_if<desk::Summarize::Draft>(&result))
                    draft_ = std::move(*draft);
                else
                    draftError_ = std::get<desk::Summarize::Failure>(result).description();
            }
            render();
        },
        summaryTimeout_);
    // Shows the disabled chip and takes away the earlier draft or error while the reply is
    // awaited.
    render();
}

void ResearchTabView::openCitedVerse(const desk::Summarize::Sentence& sentence) {
    // A sentence may cite several rows; the click goes to the verse of the first.
    if (sentence.rows.isEmpty() || !controller_) return;
    controller_->navigator().focusVerse(sentence.rows.first().verseID, targetPane());
}

// Returns the error line if there is one, else the draft's panel, else null, which renderList()
// leaves out. startSummary() clears both before a request, so they do not stand side by side.
QWidget* ResearchTabView::summaryPanel() {
    const double factor = scaleFactor();
    if (draftError_) {
        QLabel* error = textLabel(*draftError_, 9.5 * factor, QPalette::PlaceholderText, list_);
        error->setObjectName(QStringLiteral("researchSummaryError"));
        return error;
    }
    if (!draft_) return nullptr;
    auto* panel = new QFrame(list_);
    panel->setObjectName(QStringLiteral("researchSummaryPanel"));
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.04);
    // The rule is tied to the panel's object name, so the labels inside do not get the fill as
    // well.
    panel->setStyleSheet(
        QStringLiteral("#researchSummaryPanel { background: rgba(%1,%2,%3,%4); border-radius: 9px; }")
            .arg(fill.red())
            .arg(fill.green())
            .arg(fill.blue())
            .arg(fill.alphaF()));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(4);
    QString header = QStringLiteral("Draft from ") + draft_->model;
    header += draft_->sentences.isEmpty() ? QStringLiteral(" · nothing it wrote could be tied to the rows")
                                          : QStringLiteral(" · a summary of the rows below, not a source");
    QLabel* title = textLabel(header, 10.5 * factor, QPalette::PlaceholderText, panel, QFont::DemiBold);
    title->setObjectName(QStringLiteral("researchSummaryHeader"));
    column->addWidget(title);
    for (const desk::Summarize::Sentence& sentence : draft_->sentences) {
        QStringList labels;
        for (const desk::Summarize::Row& row : sentence.rows) labels.append(row.label);
        // The callback holds its own copy of the sentence, because `draft_` may be replaced while
        // the row still exists.
        auto* row = new SummarySentenceRow(
            sentence.text, labels, rowSize(), factor, [this, sentence] { openCitedVerse(sentence); }, panel);
        row->setObjectName(QStringLiteral("researchSummarySentence"));
        // Mouse events go to the viewport, not to the row around it, so the filter has to sit
        // there to note the modifiers.
        row->viewport()->installEventFilter(this);
        column->addWidget(row);
    }
    // Adds up both reasons for dropping a sentence: 2 uncited and 1 repeating a row read as 3.
    const qsizetype dropped = draft_->droppedNoCitation.size() + draft_->droppedQuoting.size();
    if (dropped > 0) {
        QLabel* line =
            textLabel(QString::number(dropped) +
                          QStringLiteral(" sentence(s) dropped: uncited, or repeating a row's words"),
                      9.5 * factor, QPalette::PlaceholderText, panel);
        line->setObjectName(QStringLiteral("researchSummaryDropped"));
        column->addWidget(line);
    }
    return panel;
}

// Null when deeper search is on. While it loads the row only says so; in every other state it
// offers the install link.
QWidget* ResearchTabView::semanticStatusRow() {
    const double factor = scaleFactor();
    using Semantic = desk::ResearchResults::Semantic;
    if (results_.semantic == Semantic::on) return nullptr;
    auto* row = new QWidget(list_);
    row->setObjectName(QStringLiteral("researchSemanticStatus"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(4);
    if (results_.semantic == Semantic::loading) {
        layout->addWidget(textLabel(QStringLiteral("Preparing deeper search…"), 9.5 * factor,
                                    QPalette::PlaceholderText, row));
    } else {
        QLabel* label = textLabel(QStringLiteral("Finds the verse even when you don't know its words:"),
                                  9.5 * factor, QPalette::PlaceholderText, row);
        // textLabel() turns wrapping on; here it is off, so that the sentence runs straight into
        // the link beside it.
        label->setWordWrap(false);
        layout->addWidget(label);
        QPushButton* install = plainButton(QStringLiteral("install the Research Index"), 9.5 * factor, row);
        install->setObjectName(QStringLiteral("researchInstallIndex"));
        connect(install, &QPushButton::clicked, this, &ResearchTabView::requestModules);
        layout->addWidget(install);
    }
    layout->addStretch(1);
    return row;
}

QWidget* ResearchTabView::emptyState(const QString& trimmed) {
    const double factor = scaleFactor();
    auto* box = new QWidget(list_);
    box->setObjectName(QStringLiteral("researchEmptyState"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(4);
    // Counts graphemes and stops at two, the same least length that a reference jump asks for.
    // Shorter text gets the hints; longer text is told that nothing matches.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    int characters = 0;
    while (characters < 2 && finder.toNextBoundary() != -1) ++characters;
    if (trimmed.isEmpty() || characters < 2) {
        layout->addWidget(textLabel(QStringLiteral("Ask a question, a phrase in quotes, or a reference."),
                                    12 * factor, QPalette::PlaceholderText, box));
        layout->addWidget(textLabel(QStringLiteral("Why did Jesus curse the fig tree · “be still” · Hab 2:4"),
                                    10.5 * factor, QPalette::PlaceholderText, box));
        QLabel* tail = textLabel(tailLine, 9.5 * factor, QPalette::PlaceholderText, box);
        tail->setContentsMargins(0, 4, 0, 0);
        layout->addWidget(tail);
    } else {
        layout->addWidget(textLabel(QStringLiteral("Nothing in the library matches."), 12 * factor,
                                    QPalette::PlaceholderText, box));
    }
    return box;
}

// Builds one titled block of notice, rows and button. `goTo` changes only the object name.
QWidget* ResearchTabView::sectionWidget(const desk::ResearchSections::Section& section, bool goTo) {
    const double factor = scaleFactor();
    auto* box = new QWidget(list_);
    box->setObjectName(goTo ? QStringLiteral("section-goto") : QStringLiteral("section-") + section.name);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 10, 0, 4);
    layout->setSpacing(0);
    QLabel* title = textLabel(section.title, 11 * factor, QPalette::PlaceholderText, box, QFont::DemiBold);
    title->setObjectName(QStringLiteral("sectionTitle"));
    layout->addWidget(title);
    if (section.indexingNotice) {
        auto* notice = new QWidget(box);
        notice->setObjectName(QStringLiteral("researchIndexingNotice"));
        auto* row = new QHBoxLayout(notice);
        row->setContentsMargins(0, 6, 0, 6);
        auto* glass = new QLabel(notice);
        glass->setPixmap(platform::SymbolIcon::pixmap(
            QStringLiteral("hourglass"), 12 * factor, palette().color(QPalette::PlaceholderText),
            platform::SymbolIcon::Weight::regular, devicePixelRatioF()));
        row->addWidget(glass);
        row->addWidget(textLabel(desk::ResearchSections::indexingNoticeText, 12 * factor,
                                 QPalette::PlaceholderText, notice),
                       1);
        layout->addWidget(notice);
    }
    for (const desk::ResearchSections::Row& spec : section.rows) {
        // A copy, because the cite part is added here: the sections supply only the callout, and
        // the view adds the controller and the question.
        desk::ResearchRowSpec rowSpec = spec.spec;
        if (spec.citeBlock && controller_)
            rowSpec.cite =
                desk::CiteSpec{controller_, desk::ResearchQueryText::trimmed(query_), spec.citeBlock};
        auto* row = new ResearchRow(rowSpec, factor, nullptr, box);
        row->setObjectName(QStringLiteral("researchRow"));
        // Notes the modifiers of a click on the row, which targetPane() reads when the row opens
        // its hit.
        row->installEventFilter(this);
        if (spec.compareVerse) {
            row->setContextMenuPolicy(Qt::CustomContextMenu);
            // Copied, since the sections last only as long as the render, while the menu is asked
            // for later.
            const std::int64_t verse = *spec.compareVerse;
            connect(row, &QWidget::customContextMenuRequested, this, [this, row, verse](const QPoint& at) {
                QMenu menu(row);
                QAction* compare = menu.addAction(QStringLiteral("Compare Commentaries"));
                connect(compare, &QAction::triggered, this, [this, verse] {
                    if (controller_)
                        controller_->opener().openCommentaryCompare(verse, std::nullopt, targetPane());
                });
                menu.exec(row->mapToGlobal(at));
            });
        }
        layout->addWidget(row);
    }
    if (section.button) {
        QPushButton* button = plainButton(section.button->label, 10.5 * factor, box);
        button->setObjectName(QStringLiteral("sectionButton"));
        // The action runs after the click is over, so the modifiers are noted at the click itself.
        button->installEventFilter(this);
        // The button outlives the section it was made from, so the connection keeps a copy of the
        // action.
        const auto action = section.button->action;
        // Deferred: the action may rebuild the list that holds this button.
        connect(button, &QPushButton::clicked, this, [this, action] {
            QMetaObject::invokeMethod(
                this, [action] { action(); }, Qt::QueuedConnection);
        });
        auto* holder = new QHBoxLayout;
        holder->setContentsMargins(0, 4, 0, 0);
        holder->addWidget(button);
        holder->addStretch(1);
        layout->addLayout(holder);
    }
    return box;
}

// Empties the list and fills it from the top: notice of a cut question, search status, summary,
// reference, sections, closing line. Old widgets are deleted later, as one of them may have sent
// the click that led here.
void ResearchTabView::renderList() {
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const bool empty = results_.isEmpty();
    // Shown with or without results, so the reader knows that the end of a long question played no
    // part.
    if (corpus::ResearchQuery::isCut(desk::ResearchQueryText::trimmed(query_))) {
        QLabel* cut = textLabel(QStringLiteral("Only the first %L1 characters of the question are searched.")
                                    .arg(corpus::ResearchQuery::longestQuestion),
                                9.5 * scaleFactor(), QPalette::PlaceholderText, list_);
        cut->setObjectName(QStringLiteral("researchQuestionCut"));
        cut->setContentsMargins(0, 4, 0, 4);
        listLayout_->addWidget(cut);
    }
    if (!empty)
        if (QWidget* status = semanticStatusRow()) listLayout_->addWidget(status);
    if (!empty && settings_->boolValue(QStringLiteral("summarizeProbe")))
        if (QWidget* panel = summaryPanel()) listLayout_->addWidget(panel);
    const auto jump = referenceJump();
    if (jump) {
        desk::ResearchSections::Section goTo{QStringLiteral("goto"), QStringLiteral("Go to"), {}, {}};
        desk::ResearchSections::Row row;
        // The values follow the field order of the spec: caption, title, passage, size, bold
        // words, open, cite. There is no passage, and no cite for a mere jump.
        row.spec = {QStringLiteral("Scripture"), jump->label, std::nullopt, rowSize(), {},
                    [this] { openGoTo(); },      std::nullopt};
        goTo.rows.append(row);
        listLayout_->addWidget(sectionWidget(goTo, true));
    }
    // Asked for even when there are no results, since a section can carry the indexing notice in
    // place of rows.
    for (const desk::ResearchSections::Section& section : sections())
        listLayout_->addWidget(sectionWidget(section));
    const double factor = scaleFactor();
    // The empty message needs both no results and no reference. A reference alone gets neither
    // that message nor the closing line.
    if (empty && !jump) {
        listLayout_->addWidget(emptyState(desk::ResearchQueryText::trimmed(query_)));
    } else if (!empty) {
        QLabel* tail = textLabel(tailLine, 9.5 * factor, QPalette::PlaceholderText, list_);
        tail->setObjectName(QStringLiteral("researchTail"));
        tail->setContentsMargins(0, 8, 0, 8);
        listLayout_->addWidget(tail);
    }
    // Takes up the spare height, so that a short list stays at the top.
    listLayout_->addStretch(1);
}

}  // namespace app
