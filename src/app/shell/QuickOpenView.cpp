/*
 * Shows a search field above a list of rows and opens the chosen row through the layout
 * controller. A change of text, desk or vault goes to schedule(), which restarts a timer; ask()
 * then passes the text to a runner, and corpusArrived() merges the answer with the note rows and
 * rebuilds the list. settle() is the short cut that drops an outstanding question and computes the
 * rows directly. pending_ and awaited_ tie these paths together, and selection_ is an index into
 * results_, whose order the list rows share.
 */
#include "app/shell/QuickOpenView.h"

#include "VaultKit/VaultModel.h"
#include "app/popovers/UIFont.h"
#include "desk/LayoutController.h"
#include "desk/QuickOpenRunner.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "desk/UITextScale.h"
#include "platform/AppearanceFollower.h"
#include "platform/SymbolIcon.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace app {
namespace {

QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent,
                  QPalette::ColorRole role = QPalette::WindowText, double alpha = 1.0) {
    auto* label = new QLabel(parent);
    // Titles and paths come from the user's notes, so markup in them must appear literally instead
    // of being rendered.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    platform::AppearanceFollower::applyAndFollow(label, [label, role, alpha] {
        // The role is read around the label: its own text colour is the one being set.
        const QWidget* around = label->parentWidget() ? label->parentWidget() : label;
        QColor color = around->palette().color(role);
        color.setAlphaF(alpha);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    });
    // Lets a click on the text fall through towards the list, whose itemClicked signal is what
    // activates a row.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

QuickOpenView::QuickOpenView(desk::LayoutController& controller, VaultKit::VaultModel* vault,
                             platform::Settings& settings, QWidget* parent)
    : QDialog(parent), controller_(controller), vault_(vault), settings_(settings) {
    setObjectName(QStringLiteral("quickOpenView"));
    setWindowTitle(QStringLiteral("Quick Open"));
    setFixedWidth(paletteWidth);
    if (parent) {
        // A palette inside the window it serves, near its top: no window of its own, so no title bar,
        // no window buttons and nothing for the window manager to place elsewhere.
        setWindowFlags(Qt::Widget);
        // A child widget does not paint its own background by default, so the window's content
        // would show through the palette.
        setAutoFillBackground(true);
        // Watches the parent for resizes, so that eventFilter() can centre the palette again.
        parent->installEventFilter(this);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("quickOpenField"));
    field_->setPlaceholderText(QString::fromUtf8(placeholder));
    field_->setFrame(false);
    field_->setFont(uiFont(scaled(15)));
    field_->setTextMargins(12, 12, 12, 12);
    // The focus stays in the field all the while, so the keys that move over the rows, open one or
    // close the palette are caught here before the line edit sees them.
    field_->installEventFilter(this);
    layout->addWidget(field_);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    body_ = new QStackedWidget(this);
    hint_ = new QLabel(body_);
    hint_->setObjectName(QStringLiteral("quickOpenHint"));
    hint_->setTextFormat(Qt::PlainText);
    hint_->setContentsMargins(12, 12, 12, 12);
    hint_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    hint_->setForegroundRole(QPalette::PlaceholderText);
    list_ = new QListWidget(body_);
    list_->setObjectName(QStringLiteral("quickOpenList"));
    list_->setFixedHeight(listHeight);
    // The list's own selection and focus are switched off because selection_ is the only record of
    // the chosen row and paintSelection() draws it.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body_->addWidget(hint_);
    body_->addWidget(list_);
    layout->addWidget(body_);

    debounce_.setSingleShot(true);
    debounce_.setInterval(debounceMs);
    connect(&debounce_, &QTimer::timeout, this, &QuickOpenView::ask);
    connect(field_, &QLineEdit::textChanged, this, [this] {
        // New text means new rows, so the choice returns to the first one; the other callers of
        // schedule() leave it alone.
        selection_ = 0;
        schedule();
    });
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { activateRow(list_->row(item)); });
    // A vault rescan or a desk change recomputes the rows without moving the selection.
    connect(&controller_, &desk::LayoutController::layoutChanged, this, &QuickOpenView::schedule);
    if (vault_) connect(vault_, &VaultKit::VaultModel::revisionChanged, this, &QuickOpenView::schedule);
    // The selected row's fill is the accent, set on the row: set again.
    platform::AppearanceFollower::follow(this, [this] { paintSelection(); });
    // Computed directly, without the timer, so the palette has its rows or its hint before it is
    // first shown and pending_ is still false.
    recompute();
}

QuickOpenView::~QuickOpenView() {
    // Needed when the palette is destroyed while still shown: once this destructor has run, a hide
    // from the base classes no longer reaches hideEvent() here.
    if (watchingClicks_) qApp->removeEventFilter(this);
}

QString QuickOpenView::query() const { return field_->text(); }

// Reads the text scale setting at each call, so rows built after a change use the new size, while
// fonts already set keep theirs.
double QuickOpenView::scaled(double base) const {
    return base * desk::factor(desk::currentUITextScale(settings_));
}

void QuickOpenView::placeInWindow() {
    QWidget* host = parentWidget();
    if (isWindow() || !host) return;
    adjustSize();
    // In a host 1000 wide and 800 high, the 480 wide palette lands at x = 260, y = 100. In a host
    // only 400 wide, x would be -40 and is held at 0.
    const int x = std::max(0, (host->width() - width()) / 2);
    // The inner max keeps the upper bound from going below the lower one when the palette is
    // taller than its host, which std::clamp requires.
    const int y = std::clamp(host->height() / 8, 0, std::max(0, host->height() - height()));
    move(x, y);
    raise();
}

void QuickOpenView::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (isWindow()) return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    // The outline falls in the one-pixel margin the layout leaves free. A one-pixel pen draws the
    // right and bottom edges one pixel beyond the rectangle, hence the -1.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void QuickOpenView::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (watchingClicks_) qApp->removeEventFilter(this);
    watchingClicks_ = false;
}

void QuickOpenView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    placeInWindow();
    // A click elsewhere in the window closes the palette, as Escape does.
    if (!isWindow() && !watchingClicks_) {
        qApp->installEventFilter(this);
        watchingClicks_ = true;
    }
    setSelection(0);
    field_->setFocus(Qt::OtherFocusReason);
}

// Looks up everything for the current text on the calling thread. A missing vault gives a null
// index. The selection is not adjusted here, so code that uses it as an index checks the range
// itself.
void QuickOpenView::recompute() {
    desk::QuickOpenSources sources;
    sources.index = vault_ ? vault_->index() : nullptr;
    sources.strongs = controller_.stores().strongs();
    sources.canon = controller_.reader().canon();
    results_ = desk::QuickOpen::results(field_->text(), sources);
    rebuildList();
}

void QuickOpenView::schedule() {
    pending_ = true;
    // Disowns a question already with the runner: its answer will no longer match and is dropped.
    awaited_ = 0;
    // Starting a running timer restarts it. With keys at 0, 50 and 100 ms and a pause of 90 ms,
    // ask() runs once, at about 190 ms.
    debounce_.start();
}

void QuickOpenView::ask() {
    // The runner is made at the first question, so a palette closed before the first timeout never
    // creates one. Later questions reuse it.
    if (!runner_) {
        runner_ = std::make_unique<desk::QuickOpenRunner>(controller_.stores().researchCopier(),
                                                          controller_.reader().canon());
        connect(runner_.get(), &desk::QuickOpenRunner::answered, this, &QuickOpenView::corpusArrived);
    }
    awaited_ = runner_->ask(field_->text());
}

void QuickOpenView::corpusArrived(quint64 ticket, const QString& query,
                                  const desk::QuickOpen::CorpusRows& rows) {
    // Answers can arrive late. The ticket rejects those that were superseded or dropped by
    // settle(), and the text comparison rejects rows for anything but what the field now shows.
    if (ticket != awaited_ || query != field_->text()) return;
    awaited_ = 0;
    pending_ = false;
    // The answer holds the corpus rows only; the note rows are looked up now, against the vault's
    // present index.
    results_ = desk::QuickOpen::assemble(
        query, rows, desk::QuickOpen::noteRows(query, vault_ ? vault_->index() : nullptr));
    // A recomputation after a desk or vault change may yield fewer rows: with selection 5 and
    // three rows left, the choice falls back to the first.
    if (selection_ >= results_.size()) selection_ = 0;
    rebuildList();
}

// Does nothing when the rows are already current. Otherwise it stops the timer and clears the
// ticket before computing, so neither a later timeout nor a late answer replaces the rows found
// here.
void QuickOpenView::settle() {
    if (!pending_) return;
    debounce_.stop();
    awaited_ = 0;
    pending_ = false;
    recompute();
}

void QuickOpenView::rebuildList() {
    list_->clear();
    for (const desk::QuickOpenResult& result : results_) {
        // Constructing the item with the list appends it, which keeps list row i equal to
        // results_[i]; activateRow() and paintSelection() rely on that.
        auto* item = new QListWidgetItem(list_);
        QWidget* row = rowWidget(result);
        // An item does not take its height from the widget placed on it, so the hint is copied
        // over.
        item->setSizeHint(row->sizeHint());
        list_->setItemWidget(item, row);
    }
    if (results_.isEmpty()) {
        hint_->setText(desk::QuickOpen::emptyText(field_->text()));
        body_->setCurrentWidget(hint_);
    } else {
        body_->setCurrentWidget(list_);
    }
    // The row widgets are new and carry no highlight yet, so this must follow the loop above.
    paintSelection();
    adjustSize();
}

// Returns a widget without a parent; rebuildList() hands it to the list, which then owns it.
QWidget* QuickOpenView::rowWidget(const desk::QuickOpenResult& result) const {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("quickOpenRow"));
    row->setAutoFillBackground(true);
    // A child takes its parent's background role, and the list's viewport paints with Base: the
    // row is filled with the role its selection is written to.
    row->setBackgroundRole(QPalette::Window);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(8);
    const double size12 = scaled(12);
    auto icon = [&](const QString& name) {
        auto* label = new QLabel(row);
        // The closure copies the name and size because it may run again after this function has
        // returned, when the appearance changes.
        platform::AppearanceFollower::applyAndFollow(label, [this, label, name, size12] {
            label->setPixmap(platform::SymbolIcon::pixmap(name, size12, palette().color(QPalette::Highlight),
                                                          platform::SymbolIcon::Weight::regular,
                                                          devicePixelRatioF()));
        });
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(label, 0, Qt::AlignVCenter);
    };
    using Kind = desk::QuickOpenResult::Kind;
    switch (result.kind) {
        case Kind::verse:
            icon(QStringLiteral("book"));
            layout->addWidget(textLabel(result.label, uiFont(size12, QFont::Medium), row));
            break;
        case Kind::note: {
            icon(QStringLiteral("note.text"));
            auto* column = new QVBoxLayout;
            column->setSpacing(1);
            column->addWidget(textLabel(result.note.title, uiFont(size12), row));
            column->addWidget(
                textLabel(result.note.relPath, uiFont(scaled(9.5)), row, QPalette::WindowText, 0.62));
            // The stretch gives the title and path column the spare width beside the icon.
            layout->addLayout(column, 1);
            break;
        }
        case Kind::lemma:
            icon(QStringLiteral("textformat.abc"));
            layout->addWidget(textLabel(result.lemma.lemma, uiFont(size12, QFont::Medium), row));
            layout->addWidget(
                textLabel(result.lemma.translit, uiFont(scaled(10.5)), row, QPalette::WindowText, 0.7));
            layout->addWidget(
                textLabel(result.lemma.id, uiFont(scaled(9.5)), row, QPalette::WindowText, 0.62));
            break;
        case Kind::ask:
            icon(QStringLiteral("magnifyingglass"));
            layout->addWidget(
                textLabel(QStringLiteral("Ask the desk: \u201C") + result.query + QStringLiteral("\u201D"),
                          uiFont(size12), row));
            break;
    }
    layout->addStretch(1);
    return row;
}

void QuickOpenView::setSelection(int selection) {
    selection_ = selection;
    paintSelection();
}

// Writes every row's fill, not just the selected one, so the previous highlight is cleared in the
// same pass. An index outside the list leaves all rows clear and skips the scrolling.
void QuickOpenView::paintSelection() {
    QColor accent = palette().color(QPalette::Highlight);
    accent.setAlphaF(0.18);
    for (int i = 0; i < list_->count(); ++i) {
        QWidget* row = list_->itemWidget(list_->item(i));
        if (!row) continue;
        QPalette palette = row->palette();
        palette.setColor(QPalette::Window, i == selection_ ? accent : QColor(Qt::transparent));
        row->setPalette(palette);
    }
    if (selection_ >= 0 && selection_ < list_->count()) list_->scrollToItem(list_->item(selection_));
}

void QuickOpenView::openSelected() {
    // Must come before the range check, since it can replace results_ and change how many rows
    // there are.
    settle();
    if (selection_ < 0 || selection_ >= results_.size()) return;
    // A copy is taken because the palette is closed first and the result is opened afterwards.
    const desk::QuickOpenResult chosen = results_.at(selection_);
    accept();
    desk::QuickOpen::open(chosen, controller_);
}

void QuickOpenView::activateRow(int row) {
    if (row < 0 || row >= results_.size()) return;
    setSelection(row);
    openSelected();
}

// Serves three sources: the parent for resizes, the whole application for mouse presses while the
// palette is shown as a child, and the field for keys.
bool QuickOpenView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) placeInWindow();
    if (watchingClicks_ && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // Presses in other windows, such as a popup menu, do not count as outside clicks, nor do
        // presses on the palette or its descendants.
        if (widget->window() == window() && widget != this && !isAncestorOf(widget)) {
            // Queued, and the event is let through, so the press still reaches the widget that was
            // clicked before the palette closes.
            QMetaObject::invokeMethod(this, &QuickOpenView::reject, Qt::QueuedConnection);
            return false;
        }
    }
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Down:
                settle();  // arrows move over the rows of what was typed
                setSelection(desk::QuickOpen::selectionAfterDown(selection_, results_.size()));
                return true;
            case Qt::Key_Up:
                settle();
                setSelection(desk::QuickOpen::selectionAfterUp(selection_));
                return true;
            case Qt::Key_Escape:
                reject();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                openSelected();
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace app
