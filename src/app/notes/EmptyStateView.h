#pragma once
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace app {

// The centred placeholder of an empty view: a symbol, a title, an optional description and an
// optional button.
class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    EmptyStateView(const QString& symbol, const QString& title, const QString& description,
                   const QString& buttonTitle = {}, QWidget* parent = nullptr, double symbolSize = 30);
    QLabel* titleLabel() const { return title_; }
    QLabel* descriptionLabel() const { return description_; }
    QPushButton* button() const { return button_; }

signals:
    void buttonClicked();

private:
    QLabel* title_;
    QLabel* description_;
    QPushButton* button_ = nullptr;
};

}  // namespace app
