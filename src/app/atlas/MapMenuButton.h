#pragma once
#include <QColor>
#include <QToolButton>

namespace app {

// A borderless menu button of the map tab's toolbar, drawn as one label: the menu's symbol, its
// title and a small downward chevron three points apart, all tinted (accent while the menu's choice
// is active, secondary otherwise). The menu opens on a press.
class MapMenuButton : public QToolButton {
public:
    // `symbol` at `symbolSize` points; the title's font and the chevron (8 points) follow `scale`.
    MapMenuButton(const QString& symbol, double symbolSize, double scale, QWidget* parent = nullptr);

    void setLabel(const QString& title, bool active);
    // A new interface text scale: the title's font, the symbol and the chevron follow it.
    void setScale(double scale);
    bool isActive() const { return active_; }
    QColor tint() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static constexpr int spacing = 3;
    static constexpr int padding = 4;
    QString symbol_;
    double baseSymbolSize_;
    double symbolSize_;
    double chevronSize_;
    bool active_ = false;
};

}  // namespace app
