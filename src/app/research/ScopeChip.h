#pragma once
#include <QAbstractButton>
#include <QFont>

namespace app {

// The capsule toggle of the research tab's scope bar and of its Summarize chip: the label at 10.5
// scaled points, semibold on an accent fill of 22 % while on, regular on a 6 % fill of the text
// colour while off. Clicking runs the button's clicked signal; the caller decides what "on" means.
class ScopeChip : public QAbstractButton {
    Q_OBJECT
public:
    ScopeChip(const QString& label, bool isOn, double scale, QWidget* parent = nullptr);

    bool isOn() const { return on_; }
    void setOn(bool on);
    QFont labelFont() const;
    // The capsule's fill and the label's colour for the current state.
    QColor fillColor() const;
    QColor textColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_ = false;
    double scale_ = 1.0;
};

}  // namespace app
