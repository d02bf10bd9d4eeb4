#pragma once
#include "desk/PassagePickerState.h"

#include <QWidget>

class QGridLayout;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace desk {
class LayoutController;
class ReaderModel;
}  // namespace desk
namespace platform {
class Settings;
}

namespace app {

// Three columns (books, chapters, verses) from which the reader jumps to any chapter or verse. A
// chapter click moves the reader and keeps the picker open; a verse click closes it, then moves.
// Built afresh for every opening, so it always starts at the reader's position.
class PassagePicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int pickerHeight = 360;
    static constexpr int bookColumnWidth = 180;
    static constexpr int chapterColumnWidth = 210;
    static constexpr int verseColumnWidth = 170;

    PassagePicker(desk::ReaderModel& reader, desk::LayoutController& controller, platform::Settings& settings,
                  QWidget* parent = nullptr);

    const desk::PassagePickerState& state() const { return state_; }
    QLineEdit* filterField() const { return filter_; }
    QListWidget* bookList() const { return books_; }
    QPushButton* chapterButton(std::int64_t number) const;
    QPushButton* verseButton(std::int64_t number) const;

    void chooseBook(std::int64_t number);
    void clickChapter(std::int64_t number);
    void clickVerse(std::int64_t number);

signals:
    // Asks the presenter to close the popover (after a verse click).
    void dismissRequested();

private:
    QWidget* column(const QString& header, int width, QWidget*& gridHost, QGridLayout*& grid);
    void rebuildBooks();
    void rebuildChapters();
    void rebuildVerses();
    double scaled(double base) const;

    desk::ReaderModel& reader_;
    desk::LayoutController& controller_;
    platform::Settings& settings_;
    desk::PassagePickerState::Reader snapshot_;
    desk::PassagePickerState state_;
    QLineEdit* filter_ = nullptr;
    QListWidget* books_ = nullptr;
    QWidget* chapterHost_ = nullptr;
    QGridLayout* chapterGrid_ = nullptr;
    QWidget* verseHost_ = nullptr;
    QGridLayout* verseGrid_ = nullptr;
    bool rebuildingBooks_ = false;
};

}  // namespace app
