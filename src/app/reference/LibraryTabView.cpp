/*
 * Shows one library work: a tree of matches and contents beside a reader for the open section. The
 * tab's state holds the work, the section and whether the contents show; state() decodes it anew
 * at each use. A click in the tree, the previous and next buttons and a section arriving through
 * refresh() end in openSection(), which loads current_, stores the section's number, marks its
 * rows and renders the text. rows_, hitRows_ and the two marked pointers refer to items of the
 * tree, so renderContents() has to renew them whenever it clears the tree.
 */
#include "app/reference/LibraryTabView.h"

#include "DodozadAre/ChromeColors.h"
#include "DodozadAre/Fonts.h"
#include "VaultKit/CitationInsertion.h"
#include "VaultKitEditor/LinkedTextDocument.h"
#include "app/notes/EmptyStateView.h"
#include "app/popovers/CiteMenu.h"
#include "app/popovers/UIFont.h"
#include "app/popovers/VersePopoverContent.h"
#include "app/reference/ProseView.h"
#include "app/reference/WrappedRowDelegate.h"
#include "app/tabs/PaneEnvironment.h"
#include "app/tabs/TabParts.h"
#include "desk/LayoutController.h"
#include "desk/MatchCluster.h"
#include "desk/ReadingPreferences.h"
#include "desk/ResearchCite.h"
#include "desk/ResearchExcerpt.h"
#include "desk/ResearchQueryText.h"
#include "desk/StoreRegistry.h"
#include "desk/TabStateEdit.h"
#include "desk/UITextScale.h"
#include "platform/AppearanceFollower.h"
#include "platform/Settings.h"
#include "platform/SymbolIcon.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

namespace app {

namespace {
constexpr int ordRole = Qt::UserRole + 1;

// Unlike QString::trimmed this strips spaces and tabs alone, so a line break at either end stays.
// Text made of nothing but blanks becomes empty.
QString trimSpacesAndTabs(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t')) ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
    return text.mid(start, end - start);
}

// A link-style button of the navigation row.
QPushButton* linkButton(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
    return button;
}
}  // namespace

// A reading size of 14 gives a title of 21, text of 16 and a line spacing of 3.5. Zero or less is
// taken as 14.
LibraryTabView::ReaderSizes LibraryTabView::ReaderSizes::forBodySize(double bodySize) {
    const double size = bodySize > 0 ? bodySize : 14;
    return {1.5 * size, size + 2, size / 4};
}

LibraryTabView::LibraryTabView(const PaneEnvironment& env, const layout_model::Pane& pane,
                               const layout_model::TabDescriptor& tab, QWidget* parent)
    : ReferenceTabBody(env, tab, parent), paneID_(pane.id) {
    setObjectName(QStringLiteral("libraryTab"));
    buildTopBar(buildSearchBar());

    main_ = new QStackedWidget(this);
    column()->addWidget(main_, 1);
    missing_ = new EmptyStateView(QStringLiteral("books.vertical"), QStringLiteral("Library corpus missing"),
                                  QString(), {}, main_);
    missing_->setObjectName(QStringLiteral("libraryMissing"));
    main_->addWidget(missing_);

    split_ = resultSplitter(main_, QStringLiteral("librarySplit"));
    main_->addWidget(split_);
    buildContentsList();
    buildReader();
    placeListAndPage(split_, list_, reader_, 250, 750);
    followReadingStyle([this] { renderReader(); });

    applyColors();
    renderTopBar();
    // loadWork comes before renderContents: it may already open the section named by the state,
    // and the tree is then built once, with that section's row marked.
    loadWork();
    renderContents();
    renderReader();
    // The filter goes on the widgets that exist at this moment, so this has to follow the building
    // of the bar, the list and the reader.
    watchClicks(this);
    platform::AppearanceFollower::follow(this, [this] {
        applyColors();
        renderTopBar();
        // The contents keep their rows (and scroll position): only their colours change.
        for (int i = 0; i < list_->topLevelItemCount(); ++i)
            list_->topLevelItem(i)->setForeground(0, DodozadAre::chrome::secondary(palette()));
        if (markedRow_) markedRow_->setForeground(0, DodozadAre::chrome::accent(palette()));
    });
}

// The contents button, the work's menu and year (with a library store), the search field.
void LibraryTabView::buildTopBar(QHBoxLayout* bar) {
    contentsButton_ = new QToolButton(this);
    contentsButton_->setObjectName(QStringLiteral("libraryContentsButton"));
    contentsButton_->setAutoRaise(true);
    contentsButton_->setAccessibleName(QStringLiteral("Toggle table of contents"));
    connect(contentsButton_, &QToolButton::clicked, this, &LibraryTabView::toggleContents);
    bar->addWidget(contentsButton_);
    // Without a store the work's button, menu and year are not made, which is why applyColors and
    // renderTopBar test for them.
    if (store()) {
        workButton_ = menuButton(this, QStringLiteral("libraryWorkMenu"));
        workButton_->setAccessibleName(QStringLiteral("Work"));
        workButton_->setFont(uiFont(12 * factor_, QFont::Medium));
        workMenu_ = new QMenu(workButton_);
        workMenu_->setObjectName(QStringLiteral("libraryWorkItems"));
        workButton_->setMenu(workMenu_);
        bar->addWidget(workButton_);
        year_ = new QLabel(this);
        year_->setObjectName(QStringLiteral("libraryYear"));
        year_->setFont(uiFont(10 * factor_));
        bar->addWidget(year_);
    }
    bar->addStretch(1);
    field_ = makeSearchField(QStringLiteral("librarySearch"), QStringLiteral("Search this work"));
    field_->setMaximumWidth(220);
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        query_ = text;
        // Typing alone does not search; an emptied field empties the results.
        if (query_.isEmpty() && !hits_.isEmpty()) {
            hits_.clear();
            renderContents();
        }
    });
    connect(field_, &QLineEdit::returnPressed, this, &LibraryTabView::search);
    bar->addWidget(field_);
}

void LibraryTabView::buildContentsList() {
    list_ = new QTreeWidget(split_);
    list_->setObjectName(QStringLiteral("libraryContents"));
    list_->setHeaderHidden(true);
    list_->setRootIsDecorated(false);
    // The sections stand in from their book's heading, so the contents read as an outline.
    list_->setIndentation(int(std::lround(14 * factor_)));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMinimumWidth(190);
    list_->setMaximumWidth(340);
    list_->setTextElideMode(Qt::ElideRight);
    list_->setItemDelegate(new WrappedRowDelegate(list_));
    const auto openRow = [this](QTreeWidgetItem* item) {
        const QVariant ord = item->data(0, ordRole);
        if (ord.isValid()) openSection(ord.toLongLong());
    };
    connect(list_, &QTreeWidget::itemClicked, this, openRow);
    connect(list_, &QTreeWidget::itemActivated, this, openRow);
}

// The open section, or a request to choose one.
void LibraryTabView::buildReader() {
    reader_ = new QStackedWidget(split_);
    choose_ = new EmptyStateView(QStringLiteral("books.vertical"), QStringLiteral("Choose a section"),
                                 QString(), {}, reader_);
    choose_->setObjectName(QStringLiteral("libraryChoose"));
    reader_->addWidget(choose_);
    // The reader scrolls its own text, laid out a screen at a time: the title heads it and the
    // navigation row rides under its end.
    text_ = new ProseView(reader_);
    text_->setObjectName(QStringLiteral("librarySectionText"));
    text_->setScrolling(680, 14);
    connect(text_, &ProseView::linkClicked, this, [this](const QString& href) { handleURL(href); });
    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("libraryNavigation"));
    auto* nav = new QHBoxLayout(footer);
    nav->setContentsMargins(0, 0, 0, 0);
    previous_ = linkButton(QStringLiteral("← Previous"), QStringLiteral("libraryPrevious"), footer);
    next_ = linkButton(QStringLiteral("Next →"), QStringLiteral("libraryNext"), footer);
    for (QPushButton* b : {previous_, next_}) b->setFont(uiFont(11 * factor_, QFont::DemiBold));
    connect(previous_, &QPushButton::clicked, this, &LibraryTabView::previousSectionAction);
    connect(next_, &QPushButton::clicked, this, &LibraryTabView::nextSectionAction);
    citeSlot_ = new QWidget(footer);
    citeSlot_->setObjectName(QStringLiteral("libraryCiteSlot"));
    citeLayout_ = new QHBoxLayout(citeSlot_);
    citeLayout_->setContentsMargins(0, 0, 0, 0);
    nav->addWidget(previous_);
    nav->addStretch(1);
    nav->addWidget(citeSlot_);
    nav->addStretch(1);
    nav->addWidget(next_);
    // Every button keeps its room, so the row's height does not change from section to section.
    for (QPushButton* b : {previous_, next_}) {
        QSizePolicy policy = b->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        b->setSizePolicy(policy);
    }
    text_->setFooter(footer, 18);
    reader_->addWidget(text_);
}

void LibraryTabView::applyColors() {
    if (workButton_)
        workButton_->setIcon(platform::SymbolIcon::icon(QStringLiteral("chevron.down"), 8 * factor_,
                                                        DodozadAre::chrome::primary(palette())));
    if (year_) setTextColor(year_, DodozadAre::chrome::tertiary(palette()));
    for (QPushButton* b : {previous_, next_}) setTextColor(b, DodozadAre::chrome::accent(palette()));
}

LibraryTabView::~LibraryTabView() = default;

corpus::LibraryStore* LibraryTabView::store() const { return stores_ ? stores_->library() : nullptr; }

// The state's work is returned even if the store does not know it; work() then finds nothing, and
// the bar shows "Library" without a year. The store's first work stands in when the state names
// none.
QString LibraryTabView::workID() const {
    if (const std::optional<QString> chosen = state().work) return *chosen;
    const corpus::LibraryStore* library = store();
    return library && !library->works().isEmpty() ? library->works().first().id
                                                  : QStringLiteral("antiquities");
}

std::optional<corpus::LibraryWork> LibraryTabView::work() const {
    if (corpus::LibraryStore* s = store()) {
        const QString id = workID();
        for (const corpus::LibraryWork& w : s->works())
            if (w.id == id) return w;
    }
    return std::nullopt;
}

desk::LibraryTabState LibraryTabView::state() const { return desk::LibraryTabState::decode(tab_.state); }

bool LibraryTabView::showsContents() const { return state().showsContents; }

// Starts a new group when the label differs from that of the section before, so it joins
// neighbours only and keeps the order of the contents. Labels A, A, B, A give three groups, of two
// sections, one and one.
QList<LibraryTabView::SectionGroup> LibraryTabView::groups(const QList<corpus::LibrarySection>& contents) {
    QList<SectionGroup> out;
    for (const corpus::LibrarySection& s : contents) {
        if (out.isEmpty() || out.last().label != s.bookLabel) out.append({s.bookLabel, {}});
        out.last().sections.append(s);
    }
    return out;
}

// The old work and section are read before tab_ is replaced, since both are decoded from it. A new
// work goes first, as workChanged also opens the section the state names. A section gone from the
// state leaves the open one in the reader.
void LibraryTabView::refresh(const layout_model::Pane& pane, const layout_model::TabDescriptor& tab) {
    paneID_ = pane.id;
    const QString oldWork = workID();
    const std::optional<std::int64_t> oldSection = state().section;
    tab_ = tab;
    if (workID() != oldWork) {
        workChanged();
    } else if (const std::optional<std::int64_t> ord = state().section; ord != oldSection) {
        // Another part of the desk pointed this tab at a section of the same work.
        if (ord && (!current_ || current_->ord != *ord)) openSection(*ord);
    }
    renderTopBar();
    renderContents();
}

// The contents are cleared first, so they end up empty without a store. The state's section is
// opened only when none is open, which is why workChanged resets current_ before calling this.
void LibraryTabView::loadWork() {
    contents_.clear();
    if (corpus::LibraryStore* s = store()) {
        contents_ = storeQuery("library contents", [&] { return s->contents(workID()); });
    }
    if (!current_)
        if (const std::optional<std::int64_t> ord = state().section) openSection(*ord);
}

void LibraryTabView::workChanged() {
    current_.reset();
    {
        // With the signal blocked, the field's handler does not run in the middle of the change,
        // so query_ and hits_ are cleared by hand below.
        const QSignalBlocker block(field_);
        field_->clear();
    }
    query_.clear();
    hits_.clear();
    loadWork();
    renderTopBar();
    // Needed even if loadWork has opened a section: until this runs, the tree still holds the
    // former work's rows.
    renderContents();
    renderReader();
}

// Loads the section, records it in the tab's state, then brings tree and reader into line. If the
// store gives none, the number is recorded all the same and the reader asks for a choice. The
// order at the end counts: the text is rendered before its words are marked, and the move to the
// top comes before the move to the best match, which it would otherwise undo.
void LibraryTabView::openSection(std::int64_t ord) {
    current_.reset();
    if (corpus::LibraryStore* s = store()) {
        current_ = storeQuery("library section", [&] { return s->section(workID(), ord); });
    }
    desk::LibraryTabState opened = state();
    opened.section = ord;
    writeState(opened);
    activatePane();
    // Restyles the existing rows and does not rebuild them: the call may come from a click on one
    // of them, and a rebuild would delete it.
    markOpenRow();
    renderReader();
    scrollToTop();
    // A section found by the search shows where: the question's words marked, and in view the place
    // where they stand together, as the match's snippet showed it.
    const bool found = current_ && hitRows_.contains(current_->ord);
    text_->markTerms(found ? searchTerms() : QStringList());
    if (found)
        text_->scrollToBestMark(desk::MatchCluster::termGroups(desk::ResearchQueryText::trimmed(query_)));
}

QStringList LibraryTabView::searchTerms() const {
    return desk::ResearchQueryText::emphasis(desk::ResearchQueryText::trimmed(query_));
}

// The state given back is kept in tab_ at once, so state() shows the change without waiting for
// refresh().
void LibraryTabView::writeState(const desk::LibraryTabState& state) {
    tab_.state = desk::TabStateEdit::store(controller_, tab_, state);
}

void LibraryTabView::setQuery(const QString& query) { field_->setText(query); }

// With fewer than two characters, or without a store, the earlier matches are dropped and the tree
// goes back to the contents alone.
void LibraryTabView::search() {
    hits_.clear();
    if (query_.size() >= 2)
        if (corpus::LibraryStore* s = store()) {
            hits_ = storeQuery("library search", [&] { return s->search(query_, workID(), searchLimit); });
        }
    renderContents();
}

// Gives the text up to the first blank line, cut to citeGraphemes characters as a reader counts
// them, so an accent is not parted from its letter. Were the limit 3, "abc" would stay whole and
// "abcd" become "abc…"; in "ab cd" the blank left at the cut is trimmed, giving "ab…".
QString LibraryTabView::citedParagraph(const QString& text) {
    QString paragraph = text.section(QStringLiteral("\n\n"), 0, 0);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, paragraph);
    qsizetype count = 0;
    qsizetype cut = -1;
    // The cut is noted at the limit, but one more character must be seen to know that the
    // paragraph is too long. Counting stops there, so a long paragraph is not walked to its end.
    while (finder.toNextBoundary() != -1) {
        if (++count == citeGraphemes) cut = finder.position();
        if (count > citeGraphemes) break;
    }
    if (count <= citeGraphemes) return paragraph;
    return trimSpacesAndTabs(paragraph.left(cut)) + QStringLiteral("…");
}

// The cite menu holds a callback to this, not the finished text, so the block is made from the
// section open at the time of the call.
QString LibraryTabView::sendToNoteBlock() const {
    if (!current_) return {};
    desk::ResearchCite cite;
    cite.library = store();
    return VaultKit::CitationInsertion::block(cite.workTitle(workID()),
                                              desk::ResearchCite::librarySectionTitle(*current_),
                                              citedParagraph(current_->text));
}

QString LibraryTabView::citeHeading() const {
    if (!current_) return {};
    desk::ResearchCite cite;
    cite.library = store();
    return cite.workTitle(workID()) + QStringLiteral(", ") +
           desk::ResearchCite::librarySectionTitle(*current_);
}

bool LibraryTabView::handleURL(const QString& href) {
    return VaultKitEditor::LinkedTextDocument::openLink(
        href,
        [this](std::int64_t id) {
            if (presentVerse_) presentVerse_(id);
        },
        openExternal_);
}

void LibraryTabView::toggleContents() {
    desk::LibraryTabState toggled = state();
    toggled.showsContents = !toggled.showsContents;
    writeState(toggled);
    renderTopBar();
    renderContents();
}

// Contents and reader do not change here but in workChanged, when refresh() finds another
// workID(). Without a controller nothing is written.
void LibraryTabView::chooseWork(const QString& id) {
    if (!controller_) return;
    desk::TabStateEdit::edit<desk::LibraryTabState>(controller_, tab_,
                                                    [&](auto& chosen) { chosen.work = id; });
}

// Section numbers are taken as positions counted from 0. Of 10 sections, number 0 offers no
// previous one and number 9 offers no next, as 9 < 9 is false. Without an open section neither is
// offered.
bool LibraryTabView::offersPrevious() const { return current_ && current_->ord >= 1; }
bool LibraryTabView::offersNext() const { return current_ && current_->ord < contents_.size() - 1; }

void LibraryTabView::previousSectionAction() {
    if (offersPrevious()) openSection(current_->ord - 1);
}

void LibraryTabView::nextSectionAction() {
    if (offersNext()) openSection(current_->ord + 1);
}

void LibraryTabView::activatePane() {
    if (!controller_) return;
    // The view may be gone when the timer fires, so the lambda takes copies of what it needs
    // instead of this. The controller is also the timer's context: if it is destroyed first, the
    // call is dropped.
    QPointer<desk::LayoutController> controller(controller_);
    const QUuid paneID = paneID_;
    // Deferred: the pane tree may be the caller (a section reopened while the tab is built).
    QTimer::singleShot(0, controller_, [controller, paneID] {
        if (!controller) return;
        controller->setActivePaneID(paneID);
        controller->navigator().syncReaderToActiveTab();
    });
}

void LibraryTabView::scrollToTop() { text_->scrollToTop(); }

bool LibraryTabView::showsMissingCorpus() const { return main_->currentWidget() == missing_; }
bool LibraryTabView::showsSection() const {
    return main_->currentWidget() == split_ && reader_->currentWidget() == text_;
}

QStringList LibraryTabView::contentsHeadings() const {
    QStringList out;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) out << list_->topLevelItem(i)->text(0);
    return out;
}

void LibraryTabView::renderTopBar() {
    const bool shows = showsContents();
    contentsButton_->setIcon(platform::SymbolIcon::icon(
        QStringLiteral("sidebar.leading"), 13 * factor_,
        shows ? DodozadAre::chrome::accent(palette()) : DodozadAre::chrome::secondary(palette())));
    contentsButton_->setToolTip(shows ? QStringLiteral("Hide the table of contents")
                                      : QStringLiteral("Show the table of contents"));
    if (!workButton_) return;
    const std::optional<corpus::LibraryWork> open = work();
    workButton_->setText(open ? open->title : QStringLiteral("Library"));
    workMenu_->clear();
    if (corpus::LibraryStore* s = store())
        for (const corpus::LibraryWork& w : s->works()) {
            const QString prefix = w.id == workID() ? QStringLiteral("✓ ") : QString();
            // The action outlives w, so its callback keeps a copy of the id.
            const QString id = w.id;
            workMenu_->addAction(prefix + w.title + QStringLiteral(" — ") + w.author, this,
                                 [this, id] { chooseWork(id); });
        }
    year_->setVisible(open.has_value());
    year_->setText(open ? open->year : QString());
}

// Rebuilds the tree: the matches of the last search first, if there are any, then the contents
// grouped by label. clear() deletes the old items, so the row maps and the marked pointers are
// emptied before new rows come in; markOpenRow at the end writes through markedRow_ and markedHit_
// and would otherwise touch deleted items.
void LibraryTabView::renderContents() {
    main_->setCurrentWidget(store() ? static_cast<QWidget*>(split_) : missing_);
    list_->setVisible(showsContents());
    const QSignalBlocker block(list_);
    list_->clear();
    const auto heading = [&](const QString& text) {
        auto* item = new QTreeWidgetItem(list_, {text});
        item->setFlags(Qt::ItemIsEnabled);
        item->setFont(0, uiFont(10 * factor_, QFont::DemiBold));
        item->setForeground(0, DodozadAre::chrome::secondary(palette()));
        item->setExpanded(true);
        return item;
    };
    hitRows_.clear();
    markedHit_ = nullptr;
    if (!hits_.isEmpty()) {
        QTreeWidgetItem* matches = heading(QStringLiteral("Matches"));
        // The question's words (and their spellings) are marked where the snippets hold them.
        const QStringList terms = searchTerms();
        for (const corpus::LibrarySection& hit : hits_) {
            // Title over at most two lines of snippet; plain item text keeps a long list cheap.
            const QFontMetrics metrics(uiFont(10 * factor_));
            // The width of two lines, each the viewport less 12 pixels but at least 120: a
            // viewport 252 wide gives 2 × 240 = 480, one 100 wide gives 2 × 120 = 240.
            const QString snippet = matchElided(desk::ResearchExcerpt::plainSnippet(hit.text), terms, metrics,
                                                2 * std::max(list_->viewport()->width() - 12, 120));
            auto* row = new QTreeWidgetItem(matches, {hit.title + u'\n' + snippet});
            hitRows_.insert(hit.ord, row);
            // A title may take two lines: the snippet keeps its own two, where the match is.
            row->setData(0, WrappedRowDelegate::maxLinesRole, 4);
            // Ranges found in the snippet are moved past the title and the line break. With a
            // title of 6 characters, a match at 4 in the snippet is marked at 6 + 1 + 4 = 11. Each
            // range travels as a point, its start in x and its length in y.
            QVariantList marks;
            for (const desk::TextRange& r : desk::ResearchExcerpt::emphasised(snippet, terms))
                marks.append(QPoint(int(hit.title.size() + 1 + r.start), int(r.length)));
            if (!marks.isEmpty()) row->setData(0, WrappedRowDelegate::emphasisRole, marks);
            row->setData(0, ordRole, QVariant::fromValue<qlonglong>(hit.ord));
            row->setToolTip(0, hit.title);
            row->setFont(0, uiFont(10.5 * factor_, QFont::Medium));
        }
        matches->setExpanded(true);
    }
    rows_.clear();
    markedRow_ = nullptr;
    for (const SectionGroup& group : groups()) {
        QTreeWidgetItem* head = heading(group.label.isEmpty() ? QStringLiteral("Contents") : group.label);
        for (const corpus::LibrarySection& s : group.sections) {
            auto* row = new QTreeWidgetItem(head, {s.title});
            row->setData(0, WrappedRowDelegate::maxLinesRole, 2);
            row->setData(0, ordRole, QVariant::fromValue<qlonglong>(s.ord));
            row->setToolTip(0, s.title);
            row->setFont(0, uiFont(10.5 * factor_));
            rows_.insert(s.ord, row);
        }
        head->setExpanded(true);
    }
    markOpenRow();
}

// Takes the marks off the old rows, then marks the open section's row among the matches and in the
// contents. The fonts put back must be those renderContents gives, medium for a match and regular
// for a contents row, or a row would look different once it had been open. A section without a row
// in one of the maps yields null there and is passed over.
void LibraryTabView::markOpenRow() {
    if (markedRow_) {
        markedRow_->setFont(0, uiFont(10.5 * factor_));
        markedRow_->setData(0, Qt::ForegroundRole, QVariant());
        markedRow_ = nullptr;
    }
    if (markedHit_) {
        markedHit_->setFont(0, uiFont(10.5 * factor_, QFont::Medium));
        markedHit_->setData(0, Qt::ForegroundRole, QVariant());
        markedHit_ = nullptr;
    }
    if (!current_) return;
    // The section opened from a match is marked among the matches too, and the list stays on the
    // matches: the reader goes on down the results, not back to the contents.
    markedHit_ = hitRows_.value(current_->ord);
    if (markedHit_) {
        markedHit_->setFont(0, uiFont(10.5 * factor_, QFont::DemiBold));
        markedHit_->setForeground(0, DodozadAre::chrome::accent(palette()));
    }
    markedRow_ = rows_.value(current_->ord);
    if (markedRow_) {
        markedRow_->setFont(0, uiFont(10.5 * factor_, QFont::DemiBold));
        markedRow_->setForeground(0, DodozadAre::chrome::accent(palette()));
    }
    if (QTreeWidgetItem* shown = markedHit_ ? markedHit_ : markedRow_) list_->scrollToItem(shown);
}

// Shortens text to the width and moves the cut back to the end of a word. If "still waters run" is
// elided to "still wat…", the character after "wat" is not a blank, so the result is "still…"; a
// cut right after "waters" stays. A lone word wider than the space has no blank to go back to and
// stays cut inside.
QString LibraryTabView::wordElided(const QString& text, const QFontMetrics& metrics, int width) {
    const QString elided = metrics.elidedText(text, Qt::ElideRight, width);
    if (elided == text || !elided.endsWith(u'…')) return elided;
    // Cut at the last word that fits whole, never inside one.
    QString kept = elided.chopped(1);
    const qsizetype space = kept.lastIndexOf(u' ');
    if (space > 0 && !text.at(kept.size()).isSpace()) kept.truncate(space);
    return kept.trimmed() + u'…';
}

// Shortens a snippet so that its matches stay in view. The plain cut at the end is used if it
// keeps them all; otherwise the head is cut, trying up to three words before the first match, then
// fewer. In "He leads me beside the still waters", with "still waters" matched from 23, the starts
// are 23, 19, 12 and 9, and 9 is tried first for the most context.
QString LibraryTabView::matchElided(const QString& text, const QStringList& terms,
                                    const QFontMetrics& metrics, int width) {
    const QString whole = wordElided(text, metrics, width);
    const QList<desk::TextRange> marks = desk::ResearchExcerpt::emphasised(text, terms);
    // Every matched word within what is kept (the cut ends in "…").
    const auto keepsMarks = [&](const QString& elided, qsizetype offset) {
        // Marks count from the start of the text, and offset moves them into the shortened string.
        // Just the end of the last mark is compared, which takes the marks to be in order.
        const qsizetype kept = elided.endsWith(u'…') ? elided.size() - 1 : elided.size();
        const desk::TextRange& last = marks.last();
        return last.start + last.length - offset <= kept;
    };
    // keepsMarks reads marks.last(), so the case without marks has to be tested before it.
    if (marks.isEmpty() || whole == text || keepsMarks(whole, 0)) return whole;
    // Where the snippet ends with the match ("…beside the still waters of…"), a cut at the end
    // would leave neither word: the head goes instead, as many words before the match kept as fit.
    QList<qsizetype> starts{marks.first().start};
    for (int words = 0; words < 3; ++words) {
        // Starting two places before a word, the search passes over the blank in front of it and
        // finds the one before the previous word. The guard matters because lastIndexOf counts a
        // negative position from the end of the text.
        const qsizetype space = starts.last() > 1 ? text.lastIndexOf(u' ', starts.last() - 2) : -1;
        if (space < 0) break;
        starts << space + 1;
    }
    for (auto it = starts.crbegin(); it != starts.crend(); ++it) {
        const QString elided = wordElided(QStringLiteral("…") + text.mid(*it), metrics, width);
        // The leading "…" shifts everything by one, hence *it - 1. With the start at 19, the match
        // ending at 35 ends at 35 - 18 = 17, the full length of "…the still waters". At the first
        // match's own start no more context can be given up, so that result is returned whether it
        // keeps the marks or not.
        if (keepsMarks(elided, *it - 1) || *it == marks.first().start) return elided;
    }
    return whole;
}

void LibraryTabView::renderReader() {
    if (!current_) {
        reader_->setCurrentWidget(choose_);
        return;
    }
    const ReaderSizes sizes = ReaderSizes::forBodySize(desk::ReadingPreferences::layoutBodySize(*settings_));
    previous_->setVisible(offersPrevious());
    next_->setVisible(offersNext());
    // The menu's heading is fixed when it is made, so each rendering needs a new menu. deleteLater
    // waits for the event loop, in case code of the old one is still running.
    if (citeMenu_) {
        citeLayout_->removeWidget(citeMenu_);
        citeMenu_->deleteLater();
        citeMenu_ = nullptr;
    }
    if (controller_ && store()) {
        citeMenu_ = new CiteMenu(
            *controller_, citeHeading(), std::nullopt, false, [this] { return sendToNoteBlock(); },
            citeSlot_);
        citeMenu_->setObjectName(QStringLiteral("libraryCite"));
        citeMenu_->setFont(uiFont(11 * factor_, QFont::DemiBold));
        citeLayout_->addWidget(citeMenu_);
    }
    text_->setProse(current_->text, DodozadAre::Fonts::reading(false, sizes.text), sizes.lineSpacing,
                    ProseView::Heading{current_->title,
                                       DodozadAre::Fonts::reading(false, sizes.title, QFont::DemiBold), 12});
    reader_->setCurrentWidget(text_);
}

// A press goes first to the child widget under the pointer and may end there, so the filter is put
// on the descendants as well as on the view.
void LibraryTabView::watchClicks(QWidget* root) {
    root->installEventFilter(this);
    for (QWidget* child : root->findChildren<QWidget*>()) child->installEventFilter(this);
}

// A press in a pane that is not the active one activates it. The press is not consumed here: the
// answer is left to the base class.
bool LibraryTabView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && controller_ &&
        controller_->activePaneID() != std::optional<QUuid>(paneID_))
        activatePane();
    return TabBody::eventFilter(watched, event);
}

}  // namespace app
