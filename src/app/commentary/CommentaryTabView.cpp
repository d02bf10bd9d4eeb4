/*
 * Shows one chapter of a commentary in a single text document that follows the reader, or in its
 * place a comparison of commentators or a notice that the corpus is missing. Every outside change
 * ends in render(), which works out face, chapter and source, reloads only what differs and then
 * scrolls to the entry for the reader's verse. The document is filled in batches, so a long
 * chapter does not hold up the first paint. A generation counter, raised on each rebuild, makes
 * queued fills and scrolls for an older document drop out.
 */
#include "app/commentary/CommentaryTabView.h"

#include "DodozadAre/Fonts.h"
#include "VaultKit/LinkedText.h"
#include "VaultKitEditor/LinkedTextDocument.h"
#include "app/commentary/CompareCommentaryView.h"
#include "app/popovers/LinkedProseView.h"
#include "app/popovers/RawAnchorLinks.h"
#include "app/popovers/UIFont.h"
#include "app/popovers/VersePopoverContent.h"
#include "app/tabs/PaneEnvironment.h"
#include "app/tabs/TabParts.h"
#include "corpus/StrictInteger.h"
#include "corpus/VerseID.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/ReadingPreferences.h"
#include "desk/StoreFallback.h"
#include "desk/StoreRegistry.h"
#include "desk/TabStateEdit.h"
#include "desk/UITextScale.h"
#include "platform/AppearanceFollower.h"
#include "platform/Settings.h"
#include "platform/SymbolIcon.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <exception>

namespace app {

using State = desk::CommentaryTabState;

using corpus::CommentaryEntry;
using corpus::CommentarySource;
namespace VerseID = corpus::VerseID;

namespace {

// The width includes the padding on both sides, so the text itself gets at most 620 - 2 * 14 =
// 592.
constexpr int kColumnWidth = 620;
constexpr int kColumnPadding = 14;
// Rows put into the document before the first paint; the rest follow in steps of this size.
constexpr qsizetype kFillStep = 24;
// Prefixes for the links this view handles itself: an entry heading carries its id after the
// first, and the second toggles the introduction. Any other link goes to handleURL().
const QString kEntryScheme = QStringLiteral("commentary-entry:");
const QString kIntroLink = QStringLiteral("commentary-intro:");

}  // namespace

// --- The view ---

CommentaryTabView::CommentaryTabView(const PaneEnvironment& env, const layout_model::Pane& pane,
                                     const layout_model::TabDescriptor& tab, QWidget* parent)
    : TabBody(tab.id, parent),
      env_(env),
      controller_(*env.controller),
      settings_(env.settingsOrStandard()),
      paneID_(pane.id),
      tab_(tab) {
    setObjectName(QStringLiteral("commentaryTab"));
    // The chapter face stays in this stack for good, while the comparison is added and removed by
    // render().
    faces_ = new QStackedLayout(this);
    chapterFace_ = new QWidget(this);
    auto* stack = new QVBoxLayout(chapterFace_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    buildHeader();
    stack->addWidget(header_);
    stack->addWidget(horizontalDivider(chapterFace_));

    // The column and the missing notice share this space, and render() shows at most one of them.
    stack->addWidget(buildColumn(), 1);

    stack->addWidget(buildMissing(), 1);
    faces_->addWidget(chapterFace_);

    // Both signals may fire while the chapter stays the same. render() compares with what is
    // shown, so such a change costs a header update and perhaps a scroll, not a reload.
    connect(&controller_, &desk::LayoutController::visibleVerseIDChanged, this,
            &CommentaryTabView::onControllerChanged);
    connect(&controller_.reader(), &desk::ReaderModel::chapterNumChanged, this,
            &CommentaryTabView::onControllerChanged);
    // Fonts and spacing are written into the document's formats, so these keys need a full
    // rebuild. That puts the column back at the top, and clearing lastSynced_ makes syncToReader()
    // scroll again although the target is unchanged.
    connect(&settings_, &platform::Settings::changed, this, [this](const QString& key) {
        if (key == QLatin1String("bodySize") || key == QLatin1String("readingFont") ||
            key == QLatin1String("uiTextScale")) {
            updateHeader();
            rebuildDocument();
            lastSynced_.reset();
            syncToReader();
        }
    });
    render();
    platform::AppearanceFollower::follow(this, [this] { applyAppearance(); });
}

CommentaryTabView::~CommentaryTabView() = default;

// The commentary of the chapter, its links acted on after the click.
QTextBrowser* CommentaryTabView::buildColumn() {
    column_ = new QTextBrowser(chapterFace_);
    column_->setObjectName(QStringLiteral("commentaryColumn"));
    // Keeps the browser from following links by itself, as it would try to load them as documents.
    column_->setOpenLinks(false);
    // Rebuilt in place on every chapter: nothing to undo, and no undo history to grow.
    column_->document()->setUndoRedoEnabled(false);
    column_->setFrameShape(QFrame::NoFrame);
    column_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse, tooltip and resize events of a scroll area arrive at its viewport, so the filter has
    // to sit there and not on the browser.
    column_->viewport()->installEventFilter(this);
    RawAnchorLinks::install(column_, [this](const QString& href) {
        // The change a link causes can rebuild the column under the click: act after it.
        QMetaObject::invokeMethod(
            this,
            [this, href] {
                if (href.startsWith(kIntroLink)) {
                    setShowIntro(!showIntro_);
                } else if (href.startsWith(kEntryScheme)) {
                    // The id is looked up in the entries held when the queued call runs. If the
                    // chapter has changed since the click, or the number does not parse, nothing
                    // matches and nothing happens.
                    const auto id = corpus::StrictInteger::parse(QStringView(href).mid(kEntryScheme.size()));
                    for (const CommentaryEntry& e : entries_)
                        if (id && e.id == *id) jumpReaderToVerse(e, shown_.first, shown_.second);
                } else {
                    handleURL(href);
                }
            },
            Qt::QueuedConnection);
    });
    connect(column_, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        // Text above the first entry, such as the introduction, belongs to no entry and gets no
        // menu.
        const auto entry = entryAt(point);
        if (!entry) return;
        QMenu* menu = entryContextMenu(*entry, shown_.first, shown_.second, this);
        // A new menu is made for each request, and without this they would pile up until the tab
        // is destroyed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(column_->viewport()->mapToGlobal(point));
    });
    return column_;
}

// Said in place of the column when there is no commentary database.
QWidget* CommentaryTabView::buildMissing() {
    missing_ = new QWidget(chapterFace_);
    missing_->setObjectName(QStringLiteral("commentaryMissing"));
    auto* missingLayout = new QVBoxLayout(missing_);
    missingLayout->addStretch(1);
    auto* icon = new QLabel(missing_);
    const auto tintIcon = [this, icon] {
        icon->setPixmap(platform::SymbolIcon::pixmap(QStringLiteral("text.book.closed"), 34,
                                                     palette().color(QPalette::PlaceholderText)));
    };
    // The colour is baked into the pixmap, so it has to be drawn again whenever the appearance
    // changes.
    platform::AppearanceFollower::applyAndFollow(icon, tintIcon);
    icon->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(QStringLiteral("Commentary corpus missing"), missing_);
    title->setObjectName(QStringLiteral("commentaryMissingTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(uiFont(15, QFont::DemiBold));
    missingLayout->addWidget(icon);
    missingLayout->addWidget(title);
    missingLayout->addStretch(1);
    return missing_;
}

// The header's colours and the column's text (its colours are laid into it) again, as far as it was
// filled and at the same scroll position.
void CommentaryTabView::applyAppearance() {
    updateHeader();
    // Read before the rebuild, which starts again with the first 24 rows. With 72 rows filled, the
    // call below restores rows 24 to 71; otherwise the document could be too short for the saved
    // scroll value, which the scroll bar would clamp.
    const qsizetype filled = filled_;
    const int scroll = column_->verticalScrollBar()->value();
    rebuildDocument();
    if (filled > 0) fillUpTo(filled - 1);
    column_->verticalScrollBar()->setValue(scroll);
}

// Takes the pane id along with the tab, since later actions name the pane by it.
void CommentaryTabView::refresh(const layout_model::Pane& pane, const layout_model::TabDescriptor& tab) {
    paneID_ = pane.id;
    tab_ = tab;
    render();
}

void CommentaryTabView::onControllerChanged() { render(); }

void CommentaryTabView::buildHeader() {
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("commentaryHeader"));
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    sourceMenu_ = new QToolButton(header_);
    sourceMenu_->setObjectName(QStringLiteral("commentarySourceMenu"));
    sourceMenu_->setAutoRaise(true);
    sourceMenu_->setPopupMode(QToolButton::InstantPopup);
    sourceMenu_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Reverses the button's layout so that the chevron, set as its icon, comes after the text.
    sourceMenu_->setLayoutDirection(Qt::RightToLeft);
    sourceMenu_->setAccessibleName(QStringLiteral("Commentator"));
    sourceMenu_->setMenu(new QMenu(sourceMenu_));
    // Hides the style's own menu arrow, as the chevron already plays that part.
    sourceMenu_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    scope_ = new QLabel(header_);
    scope_->setObjectName(QStringLiteral("commentaryScope"));
    chapterLabel_ = new QLabel(header_);
    chapterLabel_->setObjectName(QStringLiteral("commentaryChapterLabel"));
    compare_ = new QPushButton(QStringLiteral("Compare"), header_);
    compare_->setObjectName(QStringLiteral("commentaryCompare"));
    compare_->setFlat(true);
    compare_->setToolTip(QStringLiteral("This verse across several commentators, side by side"));
    connect(compare_, &QPushButton::clicked, this, [this] {
        // Queued so that the button has finished its click before the tab may switch faces.
        QMetaObject::invokeMethod(
            this, [this] { openComparison(); }, Qt::QueuedConnection);
    });
    row->addWidget(sourceMenu_);
    row->addWidget(scope_);
    row->addStretch(1);
    row->addWidget(chapterLabel_);
    row->addWidget(compare_);
    // Lets a click on the header activate the pane, just as one in the column does.
    header_->installEventFilter(this);
}

// Reads shown_ and source_, so render() has to store both before calling it. It sets texts, fonts
// and colours afresh each time, which is why text scale and appearance changes can simply call it
// again.
void CommentaryTabView::updateHeader() {
    const double factor = desk::factor(desk::currentUITextScale(settings_));
    const corpus::CommentaryStore* store = controller_.stores().commentary();
    const QColor accent = accentColor(this);
    const QColor tertiary = palette().color(QPalette::PlaceholderText);
    const auto source = State::currentSource(store, source_);
    sourceMenu_->setVisible(store);
    sourceMenu_->setFont(uiFont(12 * factor, QFont::Medium));
    sourceMenu_->setText(source ? source->shortName : QStringLiteral("Commentary"));
    sourceMenu_->setIcon(platform::SymbolIcon::icon(QStringLiteral("chevron.down"), 8 * factor,
                                                    palette().color(QPalette::WindowText)));
    QMenu* menu = sourceMenu_->menu();
    // Filled anew on every update, so the tick in front of a name follows source_.
    menu->clear();
    if (store)
        for (const CommentarySource& s : store->sources()) {
            const QString title = (s.id == source_ ? QStringLiteral("\u2713 ") : QString()) + s.name;
            // The source is captured by value because the action outlives the loop. The call is
            // queued because choosing a source can lead back to this function, which clears the
            // menu and deletes the very action being triggered.
            menu->addAction(title, this, [this, s] {
                QMetaObject::invokeMethod(
                    this, [this, s] { chooseSource(s); }, Qt::QueuedConnection);
            });
        }
    const QString scope = store && source ? source->scopeLabel().value_or(QString()) : QString();
    scope_->setText(scope);
    scope_->setVisible(!scope.isEmpty());
    scope_->setFont(uiFont(10 * factor));
    scope_->setStyleSheet(QStringLiteral("color: %1;").arg(tertiary.name()));
    chapterLabel_->setText(controller_.navigator().chapterLabel(shown_.first, shown_.second));
    chapterLabel_->setFont(uiFont(12 * factor, QFont::Medium));
    chapterLabel_->setStyleSheet(
        QStringLiteral("color: %1;").arg(palette().color(QPalette::WindowText).lighter(140).name()));
    compare_->setVisible(store);
    compare_->setFont(uiFont(11 * factor, QFont::Medium));
    compare_->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; padding: 2px 4px; }").arg(accent.name()));
}

// The single place where the view catches up with the tab and the reader, cheap enough to call on
// every signal. The new state is compared with the stored one before that is overwritten, and the
// differences decide how much is redone.
void CommentaryTabView::render() {
    const corpus::CommentaryStore* store = controller_.stores().commentary();
    const desk::ReaderModel& reader = controller_.reader();
    // A missing store is tested first, so the comparison face may dereference the store below.
    const Face face = !store                               ? Face::missing
                      : State::decode(tab_.state).compares ? Face::comparison
                                                           : Face::chapter;
    const Chapter shown = State::shownChapter(tab_, controller_.visibleVerseID(), reader);
    const QString source = State::sourceID(tab_, store);

    if (face == Face::comparison) {
        // The saved search text is passed only on creation; while the comparison stays open, later
        // calls just hand it the new tab.
        if (!comparison_) {
            comparison_ = new CompareCommentaryView(controller_, tab_, *store,
                                                    State::decode(tab_.state).compareFind.value_or(QString()),
                                                    settings_, this);
            faces_->addWidget(comparison_);
        } else {
            comparison_->refresh(tab_);
        }
        faces_->setCurrentWidget(comparison_);
        face_ = face;
        // Leaves shown_, source_ and appeared_ untouched. The changed face is enough to make the
        // chapter reload when the tab comes back to it.
        return;
    }
    // Deleted later and not at once, because this call may have started inside the comparison
    // itself. The cleared pointer makes the next comparison start fresh.
    if (comparison_) {
        faces_->removeWidget(comparison_);
        comparison_->deleteLater();
        comparison_ = nullptr;
    }
    faces_->setCurrentWidget(chapterFace_);
    const bool faceChanged = face != face_ || !appeared_;
    face_ = face;
    column_->setVisible(face == Face::chapter);
    missing_->setVisible(face == Face::missing);

    const bool first = !appeared_;
    // Taken before shown_ and source_ are replaced just below; afterwards nothing would ever seem
    // changed.
    const bool chapterChanged = shown != shown_;
    const bool bookChanged = shown.first != shown_.first;
    const bool sourceChanged = source != source_;
    shown_ = shown;
    source_ = source;
    updateHeader();
    if (face == Face::missing) {
        // Recorded here too, so that a database turning up later counts as a change of face and
        // loads the chapter.
        appeared_ = true;
        return;
    }
    // Going from verse 3 to verse 9 of the same chapter skips this whole block and only reaches
    // the scroll at the end.
    if (first || chapterChanged || sourceChanged || faceChanged) {
        // A new appearance starts collapsed, as does another book or commentator.
        if (first || faceChanged || bookChanged || sourceChanged) showIntro_ = false;
        entries_ = desk::orNothing("commentary tab query",
                                   [&] { return store->entries(source_, shown_.first, shown_.second); });
        intro_ = desk::orNothing("commentary tab query",
                                 [&] { return store->introduction(source_, shown_.first); });
        emptyShown_ = entries_.isEmpty() ? State::emptyText(store, source_, shown_.first, reader) : QString();
        // Comes after the collapse above and before the rebuild, so an introduction opened here is
        // part of the first drawing. Moving between chapters of one book skips both steps and
        // keeps the reader's choice.
        if (first || faceChanged || bookChanged || sourceChanged)
            showIntroOnFirstVisit(shown_.first, shown_.second, intro_.has_value());
        appeared_ = true;
        rebuildDocument();
        // The text is new and at the top, so the next sync must scroll even if the target id is
        // the same as before.
        lastSynced_.reset();
    }
    syncToReader();
}

// --- The column ---

void CommentaryTabView::applyColumnMargins() {
    QTextFrame* root = column_->document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    const int available = column_->viewport()->width();
    // Centres the column by sharing the spare room between the sides: a viewport of 820 gives (820
    // - 620) / 2 + 14 = 114 on each, and one of 500 gives just 14.
    const double side = std::max(0.0, (available - kColumnWidth) / 2.0) + kColumnPadding;
    // Setting the format lays the document out again, so an unchanged width stops here. Left and
    // top speak for all four margins because they are always set together.
    if (format.leftMargin() == side && format.topMargin() == kColumnPadding) return;
    format.setLeftMargin(side);
    format.setRightMargin(side);
    format.setTopMargin(kColumnPadding);
    format.setBottomMargin(kColumnPadding);
    root->setFrameFormat(format);
}

void CommentaryTabView::resizeEvent(QResizeEvent* event) {
    TabBody::resizeEvent(event);
    if (column_) applyColumnMargins();
}

// Writes the introduction's toggle, its text when open, and then either the notice for an empty
// chapter or the first batch of entries. It always ends at the top, so callers that want to keep
// their place save the scroll value first.
void CommentaryTabView::rebuildDocument() {
    QTextDocument* doc = column_->document();
    // The root frame's margins alone set the insets, so the document's own margin must not add to
    // them.
    doc->setDocumentMargin(0);
    // Holds the text position of each filled entry's heading, in the order of entries_, and always
    // has filled_ elements once a fill is done.
    rowStarts_.clear();
    filled_ = 0;
    // From here on, fills and scrolls queued for the old text see a different number and do
    // nothing to the new one.
    ++scrollGeneration_;
    const double factor = desk::factor(desk::currentUITextScale(settings_));
    const double base = desk::ReadingPreferences::layoutBodySize(settings_);
    const QColor accent = accentColor(this);
    QTextCursor cursor(doc);
    // One edit, the old text removed inside it: the document is laid out once, at the end, and never
    // passes through empty, which would hide the scroll bar, widen the column and lay it out again.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // As on a cleared document: the blocks inserted next take no character format from the old text.
    cursor.setCharFormat({});
    applyColumnMargins();
    bool firstBlock = true;
    // An empty document still has one block. The first call formats that block instead of
    // inserting another, which would leave a blank line on top.
    const auto newBlock = [&](double top) {
        QTextBlockFormat block;
        block.setTopMargin(top);
        // This line height type adds a distance between lines, so a body size of 20 gives 4.4
        // extra.
        block.setLineHeight(0.22 * base, QTextBlockFormat::LineDistanceHeight);
        if (firstBlock)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        firstBlock = false;
    };
    // The triangle shows the state, and the whole line is a link that comes back through the
    // column's link handler to setShowIntro().
    if (intro_) {
        newBlock(0);
        QTextCharFormat label;
        label.setFont(uiFont(11 * factor, QFont::DemiBold));
        label.setForeground(accent);
        label.setAnchor(true);
        label.setAnchorHref(kIntroLink);
        cursor.insertText((showIntro_ ? QStringLiteral("\u25BE ") : QStringLiteral("\u25B8 ")) +
                              QStringLiteral("Introduction to ") +
                              State::bookName(controller_.reader(), shown_.first),
                          label);
        if (showIntro_) {
            newBlock(6);
            QTextCharFormat text;
            text.setFont(DodozadAre::Fonts::reading(false, base + 2));
            VaultKitEditor::LinkedTextDocument::insert(cursor, VaultKit::LinkedText::linkedText(intro_->text),
                                                       text, accent);
        }
    }
    if (entries_.isEmpty()) {
        newBlock(intro_ ? 34 : 20);
        QTextCharFormat text;
        text.setFont(QApplication::font());
        text.setForeground(palette().color(QPalette::PlaceholderText));
        cursor.insertText(emptyShown_, text);
    }
    // Opens its own edit block, which nests in this one, so layout still waits for the outer end.
    // With no entries the row is clamped to -1 and nothing is added.
    fillUpTo(kFillStep - 1);
    cursor.endEditBlock();
    // The view's own cursor went along with the insertions to the end; kept there, showing the view
    // would lay out the whole column to make it visible.
    column_->setTextCursor(QTextCursor(doc));
    column_->verticalScrollBar()->setValue(0);
}

// Appends entries up to and including the given row and never redoes earlier ones, so asking for a
// row already present costs nothing. Entries go in strictly in order, which keeps rowStarts_ in
// step with entries_.
void CommentaryTabView::fillUpTo(qsizetype row) {
    row = std::min(row, entries_.size() - 1);
    if (row < filled_) return;
    const double factor = desk::factor(desk::currentUITextScale(settings_));
    const double base = desk::ReadingPreferences::layoutBodySize(settings_);
    const QColor accent = accentColor(this);
    QTextDocument* doc = column_->document();
    QTextCursor cursor(doc);
    // Always added at the end, so the positions already kept in rowStarts_ stay valid.
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    QTextCharFormat heading;
    QFont headingFont = uiFont(10 * factor, QFont::DemiBold);
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    heading.setFont(headingFont);
    heading.setForeground(accent);
    heading.setAnchor(true);
    QTextCharFormat text;
    text.setFont(DodozadAre::Fonts::reading(false, base + 2));
    // Read once, before anything is inserted. Only without an introduction is the document empty
    // here, and then the first entry takes over the existing block with a smaller gap above.
    const bool emptyDocument = doc->isEmpty();
    for (; filled_ <= row; ++filled_) {
        const CommentaryEntry& entry = entries_.at(filled_);
        QTextBlockFormat block;
        block.setTopMargin(emptyDocument && filled_ == 0 ? 8 : 22);
        block.setLineHeight(0.22 * base, QTextBlockFormat::LineDistanceHeight);
        if (emptyDocument && filled_ == 0)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        // Must be read before the heading is inserted, while the cursor still stands at the start
        // of the block.
        rowStarts_.append(cursor.position());
        QTextCharFormat h = heading;
        h.setAnchorHref(kEntryScheme + QString::number(entry.id));
        // The browser does not show this by itself in the wanted way; eventFilter() reads it back
        // from the format under the pointer.
        h.setToolTip(State::entryHelp(entry));
        cursor.insertText(State::entryHeading(entry, shown_.second), h);
        QTextBlockFormat body;
        body.setTopMargin(4);
        body.setLineHeight(0.22 * base, QTextBlockFormat::LineDistanceHeight);
        cursor.insertBlock(body);
        VaultKitEditor::LinkedTextDocument::insert(cursor, VaultKit::LinkedText::linkedText(entry.text), text,
                                                   accent);
    }
    cursor.endEditBlock();
    // Each batch asks for the next until all rows are in: 60 entries arrive as 24, 24 and 12.
    if (filled_ < entries_.size()) fillMoreLater();
}

// Keeps at most one timer waiting, however many calls come in. The zero delay returns to the event
// loop between batches, so painting and input get their turn.
void CommentaryTabView::fillMoreLater() {
    if (fillPending_) return;
    fillPending_ = true;
    QPointer<CommentaryTabView> self(this);
    const int generation = scrollGeneration_;
    QTimer::singleShot(0, this, [self, generation] {
        if (!self) return;
        self->fillPending_ = false;
        // The document was rebuilt while the timer waited. The rebuild's own request was turned
        // away by fillPending_, so it is made again here with the current generation; without that
        // the column would stop after its first batch.
        if (generation != self->scrollGeneration_) {
            if (self->filled_ < self->entries_.size()) self->fillMoreLater();
            return;
        }
        const int scroll = self->column_->verticalScrollBar()->value();
        self->fillUpTo(self->filled_ + kFillStep - 1);
        // The text may have grown a scroll bar, which narrows the column's room.
        self->applyColumnMargins();
        self->column_->verticalScrollBar()->setValue(scroll);
    });
}

// Fills the remaining rows at once, for callers that need the complete text.
void CommentaryTabView::fillAll() { fillUpTo(entries_.size() - 1); }

QString CommentaryTabView::columnText() const { return column_->document()->toPlainText(); }

// Finds the last filled entry whose heading lies at or above the top edge of the view. Above the
// first heading it answers with the first entry, and without entries with none.
std::optional<std::int64_t> CommentaryTabView::topEntryID() const {
    const int top = column_->verticalScrollBar()->value();
    QAbstractTextDocumentLayout* layout = column_->document()->documentLayout();
    std::optional<std::int64_t> found;
    for (qsizetype i = 0; i < rowStarts_.size(); ++i) {
        const QTextBlock block = column_->document()->findBlock(rowStarts_.at(i));
        const double y = layout->blockBoundingRect(block).top();
        // The slack of 2 makes up for scrollToEntry() cutting the position to an integer: a
        // heading at 300.7 is scrolled to 300 and must still count as reached.
        if (y <= top + 2)
            found = entries_.at(i).id;
        else
            break;
    }
    if (!found && !entries_.isEmpty()) found = entries_.first().id;
    return found;
}

// Compares text positions, not coordinates: the last heading starting at or before the pointer's
// position owns it, so an entry's body counts as part of that entry.
std::optional<CommentaryEntry> CommentaryTabView::entryAt(const QPoint& viewportPoint) const {
    const int position = column_->cursorForPosition(viewportPoint).position();
    std::optional<CommentaryEntry> found;
    for (qsizetype i = 0; i < rowStarts_.size(); ++i) {
        if (rowStarts_.at(i) <= position)
            found = entries_.at(i);
        else
            break;
    }
    return found;
}

// Leaves lastSynced_ alone, so opening or closing the introduction does not send the column back
// to the reader's verse.
void CommentaryTabView::setShowIntro(bool show) {
    if (show == showIntro_) return;
    showIntro_ = show;
    const int scroll = column_->verticalScrollBar()->value();
    rebuildDocument();
    column_->verticalScrollBar()->setValue(scroll);
}

// --- Following ---

void CommentaryTabView::syncToReader() {
    if (entries_.isEmpty()) return;
    // The first entry is the target when no verse is followed or no entry covers it.
    std::int64_t target = entries_.first().id;
    if (const auto verse = State::followedVerse(tab_, controller_.visibleVerseID(), shown_))
        if (const auto covering = State::entryCovering(*verse, entries_)) target = covering->id;
    // As long as the reader stays within one entry, the column is left where the user has scrolled
    // it.
    if (lastSynced_ == target) return;
    lastSynced_ = target;
    // Twice, a turn apart: the first scroll lands before the column has settled its layout.
    QPointer<CommentaryTabView> self(this);
    // Both queued scrolls check this number, so a rebuild in between cancels them and leaves the
    // scrolling to a later sync.
    const int generation = scrollGeneration_;
    QMetaObject::invokeMethod(
        this,
        [self, target, generation] {
            if (!self || generation != self->scrollGeneration_) return;
            self->scrollToEntry(target);
            QMetaObject::invokeMethod(
                self,
                [self, target, generation] {
                    if (self && generation == self->scrollGeneration_) self->scrollToEntry(target);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void CommentaryTabView::scrollToEntry(std::int64_t entryID) {
    qsizetype row = -1;
    for (qsizetype i = 0; i < entries_.size(); ++i)
        if (entries_.at(i).id == entryID) row = i;
    // The id may no longer be among the entries, as the call was queued.
    if (row < 0) return;
    // Fills 24 rows past the target as well, for row 40 up to row 64. The scroll bar cannot go
    // beyond the text, so with nothing below it the heading could not reach the top.
    fillUpTo(row + kFillStep);
    const QTextBlock block = column_->document()->findBlock(rowStarts_.at(row));
    const double y = column_->document()->documentLayout()->blockBoundingRect(block).top();
    column_->verticalScrollBar()->setValue(int(y));
}

// Opens the introduction by itself only at chapter 1, and only once for each key built from
// commentator and book. The flag is stored at once, so a later visit starts collapsed.
void CommentaryTabView::showIntroOnFirstVisit(std::int64_t, std::int64_t chapter, bool hasIntro) {
    if (chapter != 1 || !hasIntro) return;
    const QString key = State::introShownKey(source_, shown_.first);
    if (settings_.boolValue(key, false)) return;
    settings_.setValue(key, true);
    // The caller draws the column afterwards.
    showIntro_ = true;
}

// --- Actions ---

void CommentaryTabView::activatePane() {
    QPointer<desk::LayoutController> controller(&controller_);
    const QUuid paneID = paneID_;
    // Waits until the click has been dealt with. The timer belongs to the controller and the pane
    // id is a copy, so the pane is activated even if this view is gone by then.
    QTimer::singleShot(0, &controller_, [controller, paneID] {
        if (!controller) return;
        controller->setActivePaneID(paneID);
        controller->navigator().syncReaderToActiveTab();
    });
}

// Changes only the tab's state and the stored setting. source_ stays as it is until render() reads
// the new choice from the tab and sees the difference.
void CommentaryTabView::chooseSource(const CommentarySource& source) {
    desk::TabStateEdit::edit<State>(&controller_, tab_, [&](auto& state) { state.source = source.id; });
    settings_.setValue(QStringLiteral("commentary.lastSource"), source.id);
}

// Starts from the followed verse, else from the verse in the tab's saved position, else from verse
// 1. Book and chapter always come from what is shown, and a saved verse of 0 is raised to 1.
void CommentaryTabView::openComparison() {
    const auto [book, chapter] = shown_;
    std::int64_t verse = 1;
    if (const auto followed = State::followedVerse(tab_, controller_.visibleVerseID(), shown_))
        verse = *followed;
    else if (const auto position = State::positionNumber(tab_.position))
        verse = std::max<std::int64_t>(1, VerseID::verse(*position));
    if (const auto id = VerseID::checkedMake(book, chapter, verse))
        controller_.opener().openCommentaryCompare(*id, std::nullopt, paneID_);
}

void CommentaryTabView::jumpReaderToVerse(const CommentaryEntry& entry, std::int64_t book,
                                          std::int64_t chapter) {
    // An overview has no verse of its own to go to.
    if (entry.isOverview()) return;
    const auto id = VerseID::checkedMake(book, chapter, entry.verseStart);
    // Drops ids that cannot be built or lie outside the canonical range, before any part of them
    // is used to navigate.
    if (!id || *id < VerseID::firstCanonical || *id > VerseID::lastCanonical || VerseID::chapter(*id) < 1)
        return;
    const std::int64_t b = VerseID::book(*id);
    // Clamped to the chapters the book has, so a commentary that counts further lands on the last
    // one. Likewise an entry starting at verse 0 goes to verse 1.
    const std::int64_t c = std::min(VerseID::chapter(*id), controller_.navigator().chapterCount(b));
    const std::int64_t v = VerseID::verse(*id) == 0 ? 1 : VerseID::verse(*id);
    controller_.navigator().navigate(b, c, v, true);
}

// The callback holds a guarded pointer to the controller and not this view, so it does nothing
// once the controller is gone.
bool CommentaryTabView::handleURL(const QString& href) {
    QPointer<desk::LayoutController> controller(&controller_);
    return VaultKitEditor::LinkedTextDocument::openLink(href, [controller](std::int64_t id) {
        if (controller) VersePopoverContent::present(id, *controller);
    });
}

bool CommentaryTabView::eventFilter(QObject* watched, QEvent* event) {
    // The header gets this filter before the column is built, hence the test of column_ here and
    // below.
    if (column_ && watched == column_->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        applyColumnMargins();
    // The release is only noticed, not consumed, so links and text selection still receive it.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        activatePane();
    if (column_ && watched == column_->viewport() && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QTextCursor cursor = column_->cursorForPosition(help->pos());
        QTextCursor probe = cursor;
        // A cursor reports the format of the character before it, so it is moved one on to read
        // the one it stood in front of.
        probe.movePosition(QTextCursor::NextCharacter);
        const QString tip = probe.charFormat().toolTip();
        // The cursor snaps to the nearest text even from blank space, so the pointer must also be
        // on a link before the tip is shown.
        if (!tip.isEmpty() && !column_->anchorAt(help->pos()).isEmpty())
            QToolTip::showText(help->globalPos(), tip, column_->viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return TabBody::eventFilter(watched, event);
}

}  // namespace app
