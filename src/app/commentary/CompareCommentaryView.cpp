/*
 * Shows several commentators' notes on one verse side by side, with a verse stepper, a source
 * menu, a find box and a picker for columns that do not fit. The constructor builds the widgets,
 * colours them and calls rebuild, which works out the verse and sources from the tab state and
 * recreates the columns when either has changed. Stepping, toggling a source and Done write to the
 * tab state and leave the columns alone; the new content comes when refresh receives the changed
 * descriptor. Find takes a shorter path: typing updates find_ and applyFind re-marks the existing
 * columns. Whatever may change a column's size ends in layoutColumns, which alone decides which
 * columns are visible and how large the row is.
 */
#include "app/commentary/CompareCommentaryView.h"

#include "desk/CommentaryTabState.h"
#include "desk/TabStateEdit.h"

#include "DodozadAre/Fonts.h"
#include "VaultKit/CitationInsertion.h"
#include "VaultKit/LinkedText.h"
#include "VaultKitEditor/LinkedTextDocument.h"
#include "app/commentary/CommentaryTabView.h"
#include "app/popovers/CiteMenu.h"
#include "app/popovers/LinkedProseView.h"
#include "app/popovers/UIFont.h"
#include "app/popovers/VersePopoverContent.h"
#include "app/scripture/ScriptureTabView.h"
#include "app/tabs/TabParts.h"
#include "corpus/KJVStore.h"
#include "corpus/StrictInteger.h"
#include "corpus/VerseID.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/ReadingPreferences.h"
#include "desk/ResearchExcerpt.h"
#include "desk/UITextScale.h"
#include "platform/AppearanceFollower.h"
#include "platform/Settings.h"
#include "platform/SymbolIcon.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

namespace app {

namespace State = desk::CompareCommentaryState;

using corpus::CommentaryEntry;
using corpus::VerseID::book;
using corpus::VerseID::chapter;
using corpus::VerseID::verse;

// --- The view ---

CompareCommentaryView::CompareCommentaryView(desk::LayoutController& controller,
                                             const layout_model::TabDescriptor& tab,
                                             const corpus::CommentaryStore& store, const QString& find,
                                             platform::Settings& settings, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      tab_(tab),
      store_(store),
      settings_(settings),
      dialogs_(CompareExportDialogs::standard()),
      find_(find) {
    setObjectName(QStringLiteral("compareCommentary"));
    // The find text arrives as its own argument, so the value in the state is only remembered
    // here. Without this, the first refresh would take an unchanged state value for a new one and
    // overwrite find_.
    lastStateFind_ = desk::CommentaryTabState::decode(tab.state).compareFind;
    setAutoFillBackground(true);

    const double factor = desk::factor(desk::currentUITextScale(settings_));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(buildBar(factor));
    outer->addWidget(horizontalDivider(this));
    outer->addWidget(buildColumnPicker(factor));
    outer->addWidget(buildColumnsArea(), 1);

    // applyColors uses the reference label, source button, magnifier and Done button, so it must
    // come after the bar is built. It also sets the palette from which rebuild then colours the
    // columns.
    applyColors();
    rebuild();
    platform::AppearanceFollower::follow(this, [this] {
        applyColors();
        // The columns keep their text and size; their colours and links' tint change.
        applyColumnColors();
        const QStringList terms = State::findTerms(find_);
        for (ColumnView& view : views_) drawColumnText(view, terms);
    });
}

QToolButton* CompareCommentaryView::symbolButton(const QString& name, const QString& objectName,
                                                 const QString& help, double size) {
    auto* b = new QToolButton(this);
    b->setObjectName(objectName);
    b->setAutoRaise(true);
    // The button gets no icon here. Its symbol name and size are recorded so that applyColors can
    // draw it, now and again whenever the appearance changes.
    symbolButtons_.append({b, name, size});
    b->setToolTip(help);
    return b;
}

// The verse stepper, the commentators, the find box, export and Done.
QHBoxLayout* CompareCommentaryView::buildBar(double factor) {
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    bar->setSpacing(8);
    auto* stepper = new QHBoxLayout;
    stepper->setSpacing(2);
    auto* previous = symbolButton(QStringLiteral("chevron.left"), QStringLiteral("comparePrevious"),
                                  QStringLiteral("Previous verse"), 12 * factor);
    reference_ = new QLabel(this);
    reference_->setObjectName(QStringLiteral("compareReference"));
    reference_->setFont(uiFont(12 * factor, QFont::DemiBold));
    auto* next = symbolButton(QStringLiteral("chevron.right"), QStringLiteral("compareNext"),
                              QStringLiteral("Next verse"), 12 * factor);
    connect(previous, &QToolButton::clicked, this, [this] { stepVerse(-1); });
    connect(next, &QToolButton::clicked, this, [this] { stepVerse(+1); });
    stepper->addWidget(previous);
    stepper->addWidget(reference_);
    stepper->addWidget(next);
    bar->addLayout(stepper);

    sources_ = menuButton(this, QStringLiteral("compareSources"));
    sources_->setFont(uiFont(12 * factor, QFont::Medium));
    sources_->setToolTip(QStringLiteral("Which commentators to compare"));
    sources_->setAccessibleName(QStringLiteral("Commentators"));
    // The menu starts empty and stays with the button for good. rebuild clears and refills this
    // same menu, and relies on it being there.
    sources_->setMenu(new QMenu(sources_));
    bar->addWidget(sources_);
    bar->addWidget(buildFindBox(factor));
    bar->addStretch(1);

    auto* exportButton = symbolButton(QStringLiteral("square.and.arrow.up"), QStringLiteral("compareExport"),
                                      QStringLiteral("Export this comparison as a PDF"), 13 * factor);
    connect(exportButton, &QToolButton::clicked, this, [this] { exportMarkdown(); });
    bar->addWidget(exportButton);
    auto* doneButton = new QPushButton(QStringLiteral("Done"), this);
    doneButton->setObjectName(QStringLiteral("compareDone"));
    doneButton->setFlat(true);
    doneButton->setFont(uiFont(11 * factor, QFont::Medium));
    done_ = doneButton;
    doneButton->setToolTip(QStringLiteral("Back to one commentator on the chapter"));
    connect(doneButton, &QPushButton::clicked, this, [this] { done(); });
    bar->addWidget(doneButton);
    return bar;
}

QFrame* CompareCommentaryView::buildFindBox(double factor) {
    auto* findBox = new QFrame(this);
    findBox->setObjectName(QStringLiteral("compareFindBox"));
    findBox->setToolTip(QStringLiteral("Ask every column the same question; matches are bold, silence dims"));
    auto* findRow = new QHBoxLayout(findBox);
    findRow->setContentsMargins(7, 3, 7, 3);
    findRow->setSpacing(4);
    auto* glass = new QLabel(findBox);
    glass_ = glass;
    findField_ = new QLineEdit(findBox);
    findField_->setObjectName(QStringLiteral("compareFind"));
    findField_->setPlaceholderText(QStringLiteral("Find within"));
    findField_->setFrame(false);
    findField_->setFont(uiFont(11.5 * factor));
    findField_->setMinimumWidth(90);
    findField_->setMaximumWidth(180);
    findField_->setText(find_);
    clearFind_ = symbolButton(QStringLiteral("xmark.circle.fill"), QStringLiteral("compareFindClear"),
                              QString(), 10 * factor);
    // The clear button keeps its room while hidden: the box must not grow (and shift the bar) on
    // the first letter typed.
    QSizePolicy keepRoom = clearFind_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    clearFind_->setSizePolicy(keepRoom);
    clearFind_->setVisible(!find_.isEmpty());
    connect(clearFind_, &QToolButton::clicked, this, [this] { setFind(QString()); });
    // textEdited fires for the user's typing but not for setText, so setFind can fill the field
    // without coming back through here.
    connect(findField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        find_ = text;
        clearFind_->setVisible(!find_.isEmpty());
        applyFind();
    });
    findBox->setStyleSheet(
        QStringLiteral("#compareFindBox { border-radius: 7px; background: rgba(127,127,127,0.09); }"));
    findRow->addWidget(glass);
    findRow->addWidget(findField_);
    findRow->addWidget(clearFind_);
    return findBox;
}

// "‹", "Columns 1–2 of 4", "›": hidden until not every column fits.
QWidget* CompareCommentaryView::buildColumnPicker(double factor) {
    picker_ = new QWidget(this);
    picker_->setObjectName(QStringLiteral("compareColumnPicker"));
    auto* pickerRow = new QHBoxLayout(picker_);
    pickerRow->setContentsMargins(14, 4, 14, 0);
    pickerRow->setSpacing(4);
    const auto pickerButton = [this, factor](const QString& name, const QString& text, const QString& tip) {
        auto* button = new QToolButton(picker_);
        button->setObjectName(name);
        button->setAutoRaise(true);
        button->setText(text);
        button->setToolTip(tip);
        button->setFont(uiFont(12 * factor, QFont::Medium));
        return button;
    };
    previousColumns_ = pickerButton(QStringLiteral("compareColumnsPrevious"), QStringLiteral("\u2039"),
                                    QStringLiteral("Earlier commentators"));
    nextColumns_ = pickerButton(QStringLiteral("compareColumnsNext"), QStringLiteral("\u203A"),
                                QStringLiteral("Later commentators"));
    pickerLabel_ = new QLabel(picker_);
    pickerLabel_->setObjectName(QStringLiteral("compareColumnsShown"));
    pickerLabel_->setFont(uiFont(10.5 * factor));
    pickerLabel_->setForegroundRole(QPalette::PlaceholderText);
    pickerRow->addWidget(previousColumns_);
    pickerRow->addWidget(pickerLabel_);
    pickerRow->addWidget(nextColumns_);
    pickerRow->addStretch(1);
    // The picker moves by one column, not by a whole page: with two of four showing, columns 1–2
    // are followed by 2–3. Range checks are left to layoutColumns.
    connect(previousColumns_, &QToolButton::clicked, this, [this] { showColumnsFrom(firstShown_ - 1); });
    connect(nextColumns_, &QToolButton::clicked, this, [this] { showColumnsFrom(firstShown_ + 1); });
    picker_->hide();
    return picker_;
}

QScrollArea* CompareCommentaryView::buildColumnsArea() {
    area_ = new QScrollArea(this);
    area_->setObjectName(QStringLiteral("compareColumns"));
    area_->setFrameShape(QFrame::NoFrame);
    // The scroll area does not size its content, so layoutColumns must resize row_ itself after
    // each change.
    area_->setWidgetResizable(false);
    // The columns are laid out within the width; those that do not fit are reached by the picker.
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    row_ = new QWidget;
    row_->setObjectName(QStringLiteral("compareRow"));
    rowLayout_ = new QHBoxLayout(row_);
    rowLayout_->setContentsMargins(14, 14, 14, 14);
    rowLayout_->setSpacing(0);
    rowLayout_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    area_->setWidget(row_);
    return area_;
}

// The page on the text background, the accent reference and Done, the secondary symbols.
void CompareCommentaryView::applyColors() {
    QPalette pal = palette();
    // The automatic background fill paints with the Window role, so the Base colour is copied into
    // that role.
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);
    const double factor = desk::factor(desk::currentUITextScale(settings_));
    const QColor accent = accentColor(this);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    for (const auto& [button, name, size] : symbolButtons_)
        button->setIcon(platform::SymbolIcon::icon(name, size, secondary));
    QPalette accentPalette = reference_->palette();
    accentPalette.setColor(QPalette::WindowText, accent);
    reference_->setPalette(accentPalette);
    sources_->setIcon(platform::SymbolIcon::icon(QStringLiteral("chevron.down"), 8 * factor,
                                                 palette().color(QPalette::WindowText)));
    glass_->setPixmap(
        platform::SymbolIcon::pixmap(QStringLiteral("magnifyingglass"), 10 * factor, secondary));
    done_->setPalette(accentPalette);
    done_->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; padding: 2px 6px; }").arg(accent.name()));
}

void CompareCommentaryView::refresh(const layout_model::TabDescriptor& tab) {
    // The descriptor is stored first because rebuild reads the verse and the sources from tab_.
    tab_ = tab;
    const std::optional<QString> stateFind = desk::CommentaryTabState::decode(tab.state).compareFind;
    // The state's find is applied when it differs from the last one seen in the state, not from
    // what is in the box, so text typed here survives unrelated refreshes. With "grace" in the
    // state and "faith" typed, a refresh that still says "grace" keeps "faith", while one that
    // says "hope" replaces it. A state with no find changes nothing.
    if (stateFind && lastStateFind_ != stateFind) {
        lastStateFind_ = stateFind;
        setFind(*stateFind);
    }
    rebuild();
}

void CompareCommentaryView::setFind(const QString& find) {
    find_ = find;
    // The field is left alone when it already holds this text, since setText would move the cursor
    // to the end.
    if (findField_->text() != find) findField_->setText(find);
    clearFind_->setVisible(!find_.isEmpty());
    applyFind();
}

void CompareCommentaryView::rebuild() {
    const desk::ReaderModel& reader = controller_.reader();
    // The reader's current book and chapter are passed along with the tab, so the compared verse
    // can depend on where the reader is as well as on the tab's state.
    const std::int64_t verseID = State::comparedVerse(tab_, reader.bookNum(), reader.chapterNum());
    const QStringList ids = State::comparedSourceIDs(tab_, store_, settings_, verseID);
    reference_->setText(State::referenceLabel(controller_.reader().canon(), verseID));
    // A refresh that changes neither the verse nor the chosen sources stops here, which keeps the
    // columns and the open menu as they are. builtOnce_ makes the first call go through even if
    // the computed values happen to equal the initial members.
    if (builtOnce_ && verseID == verse_ && ids == ids_) return;
    builtOnce_ = true;
    verse_ = verseID;
    ids_ = ids;
    columns_ = State::columns(store_, ids_, verse_);

    sources_->setText(menuLabel());
    QMenu* menu = sources_->menu();
    menu->clear();
    QList<corpus::CommentarySource> silent;
    const auto addItem = [&](const corpus::CommentarySource& s, const QString& suffix) {
        // Chosen sources get a check mark and the others get spaces of padding, so an item's text
        // alone tells its state.
        const QString title =
            (ids_.contains(s.id) ? QStringLiteral("\u2713 ") : QStringLiteral("    ")) + s.name + suffix;
        // The id is copied for the action, which runs long after this loop has ended.
        const QString id = s.id;
        // The menu is rebuilt by the toggle's own refresh: act after the menu has closed.
        menu->addAction(title, this, [this, id] {
            QMetaObject::invokeMethod(
                this, [this, id] { toggleSource(id); }, Qt::QueuedConnection);
        });
    };
    // Sources with a note on the verse are listed first, in store order. The silent ones follow
    // below a divider but can still be ticked, so a commentator can stay chosen while the verse
    // changes.
    for (const corpus::CommentarySource& s : store_.sources()) {
        if (State::entriesForSource(store_, s.id, verse_).isEmpty())
            silent.append(s);
        else
            addItem(s, QString());
    }
    if (!silent.isEmpty()) {
        menu->addSeparator();
        for (const corpus::CommentarySource& s : silent) addItem(s, QStringLiteral(" (no note here)"));
    }
    rebuildColumns();
}

QString CompareCommentaryView::menuLabel() const {
    // With two commentators chosen from a store of six this reads "2 of 6". Chosen sources count
    // even when they have no note on the verse.
    return QStringLiteral("%1 of %2").arg(ids_.size()).arg(store_.sources().size());
}

QStringList CompareCommentaryView::menuItems() const {
    QStringList items;
    // A divider is returned as a dash, so the list keeps the menu's order and grouping.
    for (QAction* a : sources_->menu()->actions())
        items.append(a->isSeparator() ? QStringLiteral("\u2014") : a->text());
    return items;
}

void CompareCommentaryView::rebuildColumns() {
    // Deleting a column's widget also deletes its labels, text view, cite button and opacity
    // effect. The pointers in views_ dangle from then on, so the list is cleared before anything
    // else can use it.
    for (const ColumnView& v : views_) delete v.widget;
    views_.clear();
    const double factor = desk::factor(desk::currentUITextScale(settings_));
    const double base = desk::ReadingPreferences::layoutBodySize(settings_);
    for (const Column& column : columns_) {
        ColumnView view;
        view.widget = new QWidget(row_);
        view.widget->setObjectName(QStringLiteral("compareColumn.") + column.source.id);
        auto* stack = new QVBoxLayout(view.widget);
        stack->setContentsMargins(0, 0, 16, 0);
        stack->setSpacing(6);
        stack->setAlignment(Qt::AlignTop);
        auto* header = new QHBoxLayout;
        header->setSpacing(6);
        auto* name = new QLabel(column.source.name.toUpper(), view.widget);
        QFont nameFont = uiFont(10 * factor, QFont::DemiBold);
        nameFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        name->setFont(nameFont);
        name->setWordWrap(true);
        view.name = name;
        // The name on a line of its own, wrapping; the range and the match count under it.
        stack->addWidget(name);
        // The range label is optional, and view.range is set just for a column that has one.
        // applyColumnColors tests for that.
        if (const auto range = State::verseRangeLabel(column)) {
            auto* label = new QLabel(*range, view.widget);
            label->setObjectName(QStringLiteral("compareRange"));
            label->setFont(uiFont(10 * factor));
            view.range = label;
            header->addWidget(label, 0, Qt::AlignBaseline);
        }
        header->addStretch(1);
        view.count = new QLabel(view.widget);
        view.count->setObjectName(QStringLiteral("compareCount"));
        view.count->setFont(uiFont(10 * factor));
        // Hidden until applyFind has a count to show.
        view.count->hide();
        header->addWidget(view.count, 0, Qt::AlignBaseline);
        stack->addLayout(header);
        if (column.entries.isEmpty()) {
            auto* none = new QLabel(QStringLiteral("No note on this verse."), view.widget);
            none->setObjectName(QStringLiteral("compareNoNote"));
            none->setFont(DodozadAre::Fonts::reading(false, base + 1));
            view.none = none;
            stack->addWidget(none);
        } else {
            // One note is kept in three forms. The runs are what gets drawn, the plain text made
            // from those runs is where the bold ranges are located, and the cleaned text is what
            // the match count and the citation use.
            view.runs = VaultKit::LinkedText::linkedText(State::columnText(column));
            view.plain = VaultKit::InlineMarkdown::plainText(view.runs);
            view.cleaned = State::cleanedText(column);
            view.text = new LinkedProseView(view.widget);
            view.text->setObjectName(QStringLiteral("compareText"));
            view.text->onLink = [this](const QString& href) { handleLink(href); };
            stack->addWidget(view.text);
            const QString reference = State::referenceLabel(controller_.reader().canon(), verse_);
            // Copied by value into the cite callback, which runs later, when view no longer exists
            // as a local.
            const QString name = column.source.name, cleaned = view.cleaned;
            auto* cite = new CiteMenu(
                controller_, name + QStringLiteral(" on ") + reference, std::nullopt, true,
                [name, reference, cleaned] {
                    return VaultKit::CitationInsertion::block(name, reference, cleaned);
                },
                view.widget);
            cite->setObjectName(QStringLiteral("compareCite"));
            cite->setFont(uiFont(10.5 * factor));
            view.cite = cite;
            stack->addWidget(cite, 0, Qt::AlignRight);
        }
        // Every column needs this effect, with or without a note: applyFind and columnOpacity cast
        // graphicsEffect() and use it unchecked. The widget takes ownership of it.
        view.widget->setGraphicsEffect(new QGraphicsOpacityEffect(view.widget));
        rowLayout_->addWidget(view.widget, 0, Qt::AlignTop);
        views_.append(view);
    }
    // applyFind lays the columns out only if it redrew some text, for instance not when every
    // column is without a note. The explicit layoutColumns call covers that case, as new widgets
    // have no size or visibility yet.
    applyColumnColors();
    applyFind();
    layoutColumns();
}

void CompareCommentaryView::applyColumnColors() {
    const QString accent = QStringLiteral("color: %1;").arg(accentColor(this).name());
    const QString tertiary =
        QStringLiteral("color: %1;").arg(palette().color(QPalette::PlaceholderText).name());
    // The name and count labels exist in every column. The range, the no-note label and the cite
    // button depend on the content, hence the null tests.
    for (const ColumnView& view : views_) {
        view.name->setStyleSheet(accent);
        if (view.range) view.range->setStyleSheet(tertiary);
        view.count->setStyleSheet(tertiary);
        if (view.none) view.none->setStyleSheet(tertiary);
        if (view.cite) view.cite->setLabelColor(accentColor(this));
    }
}

// The column's text with the find's matches in bold; its links take the accent in force.
void CompareCommentaryView::drawColumnText(ColumnView& view, const QStringList& terms) {
    // A column without a note has no text view and nothing to mark.
    if (!view.text) return;
    const double base = desk::ReadingPreferences::layoutBodySize(settings_);
    QList<std::pair<qsizetype, qsizetype>> bold;
    if (!terms.isEmpty())
        for (const desk::TextRange& r : desk::ResearchExcerpt::emphasised(view.plain, terms))
            bold.append({r.start, r.length});
    view.text->setRuns(State::highlightMatches(view.runs, terms), DodozadAre::Fonts::reading(false, base + 2),
                       0.22 * base);
    // Records which ranges are now bold, so that applyFind can tell whether a later find would
    // change the drawing.
    view.bold = bold;
}

void CompareCommentaryView::applyFind() {
    // Recomputes the marks, count and dimming of each column for the current find. No terms means
    // no find: all columns are shown at full strength, without counts.
    const QStringList terms = State::findTerms(find_);
    bool redrawn = false;
    for (ColumnView& view : views_) {
        const int count = terms.isEmpty() ? 0 : State::matchCount(view.cleaned, terms);
        if (view.text) {
            QList<std::pair<qsizetype, qsizetype>> bold;
            if (!terms.isEmpty())
                for (const desk::TextRange& r : desk::ResearchExcerpt::emphasised(view.plain, terms))
                    bold.append({r.start, r.length});
            // Text is redrawn just when the bold ranges differ from those last drawn. Another
            // typed letter that leaves a column's matches as they were costs no redraw there.
            if (view.bold != bold) {
                drawColumnText(view, terms);
                redrawn = true;
            }
        }
        view.count->setText(State::matchLabel(count));
        view.count->setVisible(!terms.isEmpty() && count > 0);
        auto* effect = static_cast<QGraphicsOpacityEffect*>(view.widget->graphicsEffect());
        // A column with three matches stays at 1.0 and one with none drops to 0.4. Clearing the
        // find brings them all back to 1.0.
        effect->setOpacity(terms.isEmpty() || count > 0 ? 1.0 : 0.4);
    }
    // Bold text is wider and may wrap onto more lines, so heights must be measured again after a
    // redraw.
    if (redrawn) layoutColumns();
}

void CompareCommentaryView::showColumnsFrom(qsizetype first) {
    // Any value may be passed, such as -1 from the left button; layoutColumns brings it into
    // range.
    firstShown_ = first;
    layoutColumns();
}

void CompareCommentaryView::layoutColumns() {
    // Covers a call made before buildColumnsArea has created the row.
    if (!row_) return;
    const double factor = desk::factor(desk::currentUITextScale(settings_));
    // The area's own width, less a vertical scroll bar it shows.
    const int areaWidth =
        area_->width() - (area_->verticalScrollBar()->isVisible() ? area_->verticalScrollBar()->width() : 0);
    const ColumnFit fit = State::columnFit(areaWidth, views_.size(), factor);
    // Keeps the last page full: with four columns and two fitting, the first shown is at most 2,
    // so a request for 3 gives columns 3–4. The inner maximum keeps the upper bound from going
    // negative when there are fewer columns than would fit, which std::clamp does not allow.
    firstShown_ = std::clamp<qsizetype>(firstShown_, 0, std::max<qsizetype>(0, views_.size() - fit.shown));
    int height = 0;
    for (qsizetype i = 0; i < views_.size(); ++i) {
        const ColumnView& view = views_.at(i);
        const bool shown = i >= firstShown_ && i < firstShown_ + fit.shown;
        view.widget->setVisible(shown);
        // Hidden columns add nothing to the height, so a long note that is out of view does not
        // make the row scroll.
        if (!shown) continue;
        view.widget->setFixedWidth(fit.width);
        // The layout is brought up to date at the new width first, since the text or labels may
        // have changed since it last ran.
        view.widget->layout()->activate();
        // Wrapped text is as tall as its width makes it, so the height is asked for at this exact
        // width. A layout that does not depend on width answers -1, and the size hint is used
        // instead.
        height = std::max(height, view.widget->layout()->heightForWidth(fit.width) > 0
                                      ? view.widget->layout()->heightForWidth(fit.width)
                                      : view.widget->sizeHint().height());
    }
    const bool picking = fit.shown < views_.size();
    picker_->setVisible(picking);
    if (picking) {
        // Positions are counted from one for the reader: with firstShown_ at 1 and two of four
        // columns showing, the label reads "Columns 2–3 of 4".
        pickerLabel_->setText(QStringLiteral("Columns %1\u2013%2 of %3")
                                  .arg(firstShown_ + 1)
                                  .arg(firstShown_ + fit.shown)
                                  .arg(views_.size()));
        previousColumns_->setEnabled(firstShown_ > 0);
        nextColumns_->setEnabled(firstShown_ + fit.shown < views_.size());
    }
    // The 28 is the row's two margins of 14. Two columns of 300 make a row 628 wide; a tallest
    // column of 700 makes it 728 high, while a short one leaves it filling the viewport.
    row_->resize(28 + fit.width * int(fit.shown), std::max(height + 28, area_->viewport()->height()));
}

void CompareCommentaryView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The number of columns that fit depends on the width, so each resize works it out again.
    layoutColumns();
}

QWidget* CompareCommentaryView::columnWidget(int index) const {
    return index >= 0 && index < views_.size() ? views_.at(index).widget : nullptr;
}

LinkedProseView* CompareCommentaryView::columnText(int index) const {
    // Null for an index out of range, and also for a column that has no note.
    return index >= 0 && index < views_.size() ? views_.at(index).text : nullptr;
}

QString CompareCommentaryView::columnCountLabel(int index) const {
    // isHidden tells whether the label itself was hidden, whatever its parents do. A column
    // scrolled out by the picker therefore still reports its count, which isVisible would deny.
    if (index < 0 || index >= views_.size() || views_.at(index).count->isHidden()) return {};
    return views_.at(index).count->text();
}

double CompareCommentaryView::columnOpacity(int index) const {
    // An index out of range counts as not dimmed.
    if (index < 0 || index >= views_.size()) return 1;
    return static_cast<QGraphicsOpacityEffect*>(views_.at(index).widget->graphicsEffect())->opacity();
}

void CompareCommentaryView::handleLink(const QString& href) {
    // The callback holds a guarded pointer, so a verse is not presented through a controller that
    // has since been destroyed.
    QPointer<desk::LayoutController> controller(&controller_);
    VaultKitEditor::LinkedTextDocument::openLink(href, [controller](std::int64_t id) {
        if (controller) VersePopoverContent::present(id, *controller);
    });
}

// --- Actions ---

void CompareCommentaryView::stepVerse(int delta) {
    // verse_ is not changed here: the step is written to the state, and rebuild must still see the
    // old verse_ to notice the difference. Where there is no verse to step to, nothing is written.
    if (const auto next = State::steppedVerse(verse_, delta, controller_.reader().store()))
        desk::TabStateEdit::edit<desk::CommentaryTabState>(
            &controller_, tab_, [&](auto& state) { state.compareVerse = QString::number(*next); });
}

void CompareCommentaryView::toggleSource(const QString& id) {
    const auto next = State::toggledSources(ids_, id, store_);
    // No result means the toggle is refused, and neither the setting nor the tab is touched.
    if (!next) return;
    const QString joined = next->join(u',');
    // The choice is saved twice as the same comma-joined list: in the settings, which
    // comparedSourceIDs is also given, and in this tab's state. The setting goes first, so it is
    // already current if the edit leads to a refresh.
    settings_.setValue(State::compareSourcesSetting, joined);
    desk::TabStateEdit::edit<desk::CommentaryTabState>(&controller_, tab_,
                                                       [&](auto& state) { state.compareSources = joined; });
}

void CompareCommentaryView::done() {
    // The view does not close itself. It clears the compare flag and leaves the switch back to the
    // chapter to the tab that shows it.
    desk::TabStateEdit::edit<desk::CommentaryTabState>(&controller_, tab_,
                                                       [](auto& state) { state.compares = false; });
}

}  // namespace app
