#pragma once
#include <QWidget>

class QVariantAnimation;

namespace app {

// Where a drag over a pane would land: an inset rounded rectangle in the accent colour that fades
// in and out. It takes no pointer input.
class DropHighlight : public QWidget {
    Q_OBJECT
public:
    static constexpr int inset = 5;
    static constexpr double cornerRadius = 8;
    static constexpr int fadeMs = 120;

    explicit DropHighlight(QWidget* parent);
    // Shows the highlight over the zone rectangle (pane coordinates), or fades it out.
    void showZone(const QRect& zoneRect);
    void fadeOut();
    // Whether it is showing (or fading in); false once a fade-out has begun.
    bool isOn() const { return on_; }
    double opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void animateTo(double opacity);

    bool on_ = false;
    double opacity_ = 0;
    QVariantAnimation* animation_;
};

}  // namespace app
