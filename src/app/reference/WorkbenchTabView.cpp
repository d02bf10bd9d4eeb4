/*
 * Looks up words of the Strong's lexicon and shows one of three pages: a hint, the list of matches
 * or a single entry. Text typed in the field goes through search(), and a chosen row or the tab's
 * position goes through select(), which loads the entry with its occurrences and vocabulary state
 * into members. The render methods then draw from those members and can be run again at any time,
 * as they are on changes of settings, vault and appearance. The coverage panel beneath is
 * independent of the entry and follows the reader's book or a pinned one. Failed store reads give
 * empty values, so the drawing code copes with missing data.
 */
#include "app/reference/WorkbenchTabView.h"

#include "DodozadAre/ChromeColors.h"
#include "DodozadAre/Fonts.h"
#include "VaultKit/NoteScaffold.h"
#include "VaultKit/VaultModel.h"
#include "VaultKitEditor/LinkedTextDocument.h"
#include "app/notes/EmptyStateView.h"
#include "app/popovers/UIFont.h"
#include "app/popovers/VersePopoverContent.h"
#include "app/reference/ProseView.h"
#include "app/reference/WorkbenchHeader.h"
#include "app/tabs/PaneEnvironment.h"
#include "app/tabs/TabParts.h"
#include "corpus/KJVStore.h"
#include "corpus/StrongsStore.h"
#include "corpus/VerseRef.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/ReadingPreferences.h"
#include "desk/StoreRegistry.h"
#include "desk/TabStateEdit.h"
#include "desk/UITextScale.h"
#include "desk/WordLookup.h"
#include "desk/WorkbenchTabState.h"
#include "platform/AppearanceFollower.h"
#include "platform/Settings.h"
#include "platform/SymbolIcon.h"

#include <QAbstractListModel>
#include <QButtonGroup>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

namespace app {

namespace {

// The caller sets the text. The object name is more than a tag for styling: articleHeadings()
// finds its labels by it.
QLabel* label(QWidget* parent, const QString& name, const QFont& font, TextTone tone, const QWidget* source) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFont(font);
    setTextTone(l, tone, source);
    return l;
}

// Only the first character after white space is raised and the rest stays as it is: "biblical
// hebrew" becomes "Biblical Hebrew", while the part after a hyphen is left alone.
QString titleCased(const QString& text) {
    QString out = text;
    bool start = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            start = true;
        } else if (start) {
            c = c.toUpper();
            start = false;
        }
    }
    return out;
}

// A row of the occurrence list: the reference over two lines of the verse, the whole of it a button.
// The verse's text with the marked words in bold and the accent colour, as rich text.
QString markedVerse(const QString& text, const QList<desk::TextRange>& marks, const QColor& accent) {
    // The marks count characters of the unescaped text, so each piece is cut first and escaped
    // afterwards; escaping the whole verse at once would shift the positions. In "Abel was a
    // keeper", a mark at 11 of length 6 makes "keeper" bold and leaves "Abel was a " as it was.
    QString html;
    qsizetype at = 0;
    for (const desk::TextRange& mark : marks) {
        // The marks are expected in ascending order. One that starts before `at` would repeat text
        // already written: after a mark at 4 of length 6, `at` is 10 and a mark at 6 is passed
        // over. One that runs past the end is passed over too.
        if (mark.start < at || mark.start + mark.length > text.size()) continue;
        html += text.mid(at, mark.start - at).toHtmlEscaped();
        html += QStringLiteral("<b style=\"color:%1\">").arg(accent.name()) +
                text.mid(mark.start, mark.length).toHtmlEscaped() + QStringLiteral("</b>");
        at = mark.start + mark.length;
    }
    return html + text.mid(at).toHtmlEscaped();
}

// A button without text of its own whose face is two labels in a layout. It has no Q_OBJECT, so
// the lookups below search for QPushButton with this object name and cast the result; the name
// must therefore stay reserved for this class.
class OccurrenceRow : public QPushButton {
public:
    // `marks`: where the entry's English rendering stands in `text` ("keeper" in Gen 4:2).
    OccurrenceRow(const QString& reference, const QString& text, const QList<desk::TextRange>& marks,
                  const QFont& referenceFont, const QFont& textFont, const QWidget* toneSource,
                  QWidget* parent)
        : QPushButton(parent) {
        setObjectName(QStringLiteral("workbenchOccurrence"));
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding: 0; }"));
        auto* stack = new QVBoxLayout(this);
        stack->setContentsMargins(0, 2, 0, 2);
        stack->setSpacing(1);
        reference_ = label(this, QStringLiteral("workbenchOccurrenceReference"), referenceFont,
                           TextTone::accent, toneSource);
        reference_->setText(reference);
        auto* verse = new QLabel(this);
        verse->setFont(textFont);
        verse->setWordWrap(true);
        // Two lines and a small margin: a line spacing of 18 allows 38. A longer verse is cut off
        // there, which keeps the rows of a long list low.
        verse->setMaximumHeight(QFontMetrics(textFont).lineSpacing() * 2 + 2);
        verse->setObjectName(QStringLiteral("workbenchOccurrenceText"));
        // A verse without marks stays plain text, so its characters need no escaping.
        if (marks.isEmpty()) {
            verse->setTextFormat(Qt::PlainText);
            verse->setText(text);
        } else {
            verse->setTextFormat(Qt::RichText);
            // The accent becomes part of the text as a fixed colour and does not follow the
            // palette; a change of appearance therefore needs new rows, which the view builds with
            // renderOccurrences().
            verse->setText(markedVerse(text, marks, DodozadAre::chrome::accent(toneSource->palette())));
        }
        for (const desk::TextRange& mark : marks) marked_ << text.mid(mark.start, mark.length);
        // Without this the labels would lie over the button and could take the clicks and the
        // hover meant for it.
        for (QLabel* l : {reference_, verse}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
        stack->addWidget(reference_);
        stack->addWidget(verse);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    QString reference() const { return reference_->text(); }
    const QStringList& marked() const { return marked_; }
    // QPushButton would work out its size from its own empty text, so both hints come from the
    // layout with the two labels.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

private:
    QLabel* reference_;
    QStringList marked_;
};
}  // namespace

// The result rows: lemma, transliteration, number and the definition trailing.
class WorkbenchResultModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // The reset tells the view to drop its selection and read all rows again; the list must change
    // between the two calls and nowhere else.
    void setEntries(QList<corpus::StrongsEntry> entries) {
        beginResetModel();
        entries_ = std::move(entries);
        endResetModel();
    }
    const QList<corpus::StrongsEntry>& entries() const { return entries_; }
    int rowCount(const QModelIndex& parent) const override {
        // The list is flat: a valid parent is a row, and rows have no children.
        return parent.isValid() ? 0 : static_cast<int>(entries_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= entries_.size()) return {};
        if (role == Qt::DisplayRole) return entries_.at(index.row()).lemma;
        // The id travels with the row so that a click can call select() without knowing the row
        // number.
        if (role == Qt::UserRole) return entries_.at(index.row()).id;
        return {};
    }

private:
    QList<corpus::StrongsEntry> entries_;
};

namespace {
// Draws a row straight from the model's entries, using the index's row as position. The list must
// therefore show this model directly; a sorting or filtering proxy between them would make it
// paint the wrong entries.
class ResultDelegate : public QStyledItemDelegate {
public:
    ResultDelegate(const WorkbenchResultModel* model, double factor, QObject* parent)
        : QStyledItemDelegate(parent), model_(model) {
        lemma_ = uiFont(15 * factor, QFont::Medium);
        translit_ = uiFont(11.5 * factor);
        number_ = uiFont(10 * factor);
        definition_ = uiFont(11 * factor);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // The lemma, the largest font, sets the height, with five pixels above and five below;
        // paint() starts from the same five. The index plays no part, which is what lets the list
        // treat its rows as equally high.
        return {200, QFontMetrics(lemma_).height() + 10};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // With the text removed the style draws just the background and the selection; otherwise
        // the lemma from DisplayRole would appear under the parts drawn here.
        opt.text.clear();
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const corpus::StrongsEntry& e = model_->entries().at(index.row());
        const QPalette& palette = opt.palette;
        const bool selected = opt.state & QStyle::State_Selected;
        // On the selection the graded text colours could become unreadable, so a selected row uses
        // the highlight's text colour throughout.
        const QColor primary =
            selected ? palette.color(QPalette::HighlightedText) : DodozadAre::chrome::primary(palette);
        const QColor secondary = selected ? primary : DodozadAre::chrome::secondary(palette);
        const QColor tertiary = selected ? primary : DodozadAre::chrome::tertiary(palette);
        QRect r = opt.rect.adjusted(10, 0, -10, 0);
        const int baseline = r.top() + 5 + QFontMetrics(lemma_).ascent();
        int x = r.left();
        // `x` moves past the text and a gap of 10, so each part starts where the one before ended.
        const auto draw = [&](const QFont& font, const QColor& color, const QString& text) {
            painter->setFont(font);
            painter->setPen(color);
            painter->drawText(QPoint(x, baseline), text);
            x += QFontMetrics(font).horizontalAdvance(text) + 10;
        };
        painter->save();
        draw(lemma_, primary, e.lemma);
        draw(translit_, secondary, e.translit);
        draw(number_, tertiary, e.id);
        // `x` already includes a gap of 10, and 2 more make the distance to the definition at
        // least 12. With the right edge at 600 and `x` at 300 the room is 298; with `x` at 580 it
        // is 18 and the definition is left out. The cap of 420 keeps it from filling a wide row.
        const int room = std::min(420, r.right() - (x + 12 - 10));
        if (room > 20) {
            const QFontMetrics metrics(definition_);
            // The definition may have several lines, but this is drawn as one, so line breaks
            // become spaces. The replacement works on a copy, not on the model's entry.
            const QString text =
                metrics.elidedText(QString(e.definition).replace(u'\n', u' '), Qt::ElideRight, room);
            painter->setFont(definition_);
            painter->setPen(secondary);
            // The start is found from the cut text's own width, so definitions of different
            // lengths end at the same right edge.
            painter->drawText(QPoint(r.right() - metrics.horizontalAdvance(text), baseline), text);
        }
        painter->restore();
    }

private:
    const WorkbenchResultModel* model_;
    QFont lemma_, translit_, number_, definition_;
};
}  // namespace

// The parts are built before any signal is connected or entry selected, because search(), select()
// and the render methods use the widgets without checking them. The search bar comes first, since
// column() gives null before it.
WorkbenchTabView::WorkbenchTabView(const PaneEnvironment& env, const layout_model::Pane&,
                                   const layout_model::TabDescriptor& tab, QWidget* parent)
    : ReferenceTabBody(env, tab, parent) {
    setObjectName(QStringLiteral("workbenchTab"));
    QHBoxLayout* bar = buildSearchBar();
    field_ = makeSearchField(QStringLiteral("workbenchSearch"),
                             QStringLiteral("Search lemma, transliteration, gloss, or G/H number"));
    field_->setAccessibleName(QStringLiteral("Word workbench search"));
    bar->addWidget(field_);

    main_ = new QStackedWidget(this);
    column()->addWidget(main_, 1);
    empty_ = new EmptyStateView(QStringLiteral("scroll"), QStringLiteral("Look up a word"),
                                QStringLiteral("Try “faith”, “agape”, or “H7225”."), {}, main_);
    empty_->setObjectName(QStringLiteral("workbenchEmpty"));
    main_->addWidget(empty_);
    main_->addWidget(buildResultList());
    main_->addWidget(buildEntryPage());

    column()->addWidget(horizontalDivider(this));
    column()->addWidget(buildCoveragePanel());

    // textChanged also fires for text set by the program, so setQuery() takes the same path as
    // typing.
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        query_ = text;
        search();
    });
    // Return repeats the current query. With several matches and an entry open, this closes the
    // entry and brings the list back.
    connect(field_, &QLineEdit::returnPressed, this, &WorkbenchTabView::search);
    if (controller_) {
        // The panel follows the reader's book while no book is pinned.
        connect(&controller_->reader(), &desk::ReaderModel::bookNumChanged, this,
                [this] { renderCoverage(); });
        if (VaultKit::VaultModel* vault = controller_->vault())
            connect(vault, &VaultKit::VaultModel::vaultURLChanged, this, [this] { renderHeader(); });
    }
    // The body size is read at each drawing, so a new one just needs renderEntry(). The interface
    // scale is different: `factor_` is fixed when the tab is built.
    connect(settings_, &platform::Settings::changed, this, [this](const QString& key) {
        if (key == u"bodySize" && entry_) renderEntry();
    });

    applyIcons();
    // First appearance: the position's entry.
    if (tab_.position) select(*tab_.position);
    renderMain();
    renderCoverage();
    // The labels follow by themselves; the symbols are tinted here.
    platform::AppearanceFollower::follow(this, [this] {
        applyIcons();
        if (entry_) renderHeader();
        // The marked words are drawn in the accent of the appearance in force.
        if (entry_) renderOccurrences();
    });
}

QListView* WorkbenchTabView::buildResultList() {
    model_ = new WorkbenchResultModel(this);
    list_ = new QListView(main_);
    list_->setObjectName(QStringLiteral("workbenchResults"));
    list_->setModel(model_);
    list_->setItemDelegate(new ResultDelegate(model_, factor_, list_));
    // The list measures one row and uses its height for the rest, which spares it a measurement
    // per match.
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setCursor(Qt::PointingHandCursor);
    const auto openRow = [this](const QModelIndex& index) { select(index.data(Qt::UserRole).toString()); };
    // `clicked` serves the mouse and `activated` the keyboard; both take the id from the row and
    // open that entry.
    connect(list_, &QListView::clicked, this, openRow);
    connect(list_, &QListView::activated, this, openRow);
    return list_;
}

// The chosen entry: back to the results, its header, pronunciation and definition, the articles
// on it, and its occurrences.
QScrollArea* WorkbenchTabView::buildEntryPage() {
    const ScrollingPage page = scrollingPage(main_, QStringLiteral("workbenchEntry"), 10);
    scroll_ = page.scroll;
    QVBoxLayout* column = page.column;
    back_ = new QToolButton(page.widget);
    back_->setObjectName(QStringLiteral("workbenchBack"));
    back_->setAutoRaise(true);
    back_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    back_->setFont(uiFont(10.5 * factor_, QFont::Medium));
    setTextTone(back_, TextTone::accent, this);
    connect(back_, &QToolButton::clicked, this, &WorkbenchTabView::backToResults);
    column->addWidget(back_, 0, Qt::AlignLeft);
    column->addWidget(buildEntryHeader(page.widget));
    column->addLayout(buildPronunciation(page.widget));
    column->addWidget(horizontalDivider(page.widget));
    definition_ = new QLabel(page.widget);
    definition_->setObjectName(QStringLiteral("workbenchDefinition"));
    definition_->setWordWrap(true);
    definition_->setTextFormat(Qt::PlainText);
    definition_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(definition_);
    // The articles and, further down, the occurrence rows have containers of their own. They can
    // be emptied and refilled for each entry while their place in the column stays the same.
    articles_ = new QWidget(page.widget);
    articlesLayout_ = new QVBoxLayout(articles_);
    articlesLayout_->setContentsMargins(0, 0, 0, 0);
    articlesLayout_->setSpacing(10);
    column->addWidget(articles_);
    column->addWidget(horizontalDivider(page.widget));
    column->addLayout(buildOccurrencesHeader(page.widget));
    rows_ = new QWidget(page.widget);
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(6);
    column->addWidget(rows_);
    more_ =
        label(page.widget, QStringLiteral("workbenchMore"), uiFont(10.5 * factor_), TextTone::tertiary, this);
    column->addWidget(more_);
    // The stretch takes the spare height, so a short entry stays at the top of the page instead of
    // being spread over it. The page goes to the scroll area once its parts are in place.
    column->addStretch(1);
    scroll_->setWidget(page.widget);
    return scroll_;
}

// The lemma, its transliteration and number, with the word's note and the vocabulary status.
WorkbenchHeader* WorkbenchTabView::buildEntryHeader(QWidget* page) {
    header_ = new WorkbenchHeader(uiFont(26 * factor_, QFont::DemiBold), uiFont(15 * factor_),
                                  uiFont(10.5 * factor_), page);
    setTextTone(header_->lemmaLabel(), TextTone::primary, this);
    setTextTone(header_->translitLabel(), TextTone::secondary, this);
    setTextTone(header_->numberLabel(), TextTone::tertiary, this);
    noteButton_ = new QToolButton(page);
    noteButton_->setObjectName(QStringLiteral("workbenchWordNote"));
    noteButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    noteButton_->setFont(uiFont(11 * factor_));
    connect(noteButton_, &QToolButton::clicked, this, &WorkbenchTabView::openWordNote);
    pickerWidget_ = new QWidget(page);
    pickerWidget_->setObjectName(QStringLiteral("workbenchStatus"));
    pickerWidget_->setAccessibleName(QStringLiteral("Vocabulary status"));
    // The fixed width is also what the header's measurement recognises; it then uses 230 whatever
    // the three buttons would prefer.
    pickerWidget_->setFixedWidth(230);
    auto* pickerRow = new QHBoxLayout(pickerWidget_);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(0);
    picker_ = new QButtonGroup(pickerWidget_);
    picker_->setExclusive(true);
    const std::pair<const char*, const char*> options[] = {
        {"Unmarked", "none"}, {"Learning", "learning"}, {"Known", "known"}};
    for (const auto& [title, value] : options) {
        auto* button = new QToolButton(pickerWidget_);
        button->setObjectName(QStringLiteral("workbenchStatus_") + QString::fromLatin1(value));
        button->setText(QString::fromLatin1(title));
        button->setCheckable(true);
        // The value for the store travels as a property, separate from the title on the button.
        // renderPicker() compares the same property with statusGet() to find the button to check.
        button->setProperty("statusValue", QString::fromLatin1(value));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setFont(uiFont(11 * factor_));
        picker_->addButton(button);
        pickerRow->addWidget(button);
    }
    // buttonClicked reports clicks and not setChecked(), so drawing the stored status in
    // renderPicker() does not write it back to the store.
    connect(picker_, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* button) { statusSet(button->property("statusValue").toString()); });
    // Both controls were created on the page; here they become children of the header, which
    // places them from now on.
    header_->setControls(noteButton_, pickerWidget_);
    return header_;
}

QHBoxLayout* WorkbenchTabView::buildPronunciation(QWidget* page) {
    constexpr TextTone secondary = TextTone::secondary;
    auto* pronunciation = new QHBoxLayout;
    pronunciation->setSpacing(12);
    const QFont small = uiFont(10.5 * factor_);
    auto* speaker = new QLabel(page);
    // The label stays empty here: applyIcons() gives it its picture, which depends on the colours
    // in force.
    speaker_ = speaker;
    pronounce_ = label(page, QStringLiteral("workbenchPronounce"), small, secondary, this);
    auto* speech = new QHBoxLayout;
    speech->setSpacing(4);
    speech->addWidget(speaker);
    speech->addWidget(pronounce_);
    pronunciation->addLayout(speech);
    partOfSpeech_ = label(page, QStringLiteral("workbenchPartOfSpeech"), small, secondary, this);
    language_ = label(page, QStringLiteral("workbenchLanguage"), small, secondary, this);
    badge_ = label(page, QStringLiteral("workbenchBadge"), small, TextTone::accent, this);
    pronunciation->addWidget(partOfSpeech_);
    pronunciation->addWidget(language_);
    pronunciation->addWidget(badge_);
    pronunciation->addStretch(1);
    return pronunciation;
}

// "Occurrences" and the book filter.
QHBoxLayout* WorkbenchTabView::buildOccurrencesHeader(QWidget* page) {
    auto* occurrences = new QHBoxLayout;
    occurrences->setSpacing(10);
    occurrencesHeader_ = label(page, QStringLiteral("workbenchOccurrencesHeader"),
                               uiFont(13 * factor_, QFont::DemiBold), TextTone::primary, this);
    bookFilter_ = menuButton(page, QStringLiteral("workbenchBookFilter"));
    bookFilter_->setFont(uiFont(11 * factor_, QFont::Medium));
    setTextTone(bookFilter_, TextTone::accent, this);
    // The menu starts empty. renderOccurrences() fills it, because its books, counts and tick
    // depend on the entry and the chosen filter.
    bookFilterMenu_ = new QMenu(bookFilter_);
    bookFilter_->setMenu(bookFilterMenu_);
    occurrences->addWidget(occurrencesHeader_);
    occurrences->addWidget(bookFilter_);
    occurrences->addStretch(1);
    return occurrences;
}

// The reader's coverage of a book's vocabulary, under the page.
QWidget* WorkbenchTabView::buildCoveragePanel() {
    const QFont small = uiFont(10.5 * factor_);
    // The panel belongs to the tab and not to the stacked pages, so it stays in view whichever
    // page is shown.
    coverage_ = new QWidget(this);
    coverage_->setObjectName(QStringLiteral("workbenchCoverage"));
    auto* panel = new QHBoxLayout(coverage_);
    panel->setContentsMargins(10, 5, 10, 5);
    panel->setSpacing(10);
    coverageButton_ = menuButton(coverage_, QStringLiteral("workbenchCoverageBook"));
    coverageButton_->setFont(uiFont(10.5 * factor_, QFont::DemiBold));
    setTextTone(coverageButton_, TextTone::secondary, this);
    coverageMenu_ = new QMenu(coverageButton_);
    coverageButton_->setMenu(coverageMenu_);
    lemmaCount_ = label(coverage_, QStringLiteral("workbenchLemmaCount"), small, TextTone::secondary, this);
    encountered_ = label(coverage_, QStringLiteral("workbenchEncountered"), small, TextTone::secondary, this);
    known_ = label(coverage_, QStringLiteral("workbenchKnown"), small, TextTone::accent, this);
    panel->addWidget(coverageButton_);
    panel->addWidget(lemmaCount_);
    panel->addWidget(encountered_);
    panel->addWidget(known_);
    panel->addStretch(1);
    return coverage_;
}

// The symbols are rendered in a fixed colour and have to be made again when the appearance
// changes. The note button's symbol is missing here because it depends on whether a note exists;
// renderHeader() sets it.
void WorkbenchTabView::applyIcons() {
    const QColor accent = DodozadAre::chrome::accent(palette()),
                 secondary = DodozadAre::chrome::secondary(palette());
    back_->setIcon(platform::SymbolIcon::icon(QStringLiteral("chevron.left"), 10.5 * factor_, accent));
    // A label takes a plain pixmap, so it is made for the screen's pixel ratio; otherwise it would
    // look blurred on a scaled display.
    speaker_->setPixmap(platform::SymbolIcon::pixmap(QStringLiteral("speaker.wave.2"), 10.5 * factor_,
                                                     secondary, platform::SymbolIcon::Weight::regular,
                                                     devicePixelRatioF()));
    bookFilter_->setIcon(platform::SymbolIcon::icon(QStringLiteral("chevron.down"), 7 * factor_, accent,
                                                    platform::SymbolIcon::Weight::semibold));
    coverageButton_->setIcon(platform::SymbolIcon::icon(QStringLiteral("chevron.down"), 7 * factor_,
                                                        secondary, platform::SymbolIcon::Weight::semibold));
}

WorkbenchTabView::~WorkbenchTabView() = default;

// Without a controller there are no stores, so the callers check this result for null each time
// and then show empty values.
corpus::StrongsStore* WorkbenchTabView::strongs() const { return stores_ ? stores_->strongs() : nullptr; }
corpus::VocabStore* WorkbenchTabView::vocab() const { return stores_ ? stores_->vocab() : nullptr; }

void WorkbenchTabView::refresh(const layout_model::Pane&, const layout_model::TabDescriptor& tab) {
    // The old position is kept before `tab_` is replaced. An entry is loaded again just when the
    // position changed, so an ordinary redraw does not throw away the one the reader opened from a
    // search. A position that was cleared leaves the entry as it is.
    const std::optional<QString> oldPosition = tab_.position;
    tab_ = tab;
    if (tab_.position != oldPosition && tab_.position) select(*tab_.position);
    // The word note and the coverage are worked out again at every redraw.
    renderHeader();
    renderCoverage();
}

// --- Search and entry ---

void WorkbenchTabView::setQuery(const QString& query) { field_->setText(query); }

// Runs the query and decides what stays open. One match opens at once, several close the current
// entry and show the list, and none closes it and shows the hint; with an empty query an open
// entry is kept unless a single match replaces it.
void WorkbenchTabView::search() {
    QList<corpus::StrongsEntry> found;
    if (corpus::StrongsStore* s = strongs()) {
        found = storeQuery("workbench search", [&] { return s->search(query_, searchLimit); });
    }
    results_ = found;
    model_->setEntries(results_);
    if (results_.size() == 1) {
        // A single match that is already open is not loaded again, which would reset its book
        // filter and scroll position while the reader is still typing.
        if (!entry_ || entry_->id != results_.first().id) select(results_.first().id);
        renderMain();
        return;
    }
    if (!query_.isEmpty()) entry_.reset();
    renderMain();
}

// Loads everything the entry page shows. A missing store or unknown id returns before any member
// changes, so the page keeps its previous entry. Both render calls come last, when the members all
// belong to the new entry.
void WorkbenchTabView::select(const QString& id) {
    corpus::StrongsStore* s = strongs();
    if (!s) return;
    const std::optional<corpus::StrongsEntry> e = storeQuery("workbench entry", [&] { return s->entry(id); });
    if (!e) return;
    ++selectCount_;
    entry_ = e;
    // A new entry starts with the whole Bible; a book chosen for the previous word might not
    // contain this one.
    occurrenceBook_.reset();
    occurrenceBooks_ = storeQuery("workbench occurrencesByBook", [&] { return s->occurrencesByBook(e->id); });
    occurrenceIDs_ = storeQuery("workbench occurrences",
                                [&] { return s->occurrences(e->id, std::nullopt, occurrenceLimit); });
    occurrenceTotal_ =
        storeQuery("workbench occurrenceCount", [&] { return s->occurrenceCount(e->id, std::nullopt); });
    // Cleared first, so that without a vocabulary store the previous word's status and count do
    // not appear on this one.
    status_.reset();
    encounterCount_ = 0;
    if (corpus::VocabStore* v = vocab()) {
        status_ = storeQuery("workbench status", [&] { return v->status(e->id); });
        encounterCount_ = storeQuery("workbench encounterCount", [&] { return v->encounterCount(e->id); });
    }
    // An entry opened by position, without a search, becomes its own single result. The back
    // button needs at least two results and so stays hidden.
    if (results_.isEmpty()) {
        results_ = {*e};
        model_->setEntries(results_);
    }
    // The page is filled before renderMain() brings it to the front.
    renderEntry();
    renderMain();
}

// An absent `book` means the whole Bible. The list and the total are narrowed together, while
// `occurrenceBooks_` is kept, because the filter menu goes on offering every book with its count.
void WorkbenchTabView::reloadOccurrences(std::optional<std::int64_t> book) {
    corpus::StrongsStore* s = strongs();
    if (!s || !entry_) return;
    occurrenceBook_ = book;
    occurrenceIDs_ = storeQuery("workbench occurrences",
                                [&] { return s->occurrences(entry_->id, book, occurrenceLimit); });
    occurrenceTotal_ =
        storeQuery("workbench occurrenceCount", [&] { return s->occurrenceCount(entry_->id, book); });
    renderOccurrences();
}

QString WorkbenchTabView::articleHeading(const QString& source) {
    // The lexicon database names its sources; only Thayer's is stored under a short id.
    return source == u"thayer" ? QStringLiteral("Thayer’s Greek Lexicon") : source;
}

QList<std::pair<QString, QString>> WorkbenchTabView::articles() const {
    corpus::StrongsStore* s = strongs();
    if (!s || !entry_) return {};
    // The articles are not kept in a member: renderEntry() reads them again each time it draws.
    return storeQuery("workbench lexiconArticles", [&] { return s->lexiconArticles(entry_->id); });
}

// Gives nothing when there is no controller or the canon lacks the number. The callers choose
// their own substitute, such as "?" in a reference or "Book 5" in the filter menu.
std::optional<QString> WorkbenchTabView::bookName(std::int64_t book) const {
    if (!controller_) return std::nullopt;
    if (const corpus::Book* b = controller_->reader().store().canon().book(book)) return b->name;
    return std::nullopt;
}

void WorkbenchTabView::occurrenceOpen(std::int64_t v) {
    if (controller_) controller_->navigator().navigateToVerseID(v);
}

bool WorkbenchTabView::handleURL(const QString& href) {
    // The handlers are read at the moment of the click, so one set after the articles were drawn
    // is used as well. The verse presenter is checked because calling an empty std::function
    // throws.
    return VaultKitEditor::LinkedTextDocument::openLink(
        href,
        [this](std::int64_t id) {
            if (presentVerse_) presentVerse_(id);
        },
        openExternal_);
}

void WorkbenchTabView::backToResults() {
    // `results_` and the query are kept, so renderMain() finds the list of matches again without a
    // new search.
    entry_.reset();
    renderMain();
}

// --- Vocabulary, word notes, coverage ---

QString WorkbenchTabView::statusGet() const {
    // An absent status has the same text as the value of the "Unmarked" button, so the picker has
    // a button to check in this case too.
    if (!status_) return QStringLiteral("none");
    return corpus::VocabStore::rawValue(*status_);
}

// The choice is taken over first and stored afterwards. If the write throws, the status is read
// back from the store, and the picker drawn at the end shows that one; a failed reading gives no
// status.
void WorkbenchTabView::statusSet(const QString& value) {
    const std::optional<corpus::VocabStore::Status> chosen = corpus::VocabStore::statusFromRaw(value);
    status_ = chosen;
    if (entry_)
        if (corpus::VocabStore* v = vocab()) {
            // Caught here rather than left to storeQuery(), because a failed write needs more than
            // a log entry and an empty value.
            try {
                v->setStatus(entry_->id, chosen);
            } catch (const std::exception& e) {
                qCWarning(desk::deskLog)
                    << "workbench setStatus failed, the stored status shown:" << e.what();
                // Show what is stored, not a choice that was lost.
                status_ = storeQuery("workbench status", [&] { return v->status(entry_->id); });
            }
        }
    renderPicker();
    // The coverage counts the words marked known: it changes with this choice.
    renderCoverage();
}

QString WorkbenchTabView::wordNoteTitle() const {
    // Both the lookup of a note and its creation use this title, which is how a note made here is
    // found again later. The id keeps words with the same transliteration apart.
    return entry_ ? VaultKit::NoteScaffold::wordStudyTitle(entry_->translit, entry_->id) : QString();
}

std::optional<QString> WorkbenchTabView::existingWordNote() const {
    VaultKit::VaultModel* vault = controller_ ? controller_->vault() : nullptr;
    if (!vault || !entry_) return std::nullopt;
    return vault->existingNotePath(QStringLiteral("Words"), wordNoteTitle());
}

// The verse id carries book, chapter and number together and is decoded first. A book without a
// name gives "?" and the chapter and verse are still shown.
QString WorkbenchTabView::occurrenceReference(std::int64_t v) const {
    const corpus::VerseRef ref = corpus::VerseRef::decode(v);
    return VaultKit::NoteScaffold::referenceLabel(bookName(ref.book).value_or(QStringLiteral("?")),
                                                  static_cast<int>(ref.chapter), static_cast<int>(ref.verse));
}

// An existing note is opened as it is, so pressing the button again does not create a second one.
// Otherwise a note is created from the entry, and it opens if the vault gives back a path.
void WorkbenchTabView::openWordNote() {
    if (!controller_ || !entry_) return;
    if (const std::optional<QString> existing = existingWordNote()) {
        controller_->opener().openNote(*existing);
        return;
    }
    VaultKit::VaultModel* vault = controller_->vault();
    if (!vault) return;
    QStringList references;
    // The references come from the occurrences loaded at the moment, so a book filter narrows
    // them; there are at most `noteReferences`, or fewer for a rare word.
    for (qsizetype i = 0; i < std::min<qsizetype>(noteReferences, occurrenceIDs_.size()); ++i)
        references << occurrenceReference(occurrenceIDs_.at(i));
    const QString body = VaultKit::NoteScaffold::wordStudyNote(entry_->lemma, entry_->translit, entry_->id,
                                                               entry_->definition, references);
    if (const std::optional<QString> path = vault->createNote(QStringLiteral("Words"), wordNoteTitle(), body))
        controller_->opener().openNote(*path);
    // Drawn again so that the button now offers to open the note instead of creating one.
    renderHeader();
}

// The pinned book lives in the tab's own state, not in a member of the view. No value means that
// the panel follows the reader.
std::optional<std::int64_t> WorkbenchTabView::coverageBookParam() const {
    return desk::WorkbenchTabState::decode(tab_.state).vocabBook;
}

// Needs a controller, which renderCoverage() checks before calling. A pinned number the canon does
// not know falls back to the reader's current book.
corpus::Book WorkbenchTabView::coverageBook() const {
    if (const std::optional<std::int64_t> n = coverageBookParam())
        if (const corpus::Book* b = controller_->reader().store().canon().book(*n)) return *b;
    return controller_->reader().currentBook();
}

// Removing the pin lets the panel follow the reader again. Neither this nor chooseCoverageBook()
// draws anything; refresh() works out the panel from the state of the tab it is given.
void WorkbenchTabView::followReaderAction() {
    desk::TabStateEdit::edit<desk::WorkbenchTabState>(controller_, tab_,
                                                      [](auto& state) { state.vocabBook.reset(); });
}

void WorkbenchTabView::chooseCoverageBook(std::int64_t book) {
    desk::TabStateEdit::edit<desk::WorkbenchTabState>(controller_, tab_,
                                                      [&](auto& state) { state.vocabBook = book; });
}

QString WorkbenchTabView::percentText(std::int64_t count, std::int64_t total) {
    // A book without lemmas would divide by zero. Otherwise the share is rounded to a whole
    // number: 1 of 3 gives 33%, 2 of 3 gives 67%, and 1 of 300 gives 0% although the count is not
    // zero.
    if (total == 0) return QStringLiteral("0%");
    const double share = static_cast<double>(count) / static_cast<double>(total) * 100.0;
    return QString::number(static_cast<std::int64_t>(std::round(share))) + u'%';
}

// --- Drawing ---

bool WorkbenchTabView::showsEntry() const { return main_->currentWidget() == scroll_; }
bool WorkbenchTabView::showsResults() const { return main_->currentWidget() == list_; }
bool WorkbenchTabView::showsEmptyState() const { return main_->currentWidget() == empty_; }

QList<QStringList> WorkbenchTabView::occurrenceRowMarks() const {
    QList<QStringList> out;
    // The rows come in the order they were created, which is the order of the occurrences. The
    // cast relies on the object name, since OccurrenceRow has no meta-object of its own to search
    // by.
    for (QPushButton* row :
         rows_->findChildren<QPushButton*>(QStringLiteral("workbenchOccurrence"), Qt::FindDirectChildrenOnly))
        out << static_cast<OccurrenceRow*>(row)->marked();
    return out;
}

QStringList WorkbenchTabView::occurrenceRowReferences() const {
    QStringList out;
    for (auto* row :
         rows_->findChildren<QPushButton*>(QStringLiteral("workbenchOccurrence"), Qt::FindDirectChildrenOnly))
        out << static_cast<OccurrenceRow*>(row)->reference();
    return out;
}

// isVisibleTo() works even while the tab is not on screen. It also gives an empty text when
// another page is in front of the entry.
QString WorkbenchTabView::moreText() const { return more_->isVisibleTo(this) ? more_->text() : QString(); }

QStringList WorkbenchTabView::articleHeadings() const {
    QStringList out;
    for (QLabel* l : articles_->findChildren<QLabel*>(QStringLiteral("workbenchArticleHeading")))
        out << l->text();
    return out;
}

QStringList WorkbenchTabView::coverageTexts() const {
    QStringList out;
    for (QLabel* l : {lemmaCount_, encountered_, known_})
        if (l->isVisibleTo(coverage_)) out << l->text();
    return out;
}

// An open entry comes before the results, and the results before the hint. Callers change `entry_`
// or `results_` first and then call this to bring the page into line.
void WorkbenchTabView::renderMain() {
    if (entry_)
        main_->setCurrentWidget(scroll_);
    else if (!results_.isEmpty())
        main_->setCurrentWidget(list_);
    else
        main_->setCurrentWidget(empty_);
    // Going back makes sense with at least two matches; the button then names their number, for
    // example "3 matches".
    back_->setVisible(entry_ && results_.size() >= 2);
    back_->setText(QString::number(results_.size()) + QStringLiteral(" matches"));
}

// Draws the whole page from `entry_`, including new widgets for the articles and occurrences. It
// ends at the top of the page, so it suits a new entry or text size, while smaller changes call
// renderHeader() or renderOccurrences() and leave the scroll position alone.
void WorkbenchTabView::renderEntry() {
    if (!entry_) return;
    const double bodySize = desk::ReadingPreferences::layoutBodySize(*settings_);
    header_->setEntry(entry_->lemma, entry_->translit, entry_->id);
    pronounce_->setText(entry_->pronounce);
    partOfSpeech_->setText(entry_->partOfSpeech);
    partOfSpeech_->setVisible(!entry_->partOfSpeech.isEmpty());
    language_->setText(titleCased(entry_->language));
    definition_->setFont(uiFont(bodySize));
    definition_->setText(entry_->definition);

    // takeAt() hands over the layout item, and deleting the item leaves its widget alive, so both
    // are deleted. The dividers were added to the same layout and go with the articles.
    while (QLayoutItem* item = articlesLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& [source, body] : articles()) {
        articlesLayout_->addWidget(horizontalDivider(articles_));
        auto* box = new QWidget(articles_);
        auto* stack = new QVBoxLayout(box);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(6);
        QLabel* heading = label(box, QStringLiteral("workbenchArticleHeading"),
                                uiFont(13 * factor_, QFont::DemiBold), TextTone::primary, this);
        heading->setText(articleHeading(source));
        // A long source name ("Abbott-Smith Manual Greek Lexicon of the New Testament") wraps
        // rather than running past the pane's edge.
        heading->setWordWrap(true);
        auto* prose = new ProseView(box);
        prose->setObjectName(QStringLiteral("workbenchArticle"));
        // The articles are set a little smaller than the definition: a body size of 16 gives 15.2.
        prose->setProse(body, uiFont(0.95 * bodySize), 0);
        connect(prose, &ProseView::linkClicked, this, [this](const QString& href) { handleURL(href); });
        stack->addWidget(heading);
        stack->addWidget(prose);
        articlesLayout_->addWidget(box);
    }
    renderHeader();
    renderOccurrences();
    scroll_->verticalScrollBar()->setValue(0);
}

void WorkbenchTabView::renderPicker() {
    const QString value = statusGet();
    // The group is exclusive, so checking the matching button releases the previous one. Qt
    // ignores an attempt to uncheck the checked button before that, which makes the order of the
    // buttons irrelevant.
    for (QAbstractButton* button : picker_->buttons())
        button->setChecked(button->property("statusValue").toString() == value);
}

// Draws what can change while the same entry stays open: status, read count and note button.
// Without an entry there is nothing to draw, so callers need not check.
void WorkbenchTabView::renderHeader() {
    if (!entry_) return;
    renderPicker();
    // A word read three times shows "read 3×"; at zero the badge is hidden.
    badge_->setVisible(encounterCount_ > 0);
    badge_->setText(QStringLiteral("read ") + QString::number(encounterCount_) + QStringLiteral("×"));
    VaultKit::VaultModel* vault = controller_ ? controller_->vault() : nullptr;
    const bool exists = existingWordNote().has_value();
    const QColor color = DodozadAre::chrome::primary(palette());
    noteButton_->setText(exists ? QStringLiteral("Open Word Note") : QStringLiteral("Word Note"));
    noteButton_->setIcon(platform::SymbolIcon::icon(
        exists ? QStringLiteral("note.text") : QStringLiteral("note.text.badge.plus"), 11 * factor_, color));
    noteButton_->setToolTip(exists
                                ? QStringLiteral("Open the study note for this word")
                                : QStringLiteral("Create a study note for this word in ") +
                                      (vault ? vault->notesFolder() : QString()) + QStringLiteral("/Words"));
    // A note needs a vault with an open folder. The button stays visible without one but cannot be
    // pressed.
    noteButton_->setEnabled(vault && vault->vaultURL().has_value());
}

// Rebuilds the filter menu and the rows from the loaded occurrences. The total in the heading
// belongs to the current filter, while the counts in the menu are those of the individual books.
void WorkbenchTabView::renderOccurrences() {
    if (!entry_) return;
    occurrencesHeader_->setText(QStringLiteral("Occurrences · ") + QString::number(occurrenceTotal_));
    // The filter menu.
    bookFilter_->setText(occurrenceBook_ ? bookName(*occurrenceBook_).value_or(QStringLiteral("Whole Bible"))
                                         : QStringLiteral("Whole Bible"));
    // clear() deletes the old actions, which belong to the menu; without it the books of earlier
    // words would pile up.
    bookFilterMenu_->clear();
    bookFilterMenu_->addAction(
        occurrenceBook_ ? QStringLiteral("Whole Bible") : QStringLiteral("✓ Whole Bible"), this,
        [this] { reloadOccurrences(std::nullopt); });
    bookFilterMenu_->addSeparator();
    for (const auto& [book, count] : occurrenceBooks_) {
        // Without a filter the comparison is false for each book and the tick stays at "Whole
        // Bible". A chosen book reads, for example, "✓ Genesis · 12".
        const QString title = (occurrenceBook_ == book ? QStringLiteral("✓ ") : QString()) +
                              bookName(book).value_or(QStringLiteral("Book ") + QString::number(book)) +
                              QStringLiteral(" · ") + QString::number(count);
        // A lambda cannot capture a structured binding before C++20, so the number is copied into
        // an ordinary variable.
        const std::int64_t chosen = book;
        bookFilterMenu_->addAction(title, this, [this, chosen] { reloadOccurrences(chosen); });
    }
    // The rows: at most 60 of the 61 loaded; each chapter read once.
    rows_->setUpdatesEnabled(false);
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const double bodySize = desk::ReadingPreferences::layoutBodySize(*settings_);
    const QFont referenceFont = uiFont(10.5 * factor_, QFont::DemiBold);
    const QFont textFont = uiFont(0.93 * bodySize);
    // No book or chapter has the number -1, so the first occurrence loads its chapter.
    // Neighbouring occurrences in one chapter share it; another order would still give the right
    // verses, with more reading.
    std::int64_t loadedBook = -1;
    std::int64_t loadedChapter = -1;
    QList<corpus::Verse> verses;
    const qsizetype shown = std::min<qsizetype>(occurrenceRows, occurrenceIDs_.size());
    for (qsizetype i = 0; i < shown; ++i) {
        const std::int64_t v = occurrenceIDs_.at(i);
        const auto [book, chapter, verse] = corpus::VerseRef::decode(v);
        if (book != loadedBook || chapter != loadedChapter) {
            // The numbers are noted before the query. If it fails, the empty list counts as loaded
            // and the following occurrences of that chapter do not repeat the failing read.
            loadedBook = book;
            loadedChapter = chapter;
            verses = storeQuery("workbench occurrence verses", [&] {
                return controller_ ? controller_->reader().store().chapter(book, chapter)
                                   : QList<corpus::Verse>{};
            });
        }
        // If the chapter lacks the verse, the text stays empty and the row shows its reference
        // alone. It still leads to the passage.
        QString text;
        for (const corpus::Verse& candidate : verses)
            if (candidate.verse == verse) {
                text = candidate.text;
                break;
            }
        QList<desk::TextRange> marks;
        // The tagged words are read per verse, which is worthwhile just when there is a text to
        // mark and a lexicon to ask. Otherwise `marks` stays empty and the row uses plain text.
        if (corpus::StrongsStore* s = strongs(); s && !text.isEmpty())
            marks = desk::WordLookup::rangesOf(
                text, storeQuery("workbench tagged words", [&] { return s->taggedWords(v); }), entry_->id);
        auto* row =
            new OccurrenceRow(occurrenceReference(v), text, marks, referenceFont, textFont, this, rows_);
        connect(row, &QPushButton::clicked, this, [this, v] { occurrenceOpen(v); });
        rowsLayout_->addWidget(row);
    }
    rows_->setUpdatesEnabled(true);
    // The total comes from a count query, because the loaded list stops at `occurrenceLimit` and
    // cannot tell how many follow. The text is set even while the line is hidden; moreText()
    // checks the visibility before using it.
    more_->setVisible(occurrenceTotal_ >= occurrenceLimit);
    more_->setText(QStringLiteral("…and ") + QString::number(occurrenceTotal_ - occurrenceRows) +
                   QStringLiteral(" more"));
}

// Runs when the reader changes book, when the tab is refreshed and when a word's status changes.
// It reads the lemmas and their shares anew each time, so nothing has to be kept in step with the
// stores.
void WorkbenchTabView::renderCoverage() {
    if (!controller_) return;
    const std::optional<std::int64_t> pinned = coverageBookParam();
    const corpus::Book book = coverageBook();
    coverageButton_->setText(book.name);
    coverageMenu_->clear();
    // The tick stands here while no book is pinned, and moves to a book in the loop below once one
    // is chosen.
    coverageMenu_->addAction(
        pinned ? QStringLiteral("Follow the Reader") : QStringLiteral("✓ Follow the Reader"), this,
        &WorkbenchTabView::followReaderAction);
    coverageMenu_->addSeparator();
    for (const corpus::Book& b : controller_->reader().store().books()) {
        const std::int64_t number = b.num;
        coverageMenu_->addAction((pinned == number ? QStringLiteral("✓ ") : QString()) + b.name, this,
                                 [this, number] { chooseCoverageBook(number); });
    }
    QStringList lemmas;
    if (corpus::StrongsStore* s = strongs()) {
        lemmas = storeQuery("workbench bookLemmas", [&] { return s->bookLemmas(book.num); });
    }
    // `first` is the number of lemmas encountered and `second` the number known. With 200 lemmas
    // and shares of 50 and 20, the panel reads "encountered 50 (25%)" and "known 20 (10%)".
    std::pair<std::int64_t, std::int64_t> shares{0, 0};
    if (corpus::VocabStore* v = vocab()) {
        shares = storeQuery("workbench coverage", [&] { return v->coverage(lemmas); });
    }
    const std::int64_t n = lemmas.size();
    lemmaCount_->setText(QString::number(n) + QStringLiteral(" lemmas"));
    // Without lemmas, because the store is absent, its query failed or the book has none, the
    // panel shows "0 lemmas" and leaves out the two shares.
    encountered_->setVisible(n > 0);
    known_->setVisible(n > 0);
    encountered_->setText(QStringLiteral("encountered ") + QString::number(shares.first) +
                          QStringLiteral(" (") + percentText(shares.first, n) + u')');
    known_->setText(QStringLiteral("known ") + QString::number(shares.second) + QStringLiteral(" (") +
                    percentText(shares.second, n) + u')');
    coverage_->setAccessibleName(QStringLiteral("Vocabulary coverage for ") + book.name);
}

}  // namespace app
