/*
 * Shows a searchable list of people or places beside a detail, or a timeline of chapters with
 * their years. Input goes to `model_`, whose `changed` signal calls rebuild(); that makes the rows
 * and the detail anew instead of updating them. Fonts and colours are fixed as widgets are made,
 * so a change of text scale, reading size or appearance also ends in a rebuild, as do vault and
 * reader changes that affect what is shown. Replaced widgets are deleted later, and actions that
 * may re-render the panes are queued, because either can start from a click inside the widget
 * being replaced.
 */
#include "app/people/PeopleTabView.h"

#include "VaultKit/VaultModel.h"
#include "app/notes/EmptyStateView.h"
#include "app/notes/VaultViewStyle.h"
#include "app/popovers/UIFont.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/ReadingPreferences.h"
#include "desk/UITextScale.h"
#include "desk/VerseCountText.h"
#include "platform/AppearanceFollower.h"
#include "platform/Settings.h"
#include "platform/SymbolIcon.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

using Mode = desk::PeopleModel::Mode;

QFont fontOf(double pointSize, QFont::Weight weight = QFont::Normal) {
    QFont font;
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

// Plain text, so that angle brackets in a name or a fact are shown and not read as markup. The
// label has no parent until a layout takes it.
QLabel* label(const QString& text, const QFont& font, std::optional<QColor> color = std::nullopt) {
    auto* l = new QLabel(text);
    l->setFont(font);
    l->setTextFormat(Qt::PlainText);
    if (color) vaultstyle::setTextColor(l, *color);
    return l;
}

// A borderless row button with its text at the leading edge.
QPushButton* plainButton(const QString& text, const QFont& font, const QString& objectName) {
    auto* b = new QPushButton(text);
    b->setFlat(true);
    b->setFont(font);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    // verseList() appends a second rule to this sheet, so it has to stay a complete rule of its
    // own.
    b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 2px 6px; }"));
    return b;
}

// takeAt() gives up the layout item, so it is deleted here, while its widget waits for the event
// loop: a row's own click may still be running when the list is cleared. The closing stretch is an
// item without a widget.
void clear(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
}

QScrollArea* scrollArea(const QString& objectName) {
    auto* area = new QScrollArea;
    area->setObjectName(objectName);
    // The content follows the width of the viewport, which lets wrapped labels break to the
    // visible width.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

}  // namespace

PeopleTabView::PeopleTabView(desk::LayoutController& controller, platform::Settings& settings,
                             const QUuid& paneID, const layout_model::TabDescriptor& tab, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      settings_(settings),
      paneID_(paneID),
      position_(tab.position),
      model_(controller) {
    setObjectName(QStringLiteral("peopleTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(buildModePicker());
    column->addWidget(vaultstyle::divider());

    // The order of the pages matters: index 0 is the list page, index 1 the timeline, and
    // rebuild() and showsTimeline() count on it.
    pages_ = new QStackedWidget;
    column->addWidget(pages_, 1);
    pages_->addWidget(buildListPage());
    timelineScroll_ = scrollArea(QStringLiteral("peopleTimeline"));
    pages_->addWidget(timelineScroll_);
    // By now the widgets that the slots touch exist. rebuild() then fills them from the model, and
    // the selection is restored last, so that a change it signals finds both connections and
    // widgets in place.
    connectModels();

    rebuild();
    model_.restoreSelection(position_);
    // The detail's and the timeline's colours are set as they are made (the list has none).
    platform::AppearanceFollower::follow(this, [this] {
        // Only the page on screen is made again. The other one gets its new colours when a change
        // of mode takes rebuild() to it.
        if (showsTimeline())
            rebuildTimeline();
        else
            rebuildDetail();
    });
}

// The mode picker: three exclusive buttons side by side.
QWidget* PeopleTabView::buildModePicker() {
    auto* picker = new QWidget;
    auto* pickerRow = new QHBoxLayout(picker);
    pickerRow->setContentsMargins(8, 8, 8, 8);
    pickerRow->setSpacing(0);
    pickerRow->addStretch();
    modes_ = new QButtonGroup(this);
    modes_->setExclusive(true);
    for (Mode mode : desk::PeopleModel::allModes()) {
        auto* b = new QPushButton(desk::PeopleModel::rawValue(mode));
        b->setObjectName(QStringLiteral("peopleMode.") + desk::PeopleModel::rawValue(mode));
        b->setCheckable(true);
        b->setMinimumWidth(90);
        // The button's id is the mode's integer value: connectModels() casts a clicked id back to
        // a Mode, and rebuild() finds the button to check by the same number.
        modes_->addButton(b, int(mode));
        pickerRow->addWidget(b);
    }
    pickerRow->addStretch();
    return picker;
}

// People and places: the search field over the list beside the detail.
QWidget* PeopleTabView::buildListPage() {
    auto* listPage = new QWidget;
    auto* listColumn = new QVBoxLayout(listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    auto* searchRow = new QWidget;
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(8, 8, 8, 8);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("peopleSearch"));
    search_->setClearButtonEnabled(true);
    searchLayout->addWidget(search_);
    listColumn->addWidget(searchRow);

    split_ = new QSplitter(Qt::Horizontal);
    split_->setObjectName(QStringLiteral("peopleSplit"));
    split_->setChildrenCollapsible(false);
    listScroll_ = scrollArea(QStringLiteral("peopleList"));
    QScrollArea* listScroll = listScroll_;
    // A row wider than the column is cut off and not scrolled sideways; its tooltip carries the
    // whole title.
    listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listScroll->setMinimumWidth(int(listMinimumWidth * scale()));
    listScroll->setMaximumWidth(int(listMaximumWidth * scale()));
    listContent_ = new QWidget;
    listLayout_ = new QVBoxLayout(listContent_);
    listLayout_->setContentsMargins(4, 4, 4, 4);
    listLayout_->setSpacing(0);
    listScroll->setWidget(listContent_);
    split_->addWidget(listScroll);

    // The scroll area stays in this stack for good. The empty state is added and removed by
    // rebuildDetail() as the selection comes and goes.
    detailStack_ = new QStackedWidget;
    detailScroll_ = scrollArea(QStringLiteral("peopleDetail"));
    detailStack_->addWidget(detailScroll_);
    split_->addWidget(detailStack_);
    // When the view widens, the detail takes the extra room and the list keeps its width, within
    // the minimum and maximum set above.
    split_->setStretchFactor(0, 0);
    split_->setStretchFactor(1, 1);
    split_->setSizes({int(listIdealWidth * scale()), 10000});
    listColumn->addWidget(split_, 1);
    return listPage;
}

void PeopleTabView::connectModels() {
    // idClicked comes from the user's clicks only, so the setChecked() in rebuild() does not come
    // back here as another change of mode.
    connect(modes_, &QButtonGroup::idClicked, this, [this](int id) { model_.setMode(Mode(id)); });
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { model_.setQuery(text); });
    connect(&model_, &desk::PeopleModel::changed, this, &PeopleTabView::rebuild);
    // Widgets keep the font sizes they were made with, so only making them again applies a new
    // text scale or reading size. Other settings are ignored.
    connect(&settings_, &platform::Settings::changed, this, [this](const QString& key) {
        if (key == QLatin1String(desk::uiTextScaleKey) ||
            key == QLatin1String(desk::ReadingPreferences::bodySizeKey))
            rebuild();
    });
    // The timeline follows the reader's book and marks the reader's chapter.
    const auto followReader = [this] {
        // A timeline that is not the current mode is left alone; rebuild() makes it anew when the
        // mode turns to it.
        if (model_.mode() == Mode::timeline) rebuildTimeline();
    };
    connect(&controller_.reader(), &desk::ReaderModel::bookNumChanged, this, followReader);
    connect(&controller_.reader(), &desk::ReaderModel::chapterNumChanged, this, followReader);
    // There may be no vault. With one, a change of its location or note count can turn "Study
    // Note" into "Open Note" or back, and the button is made only as part of the detail.
    if (VaultKit::VaultModel* vault = controller_.vault()) {
        connect(vault, &VaultKit::VaultModel::vaultURLChanged, this, &PeopleTabView::rebuildDetail);
        connect(vault, &VaultKit::VaultModel::noteCountChanged, this, &PeopleTabView::rebuildDetail);
    }
}

void PeopleTabView::setTab(const layout_model::TabDescriptor& tab) {
    // The position is compared with the last one received, not with the model's selection. A
    // refresh that brings the same position therefore leaves the present selection as it is.
    if (tab.position == position_) return;
    position_ = tab.position;
    model_.restoreSelection(position_);
}

void PeopleTabView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A zero timer runs once control is back in the event loop, when the shown rows can have their
    // geometry. With this view as its context, the call is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, &PeopleTabView::revealSelectedRow);
    // The note may have been made or removed elsewhere, the reader may be in another book.
    rebuildDetail();
    if (model_.mode() == Mode::timeline) rebuildTimeline();
}

// Read from the settings at each call, so a rebuild is enough to pick up a new scale. At a factor
// of 1.2 the 17 point title of the detail becomes 20.4 points.
double PeopleTabView::scale() const { return desk::factor(desk::currentUITextScale(settings_)); }

double PeopleTabView::readingSize() const { return desk::ReadingPreferences::layoutBodySize(settings_); }

// Brings the widgets in line with the model, whatever caused the change. In timeline mode it stops
// after the timeline, leaving the search field, list and detail as they were until a list mode
// comes back.
void PeopleTabView::rebuild() {
    const Mode mode = model_.mode();
    // The group is exclusive, so checking this button unchecks the previous one.
    if (QAbstractButton* b = modes_->button(int(mode)); b && !b->isChecked()) b->setChecked(true);
    const bool timeline = mode == Mode::timeline;
    pages_->setCurrentIndex(timeline ? 1 : 0);
    if (timeline) {
        rebuildTimeline();
        return;
    }
    search_->setPlaceholderText(searchPlaceholder());
    // setText() moves the cursor to the end. Without the comparison, typing in the middle of a
    // query would lose its place as soon as the model reported the change.
    if (search_->text() != model_.query()) search_->setText(model_.query());
    search_->setFont(uiFont(13 * scale()));
    rebuildList();
    rebuildDetail();
}

QString PeopleTabView::searchPlaceholder() const {
    // Any mode other than places, the timeline included, searches as people.
    const Mode mode = model_.mode() == Mode::places ? Mode::places : Mode::people;
    return QStringLiteral("Search ") + desk::PeopleModel::rawValue(mode).toLower();
}

bool PeopleTabView::showsTimeline() const { return pages_->currentIndex() == 1; }

void PeopleTabView::rebuildList() {
    clear(listLayout_);
    // The interface face of the other lists, not a larger one of its own.
    const double size = 13 * scale();
    auto listFont = [size](bool selected) {
        return uiFont(size, selected ? QFont::DemiBold : QFont::Normal);
    };
    if (model_.mode() == Mode::places) {
        // An empty optional equals no id, so with nothing selected no row is set in bold.
        const std::optional<std::int64_t> selected =
            model_.selectedPlace() ? std::optional(model_.selectedPlace()->id) : std::nullopt;
        for (const corpus::Place& place : model_.places()) {
            // Same-named places carry their first mention (Achzib · Joshua 15:44, Achzib · Joshua 19:29).
            auto* b = plainButton(model_.placeRowTitle(place), listFont(place.id == selected),
                                  QStringLiteral("placeRow.") + QString::number(place.id));
            b->setToolTip(b->text());
            // The handler keeps its own copy of the place, since the loop's reference need not
            // outlive this call.
            connect(b, &QPushButton::clicked, this, [this, place] { model_.selectPlace(place); });
            listLayout_->addWidget(b);
        }
    } else {
        const std::optional<std::int64_t> selected =
            model_.selectedPerson() ? std::optional(model_.selectedPerson()->id) : std::nullopt;
        for (const corpus::Person& person : model_.people()) {
            // Same-named people carry what tells them apart (Abdi · born …, Abdon · Judges 12:13).
            auto* b = plainButton(model_.rowTitle(person), listFont(person.id == selected),
                                  QStringLiteral("personRow.") + QString::number(person.id));
            b->setToolTip(b->text());  // a narrowed column cuts the row
            connect(b, &QPushButton::clicked, this, [this, person] { model_.selectPerson(person); });
            listLayout_->addWidget(b);
        }
    }
    // Keeps a short list at the top of the column. Code that walks the layout must expect this
    // item, which has no widget.
    listLayout_->addStretch();
    // Once the rows are laid out: the selected row in view (one opened from elsewhere can lie far
    // down a long list).
    QTimer::singleShot(0, this, &PeopleTabView::revealSelectedRow);
}

// Finds the row by the object name rebuildList() gave it, for instance "personRow.12" for the
// person with id 12. The result is null in timeline mode, with nothing selected, or when the
// selected entry is not among the listed rows.
QPushButton* PeopleTabView::selectedRow() const {
    QString name;
    if (model_.mode() == Mode::places && model_.selectedPlace())
        name = QStringLiteral("placeRow.") + QString::number(model_.selectedPlace()->id);
    else if (model_.mode() == Mode::people && model_.selectedPerson())
        name = QStringLiteral("personRow.") + QString::number(model_.selectedPerson()->id);
    if (name.isEmpty()) return nullptr;
    // The layout is walked instead of searching the children by name: rows taken out by clear()
    // remain children until they are deleted and can bear the same name as a new row.
    for (int i = 0; i < listLayout_->count(); ++i)
        if (auto* b = qobject_cast<QPushButton*>(listLayout_->itemAt(i)->widget());
            b && b->objectName() == name)
            return b;
    return nullptr;
}

void PeopleTabView::revealSelectedRow() {
    QPushButton* row = selectedRow();
    if (!row) return;
    // Pending layout work is done first, as the scrolling goes by the row's geometry. The vertical
    // margin is one row height: a 24 pixel row is brought into view with up to 24 pixels beside
    // it, so a neighbour shows as well.
    listLayout_->activate();
    listScroll_->ensureWidgetVisible(row, 0, row->height());
}

// The row texts from top to bottom, as shown. The closing stretch fails the cast and is passed
// over.
QStringList PeopleTabView::listTitles() const {
    QStringList titles;
    for (int i = 0; i < listLayout_->count(); ++i)
        if (auto* b = qobject_cast<QPushButton*>(listLayout_->itemAt(i)->widget())) titles << b->text();
    return titles;
}

// Makes the detail anew from the model's selection. A selected person is tried before a selected
// place; with neither, a fresh empty state takes the scroll area's place in the stack.
void PeopleTabView::rebuildDetail() {
    if (emptyState_) {
        // removeWidget() does not delete the widget, and the pointer is reset because
        // detailTexts() and the next rebuild read it.
        detailStack_->removeWidget(emptyState_);
        emptyState_->deleteLater();
        emptyState_ = nullptr;
    }
    QWidget* content = nullptr;
    if (const auto& person = model_.selectedPerson())
        content = personDetail(*person);
    else if (const auto& place = model_.selectedPlace())
        content = placeDetail(*place);
    if (content) {
        // Keep the reader's place in a long verse list when only the note button changed.
        const int offset =
            detailScroll_->verticalScrollBar() ? detailScroll_->verticalScrollBar()->value() : 0;
        // takeWidget() hands the old detail over first. setWidget() would otherwise delete it at
        // once, perhaps while one of its buttons is still handling a click.
        if (QWidget* old = detailScroll_->takeWidget()) old->deleteLater();
        detailScroll_->setWidget(content);
        detailScroll_->verticalScrollBar()->setValue(offset);
        detailStack_->setCurrentWidget(detailScroll_);
        return;
    }
    // Only places mode asks for a place; the timeline, whose detail is not on screen, gets the
    // wording for people.
    const bool people = model_.mode() != Mode::places;
    emptyState_ =
        new EmptyStateView(people ? QStringLiteral("person.2") : QStringLiteral("map"),
                           people ? QStringLiteral("Select a person") : QStringLiteral("Select a place"), {});
    emptyState_->setObjectName(QStringLiteral("peopleEmptyState"));
    detailStack_->addWidget(emptyState_);
    detailStack_->setCurrentWidget(emptyState_);
}

QWidget* PeopleTabView::header(const QString& title, QList<QWidget*> buttons) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* name = label(title, fontOf(17 * scale(), QFont::DemiBold));
    name->setObjectName(QStringLiteral("peopleDetailTitle"));
    name->setWordWrap(true);
    // The title takes the spare width and wraps, while the buttons keep their own size at the
    // trailing edge. Title and buttons arrive without a parent and are adopted by the row through
    // its layout.
    layout->addWidget(name, 1, Qt::AlignVCenter);
    for (QWidget* b : buttons) layout->addWidget(b, 0, Qt::AlignVCenter);
    return row;
}

// The button has three forms: without a note from the model it is disabled and not connected; with
// a note that has no path yet it reads "Study Note"; with an existing path it reads "Open Note".
// The click uses a copy of the note taken here, so the button must be made again when the vault
// changes.
QWidget* PeopleTabView::studyNoteButton() {
    const std::optional<desk::PeopleModel::StudyNote> note = model_.studyNote();
    const bool exists = note && note->existingPath;
    auto* b = new QPushButton(exists ? QStringLiteral("Open Note") : QStringLiteral("Study Note"));
    b->setObjectName(QStringLiteral("peopleStudyNote"));
    b->setIcon(platform::SymbolIcon::icon(
        exists ? QStringLiteral("note.text") : QStringLiteral("note.text.badge.plus"), 13 * scale(),
        palette().color(QPalette::ButtonText)));
    // A note alone is not enough: the model must also be able to open it.
    b->setEnabled(note && model_.canOpenStudyNote());
    if (note)
        connect(b, &QPushButton::clicked, this, [this, n = *note] {
            // Deferred: opening the note re-renders the panes, which may replace this view.
            QMetaObject::invokeMethod(
                this, [this, n] { model_.openStudyNote(n); }, Qt::QueuedConnection);
        });
    return b;
}

QWidget* PeopleTabView::verseList() {
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const QFont rowFont = fontOf(10.5 * scale(), QFont::DemiBold);
    const QColor accent = vaultstyle::accent(this);
    // shownVerses() decides which verses get a button. When the model has a text about further
    // ones, it follows as a plain line that cannot be clicked.
    for (std::int64_t id : model_.shownVerses()) {
        QPushButton* b =
            plainButton(model_.verseLabel(id), rowFont, QStringLiteral("peopleVerse.") + QString::number(id));
        // Of two rules with the same selector the later one wins, so the padding of plainButton()
        // becomes 0 and the verses line up with the text above. The accent is written into the
        // sheet as a fixed colour, which is why a change of appearance rebuilds the detail.
        b->setStyleSheet(b->styleSheet() +
                         QStringLiteral("QPushButton { color: %1; padding: 0; }").arg(accent.name()));
        // The verse opens after the click has been fully handled, and the queued call is dropped
        // if this view is destroyed before its turn.
        connect(b, &QPushButton::clicked, this, [this, id] {
            QMetaObject::invokeMethod(
                this, [this, id] { model_.openVerse(id); }, Qt::QueuedConnection);
        });
        // Left alignment keeps the button as wide as its text, so the empty space beside a verse
        // does not react to clicks.
        layout->addWidget(b, 0, Qt::AlignLeft);
    }
    if (const std::optional<QString> more = model_.moreVersesText()) {
        QLabel* l = label(*more, fontOf(10.5 * scale()), vaultstyle::tertiary(this));
        l->setObjectName(QStringLiteral("peopleMoreVerses"));
        layout->addWidget(l);
    }
    return list;
}

// Returns a widget without a parent; rebuildDetail() passes it to the scroll area, which then owns
// it.
QWidget* PeopleTabView::personDetail(const corpus::Person& person) {
    auto* detail = new QWidget;
    detail->setObjectName(QStringLiteral("personDetail"));
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);

    auto* trace = new QPushButton(QStringLiteral("Trace on Atlas"));
    trace->setObjectName(QStringLiteral("traceOnAtlas"));
    trace->setIcon(platform::SymbolIcon::icon(QStringLiteral("map"), 13 * scale(),
                                              palette().color(QPalette::ButtonText)));
    trace->setToolTip(QStringLiteral("Chart this person's movements on the atlas"));
    trace->setEnabled(model_.canTrace());
    connect(trace, &QPushButton::clicked, this, [this] {
        // Deferred: the trace re-renders the panes, which may replace this view.
        QMetaObject::invokeMethod(
            this, [this] { model_.traceOnAtlas(); }, Qt::QueuedConnection);
    });
    column->addWidget(header(desk::PeopleModel::fullName(person), {trace, studyNoteButton()}));

    auto* facts = new QWidget;
    auto* grid = new QGridLayout(facts);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(3);
    const QFont factFont = fontOf(readingSize());
    const QColor secondary = vaultstyle::secondary(this);
    auto addFact = [&](const QString& name, const QString& value) {
        // An empty grid already counts one row, so the first fact goes to row 1, the next to row
        // 2. Row 0 stays empty and takes no height.
        const int row = grid->rowCount();
        grid->addWidget(label(name, factFont, secondary), row, 0, Qt::AlignLeft | Qt::AlignTop);
        QLabel* v = label(value, factFont);
        v->setWordWrap(true);
        v->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The whole column, not the label's own width guess: a wrapped fact gets the height it needs.
        grid->addWidget(v, row, 1);
    };
    // One known half is enough for the row: a person with a birth place but no birth year still
    // gets "Born". With both missing the row is left out, whereas "Mentions" is shown for
    // everyone.
    if (!person.birthYear.isEmpty() || !person.birthPlace.isEmpty())
        addFact(QStringLiteral("Born"), desk::PeopleModel::factText(person.birthYear, person.birthPlace));
    if (!person.deathYear.isEmpty() || !person.deathPlace.isEmpty())
        addFact(QStringLiteral("Died"), desk::PeopleModel::factText(person.deathYear, person.deathPlace));
    addFact(QStringLiteral("Mentions"), desk::verseCountText(model_.verseTotal()));
    // The values get the spare width, so the names stay in a narrow column and long facts wrap as
    // late as possible.
    grid->setColumnStretch(1, 1);
    column->addWidget(facts);
    column->addWidget(vaultstyle::divider());
    column->addWidget(verseList());
    column->addStretch();
    return detail;
}

// Built like personDetail(), and likewise returned without a parent for the scroll area to own.
QWidget* PeopleTabView::placeDetail(const corpus::Place& place) {
    auto* detail = new QWidget;
    detail->setObjectName(QStringLiteral("placeDetail"));
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    auto* atlas = new QPushButton(QStringLiteral("Show on Atlas"));
    atlas->setObjectName(QStringLiteral("showOnAtlas"));
    atlas->setIcon(platform::SymbolIcon::icon(QStringLiteral("map"), 13 * scale(),
                                              palette().color(QPalette::ButtonText)));
    atlas->setToolTip(QStringLiteral("Centre the map on this place"));
    // Without an atlas id for the selected place the button stays visible but disabled.
    atlas->setEnabled(model_.atlasPlaceID().has_value());
    connect(atlas, &QPushButton::clicked, this, [this] {
        // Deferred: the map tab re-renders the panes, which may replace this view.
        QMetaObject::invokeMethod(
            this, [this] { model_.showOnAtlas(); }, Qt::QueuedConnection);
    });
    column->addWidget(header(place.name, {atlas, studyNoteButton()}));
    const QFont font = fontOf(readingSize());
    // The line is left out altogether when the place yields no coordinates text.
    if (const std::optional<QString> coordinates = desk::PeopleModel::coordinatesText(place)) {
        QLabel* l = label(*coordinates, font, vaultstyle::secondary(this));
        l->setObjectName(QStringLiteral("placeCoordinates"));
        column->addWidget(l);
    }
    column->addWidget(label(QStringLiteral("%1 mentions").arg(model_.verseTotal()), font));
    column->addWidget(vaultstyle::divider());
    column->addWidget(verseList());
    column->addStretch();
    return detail;
}

QStringList PeopleTabView::detailTexts() const {
    QStringList texts;
    // Reads whichever page the stack shows. If that page has no content the result is an empty
    // list.
    QWidget* root = detailStack_->currentWidget() == detailScroll_ ? detailScroll_->widget() : emptyState_;
    if (!root) return texts;
    // The search goes through nested widgets too, so it reaches the title and buttons in the
    // header row and the verses in their list. Empty labels are skipped.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) texts << l->text();
        if (auto* b = qobject_cast<QPushButton*>(w)) texts << b->text();
    }
    return texts;
}

// Builds the whole page off screen and swaps it in at the end, so the old timeline stays up until
// the new one is complete.
void PeopleTabView::rebuildTimeline() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("timelineContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(2);
    QLabel* heading =
        label(model_.timelineHeader(), fontOf(11 * scale(), QFont::DemiBold), vaultstyle::secondary(this));
    heading->setObjectName(QStringLiteral("timelineHeader"));
    column->addWidget(heading);
    const auto rows = model_.timelineRows();
    // The heading stays above this message, and the loop below then has nothing to add.
    if (rows.isEmpty()) {
        QLabel* none = label(QStringLiteral("No year data for this book."), fontOf(13 * scale()),
                             vaultstyle::secondary(this));
        none->setObjectName(QStringLiteral("timelineEmpty"));
        column->addWidget(none);
    }
    const QFont rowFont = fontOf(13 * scale());
    QFont currentFont = rowFont;
    currentFont.setWeight(QFont::DemiBold);
    const std::int64_t current = model_.readerChapter();
    for (const auto& [chapter, year] : rows) {
        // If the reader's chapter is not among the rows, no row is marked.
        const bool here = chapter == current;
        auto* b = new QPushButton;
        b->setFlat(true);
        b->setObjectName(QStringLiteral("timelineRow.") + QString::number(chapter));
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 3px 0; }"));
        auto* row = new QHBoxLayout(b);
        row->setContentsMargins(0, 3, 0, 3);
        // The reader's chapter: a marker in the accent colour and the row in bold.
        QLabel* marker =
            label(here ? QStringLiteral("▸") : QString(), rowFont, palette().color(QPalette::Highlight));
        // The marker column has the same width in every row, even where its text is empty, so the
        // chapter names line up.
        marker->setFixedWidth(QFontMetrics(rowFont).horizontalAdvance(QStringLiteral("▸ ")));
        row->addWidget(marker);
        row->addWidget(
            label(QStringLiteral("Chapter ") + QString::number(chapter), here ? currentFont : rowFont));
        row->addStretch();
        // A chapter the dating leaves out is listed all the same, with a dash for its year.
        row->addWidget(label(year ? desk::PeopleModel::yearText(*year) : QStringLiteral("—"),
                             here ? currentFont : rowFont,
                             here   ? palette().color(QPalette::Highlight)
                             : year ? vaultstyle::secondary(this)
                                    : vaultstyle::tertiary(this)));
        // The marker, the colour and the bold face are visual only; this tells a screen reader the
        // same.
        if (here) b->setAccessibleDescription(QStringLiteral("The chapter being read"));
        // The labels lie on top of the button. Letting the mouse through them makes the whole row
        // one click target.
        for (QLabel* l : b->findChildren<QLabel*>()) l->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The button's size hint comes from its own text, which is empty, and not from the layout
        // inside it. The height is therefore set by hand: a font 20 pixels high gives a row of at
        // least 30, enough for the 3 pixel margins above and below.
        b->setMinimumHeight(QFontMetrics(rowFont).height() + 10);
        // A plain copy, because lambdas could not capture structured bindings before C++20.
        const std::int64_t ch = chapter;
        connect(b, &QPushButton::clicked, this, [this, ch] {
            QMetaObject::invokeMethod(
                this, [this, ch] { model_.openChapter(ch); }, Qt::QueuedConnection);
        });
        column->addWidget(b);
    }
    column->addStretch();
    // On the first call there is no old widget to take. Later the old page is deleted from the
    // event loop and not by setWidget() on the spot.
    if (QWidget* old = timelineScroll_->takeWidget()) old->deleteLater();
    timelineScroll_->setWidget(content);
}

// The heading comes first, then the texts row by row. Blank markers are skipped, so an ordinary
// row gives two texts, such as "Chapter 3" and its year, and the row being read gives three, with
// "▸" in front.
QStringList PeopleTabView::timelineTexts() const {
    QStringList texts;
    if (QWidget* content = timelineScroll_->widget())
        for (QLabel* l : content->findChildren<QLabel*>())
            if (!l->text().isEmpty()) texts << l->text();
    return texts;
}

}  // namespace app
