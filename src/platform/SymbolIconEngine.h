#pragma once
#include "platform/SymbolIcon.h"

#include <QIconEngine>

namespace platform {

// The engine behind SymbolIcon::icon. An icon holds a normal and a faded (disabled) look at one and
// two device pixels a pixel; drawing all four from SVG when the icon is made cost a window's start
// about 8 M instructions, and most of them are never shown. This engine draws each look the first
// time it is asked for, into a plain pixmap icon that then chooses among the looks it holds exactly
// as an icon made with all four would.
class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(const QString& name, double pointSize, const QColor& color, SymbolIcon::Weight weight);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;
    bool isNull() override { return false; }

private:
    // Adds the looks a request for `size` device pixels at `scale` in `mode` can be answered from.
    void ensure(const QSize& size, QIcon::Mode mode, qreal scale);
    void add(int ratio, bool disabled);

    QString name_;
    double pointSize_;
    QColor color_;
    SymbolIcon::Weight weight_;
    QIcon drawn_;
    // Which of (1×, 2×) × (normal, disabled) `drawn_` holds.
    bool has_[2][2] = {{false, false}, {false, false}};
};

}  // namespace platform
