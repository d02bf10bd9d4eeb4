/*
 * Lets the user choose a book, then a chapter, then a verse in three columns, and sends the reader
 * there. Two things are kept apart: snapshot_ tells where the reader is, and state_ what is chosen
 * in the picker, which may be another book. User actions change state_ and then rebuild the
 * columns that depend on it. Choosing a book only refills the grids, a chapter click also
 * navigates but leaves the picker open, and a verse click asks to be dismissed and navigates. When
 * the reader moves, its new position is copied into snapshot_ and the marks are redrawn.
 */
#include "app/shell/PassagePicker.h"

#include "app/popovers/UIFont.h"
#include "app/shell/PointingHandCursor.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/UITextScale.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace app {
namespace {

// Both grids use these for their margins and gaps, and gridColumns() counts with the same values;
// they have to agree for the cells to fit.
constexpr int kGridInset = 12;
constexpr int kGridSpacing = 4;

QFrame* verticalDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Adaptive columns: as many cells of at least `minimum` as the column's inner width holds.
int gridColumns(int columnWidth, int minimum) {
    // n cells need n * minimum + (n - 1) * spacing, so one spacing is added to the inner width
    // before dividing. For a column of 200 and a minimum of 34, inner is 176 and 180 / 38 gives 4:
    // four cells take 148, five would take 186. The result is at least 1, so callers can divide by
    // it.
    const int inner = columnWidth - 2 * kGridInset;
    return std::max(1, (inner + kGridSpacing) / (minimum + kGridSpacing));
}

// A chapter cell: flat, its highlight a faint accent capsule drawn from the palette as it paints, so
// it takes the colours of the appearance in force.
class ChapterCell : public QPushButton {
public:
    ChapterCell(const QString& text, bool highlighted, QWidget* parent)
        : QPushButton(text, parent), highlighted_(highlighted) {
        // The transparent background matters: the base class paints after the capsule and would
        // otherwise cover it.
        setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (highlighted_) {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            QColor accent = palette().color(QPalette::Highlight);
            accent.setAlphaF(0.25);
            painter.setBrush(accent);
            painter.drawRoundedRect(QRectF(rect()), 5, 5);
        }
        // Called last so the number is drawn on top of the capsule.
        QPushButton::paintEvent(event);
    }

private:
    bool highlighted_ = false;
};

// takeAt() hands the layout item to the caller, and the item doesn't own its widget, so each is
// deleted separately. The loop ends when takeAt(0) returns null on an empty grid.
void clearGrid(QGridLayout* grid) {
    while (QLayoutItem* item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

}  // namespace

PassagePicker::PassagePicker(desk::ReaderModel& reader, desk::LayoutController& controller,
                             platform::Settings& settings, QWidget* parent)
    : QWidget(parent), reader_(reader), controller_(controller), settings_(settings) {
    setObjectName(QStringLiteral("passagePicker"));
    setFixedHeight(pickerHeight);
    // The snapshot comes first because the opening state is derived from it.
    snapshot_ = desk::PassagePickerState::readerOf(reader_);
    state_ = desk::PassagePickerState::opened(snapshot_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* bookColumn = new QWidget(this);
    bookColumn->setFixedWidth(bookColumnWidth);
    auto* bookLayout = new QVBoxLayout(bookColumn);
    bookLayout->setContentsMargins(0, 0, 0, 0);
    bookLayout->setSpacing(0);
    filter_ = new QLineEdit(bookColumn);
    filter_->setObjectName(QStringLiteral("bookFilter"));
    filter_->setPlaceholderText(QStringLiteral("Filter books"));
    auto* filterBox = new QVBoxLayout;
    filterBox->setContentsMargins(8, 8, 8, 8);
    filterBox->addWidget(filter_);
    bookLayout->addLayout(filterBox);
    books_ = new QListWidget(bookColumn);
    books_->setObjectName(QStringLiteral("bookList"));
    books_->setFrameShape(QFrame::NoFrame);
    PointingHandCursor::install(books_->viewport());
    bookLayout->addWidget(books_, 1);
    row->addWidget(bookColumn);
    row->addWidget(verticalDivider(this));
    // column() fills in the host and grid pointers passed to it by reference. The rebuild calls at
    // the end of the constructor depend on them, so they can't come earlier.
    row->addWidget(column(QStringLiteral("CHAPTER"), chapterColumnWidth, chapterHost_, chapterGrid_));
    row->addWidget(verticalDivider(this));
    row->addWidget(column(QStringLiteral("VERSE"), verseColumnWidth, verseHost_, verseGrid_));

    // The filter narrows the book list alone. The chosen book and its chapters stay, even if that
    // book is no longer listed.
    connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
        state_.filter = text;
        rebuildBooks();
    });
    connect(books_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // A cleared selection leaves the chosen book as it is.
        if (rebuildingBooks_ || !item) return;
        chooseBook(item->data(Qt::UserRole).toLongLong());
    });
    // The reader moves after a chapter click (or from elsewhere): the current cells follow it.
    connect(&reader_, &desk::ReaderModel::changed, this, [this] {
        const auto fresh = desk::PassagePickerState::readerOf(reader_);
        // Only the position is copied; the rest of the snapshot stays as it was on opening. The
        // verse grid depends on state_, which isn't touched here, so it isn't rebuilt.
        snapshot_.bookNum = fresh.bookNum;
        snapshot_.chapterNum = fresh.chapterNum;
        rebuildBooks();
        rebuildChapters();
    });
    rebuildBooks();
    rebuildChapters();
    rebuildVerses();
}

// Reads the scale setting at each call. Cells and book items therefore follow a new scale at their
// next rebuild, while the column headings keep the one from when the picker was built.
double PassagePicker::scaled(double base) const {
    return base * desk::factor(desk::currentUITextScale(settings_));
}

QWidget* PassagePicker::column(const QString& header, int width, QWidget*& gridHost, QGridLayout*& grid) {
    auto* column = new QWidget(this);
    column->setFixedWidth(width);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* title = new QLabel(header, column);
    // The object name is derived from the heading, so "CHAPTER" becomes "chapterHeader".
    title->setObjectName(header.toLower() + QStringLiteral("Header"));
    QFont font = uiFont(scaled(9), QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    title->setFont(font);
    title->setAlignment(Qt::AlignHCenter);
    title->setContentsMargins(0, 8, 0, 2);
    title->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(title);
    auto* scroll = new QScrollArea(column);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the host take the width of the scroll area, so the grid can be centred in it, while its
    // height may exceed the view and scroll.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridHost = new QWidget(scroll);
    grid = new QGridLayout(gridHost);
    grid->setContentsMargins(kGridInset, kGridInset, kGridInset, kGridInset);
    grid->setHorizontalSpacing(kGridSpacing);
    grid->setVerticalSpacing(kGridSpacing);
    grid->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    scroll->setWidget(gridHost);
    layout->addWidget(scroll, 1);
    return column;
}

// Refills the list from the filter. If the chosen book is filtered out, no item is made current,
// and the guard leaves state_.book alone.
void PassagePicker::rebuildBooks() {
    rebuildingBooks_ = true;
    books_->clear();
    for (const corpus::Book& book : state_.filteredBooks(snapshot_)) {
        auto* item = new QListWidgetItem(book.name, books_);
        // The book's number travels with the item, so the selection handler needn't look it up by
        // name.
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(book.num));
        // Weight and selection mark different things: the heavier font is the book the reader is
        // in, the current item the book chosen in the picker.
        item->setFont(uiFont(scaled(13), book.num == snapshot_.bookNum ? QFont::DemiBold : QFont::Normal));
        if (book.num == state_.book) books_->setCurrentItem(item);
    }
    if (QListWidgetItem* current = books_->currentItem())
        books_->scrollToItem(current, QAbstractItemView::PositionAtCenter);
    rebuildingBooks_ = false;
}

// Cells are replaced rather than updated, since a ChapterCell gets its highlight when it is made.
// Both the chosen book and the reader's position affect them, so this follows a change of either.
void PassagePicker::rebuildChapters() {
    clearGrid(chapterGrid_);
    const int columns = gridColumns(chapterColumnWidth, 34);
    const auto cells = state_.chapterCells(snapshot_);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const auto& cell = cells.at(i);
        auto* button = new ChapterCell(QString::number(cell.number), cell.highlighted, chapterHost_);
        button->setObjectName(QStringLiteral("chapter%1").arg(cell.number));
        button->setFlat(true);
        // Bold marks the chapters that the state reports as typeset; the capsule is a separate
        // mark.
        button->setFont(uiFont(scaled(12), cell.typeset ? QFont::Bold : QFont::Normal));
        button->setMinimumSize(28, 24);
        button->setProperty("highlighted", cell.highlighted);
        PointingHandCursor::install(button);
        const std::int64_t number = cell.number;
        connect(button, &QPushButton::clicked, this, [this, number] { clickChapter(number); });
        // Fills row by row: with 4 columns, index 5 goes to row 1, column 1, both counted from 0.
        chapterGrid_->addWidget(button, int(i / columns), int(i % columns));
    }
}

void PassagePicker::rebuildVerses() {
    clearGrid(verseGrid_);
    const int columns = gridColumns(verseColumnWidth, 30);
    // A verse count of 0 leaves the column empty.
    for (std::int64_t v = 1; v <= state_.verseCount; ++v) {
        auto* button = new QPushButton(QString::number(v), verseHost_);
        button->setObjectName(QStringLiteral("verse%1").arg(v));
        button->setFlat(true);
        button->setFont(uiFont(scaled(12)));
        button->setMinimumSize(26, 22);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        PointingHandCursor::install(button);
        connect(button, &QPushButton::clicked, this, [this, v] { clickVerse(v); });
        // Verses count from 1 and grid places from 0, so with 5 columns verse 6 starts the second
        // row.
        verseGrid_->addWidget(button, int((v - 1) / columns), int((v - 1) % columns));
    }
}

// Finds the cell by the object name given in rebuildChapters(), and returns null if the chosen
// book has no such chapter on show.
QPushButton* PassagePicker::chapterButton(std::int64_t number) const {
    return chapterHost_->findChild<QPushButton*>(QStringLiteral("chapter%1").arg(number));
}

QPushButton* PassagePicker::verseButton(std::int64_t number) const {
    return verseHost_->findChild<QPushButton*>(QStringLiteral("verse%1").arg(number));
}

// Choosing the same book again returns early and keeps the chapter and verse columns as they are.
// The reader doesn't move until a chapter or verse is clicked.
void PassagePicker::chooseBook(std::int64_t number) {
    if (number == state_.book) return;
    state_.chooseBook(number, snapshot_);
    rebuildChapters();
    rebuildVerses();
}

void PassagePicker::clickChapter(std::int64_t number) {
    state_.chooseChapter(number, snapshot_);
    rebuildChapters();
    rebuildVerses();
    // The book is the one chosen here, not the one the reader is in. The values are copied and the
    // timer hangs on the controller, so the jump doesn't depend on the picker still existing when
    // it runs.
    const std::int64_t book = state_.book;
    QPointer<desk::LayoutController> controller(&controller_);
    QTimer::singleShot(0, &controller_, [controller, book, number] {
        // Goes to verse 1 of the chapter. The picker stays open, so a verse can still be picked
        // from the column just filled.
        if (controller) controller->navigator().navigate(book, number, 1, true);
    });
}

void PassagePicker::clickVerse(std::int64_t number) {
    // Book and chapter are read before the dismissal is emitted, since the receiver closes the
    // picker that holds them. The navigation then runs from the event loop with its own copies.
    const std::int64_t book = state_.book;
    const std::int64_t chapter = state_.verseChapter(snapshot_);
    emit dismissRequested();
    QPointer<desk::LayoutController> controller(&controller_);
    QTimer::singleShot(0, &controller_, [controller, book, chapter, number] {
        if (controller) controller->navigator().navigate(book, chapter, number, true);
    });
}

}  // namespace app
