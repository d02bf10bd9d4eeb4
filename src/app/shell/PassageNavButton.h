#pragma once
#include <QPointer>
#include <QToolButton>

class QLabel;

namespace desk {
class LayoutController;
class ReaderModel;
}  // namespace desk
namespace platform {
class Popover;
class Settings;
}  // namespace platform

namespace app {

class PassagePicker;

// The toolbar's passage navigator: the reader's book and chapter; a click opens the passage picker
// below it.
class PassageNavButton : public QToolButton {
    Q_OBJECT
public:
    PassageNavButton(desk::ReaderModel& reader, desk::LayoutController& controller,
                     platform::Settings& settings, QWidget* parent = nullptr);
    ~PassageNavButton() override;

    QString title() const;
    bool isPickerShown() const;
    PassagePicker* picker() const;
    void showPicker();
    void closePicker();

    QSize sizeHint() const override;

private:
    void refresh();

    desk::ReaderModel& reader_;
    desk::LayoutController& controller_;
    platform::Settings& settings_;
    QLabel* bookIcon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* chevron_ = nullptr;
    QPointer<platform::Popover> popover_;
};

}  // namespace app
