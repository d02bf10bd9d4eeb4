#pragma once
#include <QString>
#include <QWidget>

class QLabel;

namespace app {

// The content-unavailable look of a tab: a large symbol, a title and an optional description,
// centred (or hung from the top with `topInset`).
class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    EmptyStateView(const QString& title, const QString& symbol, const QString& description, double factor,
                   QWidget* parent = nullptr, int topInset = -1);

    QString title() const;
    QString description() const;

private:
    QLabel* title_;
    QLabel* description_;
};

}  // namespace app
