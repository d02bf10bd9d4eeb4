/*
 * Shows one dictionary's headwords in a list beside the chosen article. Typed text goes through
 * search() into entries_ and the list; a chosen row goes through selectRow() to open(), which
 * loads selected_ and renders it. The dictionary has no member of its own: source() reads it from
 * tab_ at each call, and a switch made in the picker reaches the list when refresh() brings the
 * changed tab. The list and the field are filled with signals blocked, because their handlers
 * would otherwise take the program's changes for the user's.
 */
#include "app/reference/DictionaryTabView.h"

#include "DodozadAre/ChromeColors.h"
#include "DodozadAre/Fonts.h"
#include "VaultKit/CitationInsertion.h"
#include "VaultKitEditor/LinkedTextDocument.h"
#include "app/notes/EmptyStateView.h"
#include "app/popovers/CiteMenu.h"
#include "app/popovers/UIFont.h"
#include "app/popovers/VersePopoverContent.h"
#include "app/reference/ProseView.h"
#include "app/tabs/PaneEnvironment.h"
#include "app/tabs/TabParts.h"
#include "desk/DictionaryTabState.h"
#include "desk/LayoutController.h"
#include "desk/ReadingPreferences.h"
#include "desk/ResearchExcerpt.h"
#include "desk/StoreRegistry.h"
#include "desk/TabStateEdit.h"
#include "desk/UITextScale.h"
#include "platform/Settings.h"

#include <QButtonGroup>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

namespace app {

namespace {
constexpr int idRole = Qt::UserRole + 1;
}  // namespace

// Derives the article's sizes from the reading size: 14 gives a headword of 20.3, a body of 16 and
// a line spacing of 2.8. A size of zero or below is taken as 14 and gives the same three numbers.
DictionaryTabView::Sizes DictionaryTabView::Sizes::forBodySize(double bodySize) {
    const double size = bodySize > 0 ? bodySize : 14;
    return {1.45 * size, size + 2, 0.2 * size};
}

DictionaryTabView::DictionaryTabView(const PaneEnvironment& env, const layout_model::Pane&,
                                     const layout_model::TabDescriptor& tab, QWidget* parent)
    : ReferenceTabBody(env, tab, parent) {
    setObjectName(QStringLiteral("dictionaryTab"));
    QHBoxLayout* bar = buildSearchBar();
    corpus::DictionaryStore* dictionaries = store();
    // With fewer than two dictionaries there is nothing to pick: pickerGroup_ stays null and
    // renderPicker returns at once.
    if (dictionaries && dictionaries->sources().size() > 1) bar->addWidget(buildPicker(*dictionaries));
    field_ = makeSearchField(QStringLiteral("dictionaryField"), QStringLiteral("Look up a headword"));
    bar->addWidget(field_, 1);

    split_ = resultSplitter(this, QStringLiteral("dictionarySplit"));
    column()->addWidget(split_, 1);
    list_ = new QListWidget(split_);
    list_->setObjectName(QStringLiteral("dictionaryList"));
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMinimumWidth(140);
    list_->setMaximumWidth(260);

    right_ = new QStackedWidget(split_);
    empty_ = new EmptyStateView(QStringLiteral("character.book.closed"), QStringLiteral("Look up a word"),
                                QString(), {}, right_);
    empty_->setObjectName(QStringLiteral("dictionaryEmpty"));
    right_->addWidget(empty_);
    right_->addWidget(buildEntryPage());
    placeListAndPage(split_, list_, right_, 180, 720);

    // setField blocks the field's signals, so a headword put in by open() does not come through
    // here. browse_ keeps the text for dictionaryChanged, which repeats the search in another
    // dictionary.
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        browse_ = text;
        search(text);
    });
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        selectRow(item ? std::optional<std::int64_t>(item->data(idRole).toLongLong()) : std::nullopt);
    });
    connect(body_, &ProseView::linkClicked, this, [this](const QString& href) { openVerseLink(href); });
    followReadingStyle([this] { renderEntry(); });

    // Shown: list the empty text's headwords, then the position's article.
    search(browse_);
    // browse_ is still empty here, so if the article is found, open() also puts its headword in
    // the field and replaces the list just made.
    if (tab_.position) open(*tab_.position);
    renderPicker();
    renderEntry();
}

// One button a dictionary, for a store that has more than one.
QWidget* DictionaryTabView::buildPicker(const corpus::DictionaryStore& dictionaries) {
    picker_ = new QWidget(this);
    picker_->setObjectName(QStringLiteral("dictionaryPicker"));
    picker_->setAccessibleName(QStringLiteral("Dictionary"));
    auto* row = new QHBoxLayout(picker_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    pickerGroup_ = new QButtonGroup(picker_);
    pickerGroup_->setExclusive(true);
    for (const corpus::DictionarySource& s : dictionaries.sources()) {
        auto* button = new QToolButton(picker_);
        button->setObjectName(QStringLiteral("dictionaryPicker_") + s.id);
        button->setText(s.shortName);
        button->setToolTip(s.name);
        button->setCheckable(true);
        button->setProperty("sourceID", s.id);
        button->setFont(uiFont(11 * factor_));
        pickerGroup_->addButton(button);
        row->addWidget(button);
    }
    connect(pickerGroup_, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* button) {
        const QString id = button->property("sourceID").toString();
        // A click on the button already checked still arrives here; without this test setSource
        // would drop the open article.
        if (id != source()) setSource(id);
    });
    return picker_;
}

// The article: its headword with the cite menu beside it, the dictionary it is from, its text.
QScrollArea* DictionaryTabView::buildEntryPage() {
    const ScrollingPage page = scrollingPage(right_, QStringLiteral("dictionaryEntry"), 8);
    scroll_ = page.scroll;
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    headword_ = new QLabel(page.widget);
    headword_->setObjectName(QStringLiteral("dictionaryHeadword"));
    headword_->setWordWrap(true);
    headword_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    header->addWidget(headword_, 1, Qt::AlignBaseline);
    citeSlot_ = new QWidget(page.widget);
    citeSlot_->setObjectName(QStringLiteral("dictionaryCiteSlot"));
    citeLayout_ = new QHBoxLayout(citeSlot_);
    citeLayout_->setContentsMargins(0, 0, 0, 0);
    header->addWidget(citeSlot_, 0, Qt::AlignTop);
    page.column->addLayout(header);
    from_ = new QLabel(page.widget);
    from_->setObjectName(QStringLiteral("dictionaryFrom"));
    from_->setFont(uiFont(10.5 * factor_));
    setTextTone(from_, TextTone::secondary, this);
    page.column->addWidget(from_);
    body_ = new ProseView(page.widget);
    body_->setObjectName(QStringLiteral("dictionaryBody"));
    page.column->addWidget(body_);
    page.column->addStretch(1);
    scroll_->setWidget(page.widget);
    return scroll_;
}

DictionaryTabView::~DictionaryTabView() = default;

corpus::DictionaryStore* DictionaryTabView::store() const {
    return stores_ ? stores_->dictionary() : nullptr;
}

// Decodes the tab's state at each call, so the answer changes as soon as tab_ does and there is no
// second copy to keep in step. The id is not checked against the store's sources.
QString DictionaryTabView::source() const {
    if (const std::optional<QString> chosen = desk::DictionaryTabState::decode(tab_.state).dict)
        return *chosen;
    const corpus::DictionaryStore* dictionaries = store();
    return dictionaries && !dictionaries->sources().isEmpty() ? dictionaries->sources().first().id
                                                              : QStringLiteral("easton");
}

// The old source and position have to be read before tab_ is replaced, as both come from it. A
// position that is unchanged or now absent loads nothing, so an article picked from the list is
// not undone by an update that concerns something else.
void DictionaryTabView::refresh(const layout_model::Pane&, const layout_model::TabDescriptor& tab) {
    const QString oldSource = source();
    const std::optional<QString> oldPosition = tab_.position;
    tab_ = tab;
    // When both change in one update (another dictionary's entry opened here), the dictionary goes
    // first so the slug is then looked up in it.
    if (source() != oldSource) dictionaryChanged();
    if (tab_.position != oldPosition && tab_.position) open(*tab_.position);
    renderPicker();
}

// Repeats the typed search in the new dictionary, then looks up the shown article's headword
// there. With no article shown the page stays empty.
void DictionaryTabView::dictionaryChanged() {
    search(browse_);
    if (selected_) openFirstMatch(selected_->headword);
}

// The entries are dropped before the store is asked, so without a store the list goes empty
// instead of keeping old rows. The open article is left alone.
void DictionaryTabView::search(const QString& text) {
    entries_.clear();
    if (corpus::DictionaryStore* s = store()) {
        entries_ = storeQuery("dictionary browse", [&] { return s->browse(text, source(), browseLimit); });
    }
    renderList();
}

// The old article is dropped first, so a slug that finds nothing leads to the empty page. Text
// already in the field is kept, and then the list is redrawn from the same entries.
void DictionaryTabView::open(const QString& slug) {
    selected_.reset();
    if (corpus::DictionaryStore* s = store()) {
        selected_ = storeQuery("dictionary entry", [&] { return s->entry(slug, source()); });
    }
    if (selected_ && browse_.isEmpty()) {
        // Set by hand because setField blocks the signal that would otherwise do it and run the
        // search.
        browse_ = selected_->headword;
        setField(browse_);
        search(browse_);
    } else {
        renderList();
    }
    renderEntry();
}

// Asks for a single headword and uses its slug to load the article. Unlike open() it leaves
// browse_ and the field as they are, so a change of dictionary does not alter what was typed.
void DictionaryTabView::openFirstMatch(const QString& headword) {
    corpus::DictionaryStore* s = store();
    if (!s) return;
    const QList<corpus::DictionaryEntry> first =
        storeQuery("dictionary browse", [&] { return s->browse(headword, source(), 1); });
    if (first.isEmpty()) return;
    selected_ = storeQuery("dictionary entry", [&] { return s->entry(first.first().slug, source()); });
    renderList();
    renderEntry();
}

// Writes the choice to the tab's state and clears the article. The headwords are not queried again
// here: dictionaryChanged does that once refresh() finds that source() differs.
void DictionaryTabView::setSource(const QString& id) {
    desk::TabStateEdit::edit<desk::DictionaryTabState>(controller_, tab_,
                                                       [&](auto& chosen) { chosen.dict = id; });
    selected_.reset();
    renderList();
    renderEntry();
}

void DictionaryTabView::selectRow(std::optional<std::int64_t> entryID) {
    if (!entryID) return;
    if (selected_ && selected_->id == *entryID) return;
    for (const corpus::DictionaryEntry& e : entries_)
        if (e.id == *entryID) {
            open(e.slug);
            return;
        }
}

// Names the entry's own source, not the tab's, because the store may have answered with an entry
// from another dictionary.
QString DictionaryTabView::citeHeading(const corpus::DictionaryEntry& entry) const {
    const corpus::DictionaryStore* s = store();
    return (s ? s->sourceName(entry.source) : QStringLiteral("Dictionary")) + QStringLiteral(" on ") +
           entry.headword;
}

QString DictionaryTabView::citeEntry(const corpus::DictionaryEntry& entry) const {
    const corpus::DictionaryStore* s = store();
    return VaultKit::CitationInsertion::block(s ? s->sourceName(entry.source) : QStringLiteral("Dictionary"),
                                              entry.headword,
                                              desk::ResearchExcerpt::plainExcerpt(entry.body));
}

bool DictionaryTabView::openVerseLink(const QString& href) {
    return VaultKitEditor::LinkedTextDocument::openLink(
        href,
        [this](std::int64_t id) {
            if (presentVerse_) presentVerse_(id);
        },
        openExternal_);
}

QWidget* DictionaryTabView::emptyState() const { return empty_; }

bool DictionaryTabView::showsEntry() const { return right_->currentWidget() == scroll_; }

// Changes the field without textChanged. Otherwise the handler would run the search, and open()
// would then run it a second time.
void DictionaryTabView::setField(const QString& text) {
    const QSignalBlocker block(field_);
    field_->setText(text);
}

void DictionaryTabView::renderPicker() {
    if (!pickerGroup_) return;
    const QString current = source();
    const QSignalBlocker block(pickerGroup_);
    // In an exclusive group Qt ignores unchecking the checked button; it is released when the
    // current dictionary's button gets checked, whatever the order of the loop.
    for (QAbstractButton* button : pickerGroup_->buttons())
        button->setChecked(button->property("sourceID").toString() == current);
}

// Rebuilds the rows from entries_. Signals are blocked because clear() and setCurrentRow() would
// report changes of the current item to selectRow as though the user had made them.
void DictionaryTabView::renderList() {
    const QSignalBlocker block(list_);
    list_->clear();
    for (const corpus::DictionaryEntry& e : entries_) {
        auto* item = new QListWidgetItem(e.headword, list_);
        item->setData(idRole, QVariant::fromValue<qlonglong>(e.id));
    }
    // The article may be missing from the rows, for example when it comes from another dictionary;
    // then no row is made current.
    if (selected_)
        for (int row = 0; row < list_->count(); ++row)
            if (list_->item(row)->data(idRole).toLongLong() == selected_->id) {
                list_->setCurrentRow(row);
                break;
            }
}

void DictionaryTabView::renderEntry() {
    if (!selected_) {
        right_->setCurrentWidget(empty_);
        return;
    }
    const Sizes sizes = Sizes::forBodySize(desk::ReadingPreferences::layoutBodySize(*settings_));
    headword_->setFont(uiFont(sizes.headword, QFont::DemiBold));
    headword_->setText(selected_->headword);
    const corpus::DictionaryStore* s = store();
    from_->setVisible(s && selected_->source != source());
    if (s) from_->setText(QStringLiteral("from ") + s->sourceName(selected_->source));
    body_->setProse(selected_->body, DodozadAre::Fonts::reading(false, sizes.body), sizes.lineSpacing);
    // The menu was made for the previous article, so it is replaced rather than updated.
    // deleteLater puts the deletion off until control is back in the event loop, so code of the
    // old menu that may still be running can finish.
    if (citeMenu_) {
        citeLayout_->removeWidget(citeMenu_);
        citeMenu_->deleteLater();
        citeMenu_ = nullptr;
    }
    if (controller_) {
        // The menu's callback gets its own copy, since selected_ may be replaced or reset while
        // the menu exists.
        const corpus::DictionaryEntry entry = *selected_;
        citeMenu_ = new CiteMenu(
            *controller_, citeHeading(entry), std::nullopt, false, [this, entry] { return citeEntry(entry); },
            citeSlot_);
        citeMenu_->setObjectName(QStringLiteral("dictionaryCite"));
        citeMenu_->setFont(uiFont(10.5 * factor_));
        citeLayout_->addWidget(citeMenu_);
    }
    right_->setCurrentWidget(scroll_);
    scroll_->ensureVisible(0, 0);
}

}  // namespace app
