#include "platform/SymbolIcon.h"
#include "platform/SymbolIconEngine.h"

#include <QByteArray>
#include <QCache>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <map>
#include <optional>

static void registerSymbolResources() { Q_INIT_RESOURCE(symbol_icons); }

namespace platform {
namespace {

const QString folder = QStringLiteral(":/symbols/");

QByteArray strokeWidth(SymbolIcon::Weight weight) {
    switch (weight) {
        case SymbolIcon::Weight::regular:
            return "1.75";
        case SymbolIcon::Weight::medium:
            return "2";
        case SymbolIcon::Weight::semibold:
            return "2.3";
        case SymbolIcon::Weight::bold:
            return "2.6";
    }
    return "2";
}

// The drawings as text, each read at its first use (a window draws a few of the set); the colour
// and weight are written into a copy per use. Null for a name without a drawing.
const QByteArray* source(const QString& name) {
    static QMutex lock;
    // A node map: the pointers handed out stay good as it grows.
    static std::map<QString, std::optional<QByteArray>> sources;
    static const bool registered = (registerSymbolResources(), true);
    Q_UNUSED(registered);
    const QMutexLocker locked(&lock);
    auto it = sources.find(name);
    if (it == sources.end()) {
        QFile svg(folder + name + QStringLiteral(".svg"));
        std::optional<QByteArray> text;
        if (!name.contains(u'/') && svg.open(QIODevice::ReadOnly)) text = svg.readAll();
        it = sources.emplace(name, std::move(text)).first;
    }
    return it->second ? &*it->second : nullptr;
}

QByteArray styled(const QByteArray& svg, const QColor& color, SymbolIcon::Weight weight) {
    QByteArray out = svg;
    out.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    out.replace("stroke-width=\"2\"", "stroke-width=\"" + strokeWidth(weight) + '"');
    return out;
}

// Parsing is most of the cost of drawing a symbol, and an icon draws the same text four times (at
// two scales, plain and faded: the colour's alpha is not part of the text). The drawing is kept per
// text; the pointer is good until the next call.
QSvgRenderer* parsed(const QByteArray& svg) {
    static QCache<QByteArray, QSvgRenderer> cache(64);
    if (QSvgRenderer* hit = cache.object(svg)) return hit;
    auto* renderer = new QSvgRenderer(svg);
    cache.insert(svg, renderer);
    return renderer;
}

}  // namespace

bool SymbolIcon::exists(const QString& name) { return source(name) != nullptr; }

QStringList SymbolIcon::names() {
    registerSymbolResources();
    QStringList all;
    for (const QString& file : QDir(folder).entryList({QStringLiteral("*.svg")}, QDir::Files))
        all << file.chopped(4);
    return all;
}

int SymbolIcon::sideFor(double pointSize) { return std::max(1, int(std::lround(pointSize * 1.2))); }

void SymbolIcon::paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color,
                       Weight weight) {
    const QByteArray* svg = source(name);
    if (!svg) return;
    QSvgRenderer* renderer = parsed(styled(*svg, color, weight));
    if (!renderer->isValid()) return;
    const double side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.save();
    if (color.alphaF() < 1) painter.setOpacity(painter.opacity() * color.alphaF());
    renderer->render(&painter, square);
    painter.restore();
}

QPixmap SymbolIcon::pixmap(const QString& name, double pointSize, const QColor& color, Weight weight,
                           qreal devicePixelRatio) {
    // Rendering SVG is slow next to a blit, and strips render the same few symbols over and over.
    static QCache<QString, QPixmap> cache(400);
    const int side = sideFor(pointSize);
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(name, color.name(QColor::HexArgb))
                            .arg(side)
                            .arg(int(weight))
                            .arg(devicePixelRatio);
    if (const QPixmap* hit = cache.object(key)) return *hit;
    const int device = std::max(1, int(std::lround(side * devicePixelRatio)));
    QPixmap out(device, device);
    out.fill(Qt::transparent);
    {
        QPainter painter(&out);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter, QRectF(0, 0, device, device), name, color, weight);
    }
    out.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, new QPixmap(out));
    return out;
}

QIcon SymbolIcon::icon(const QString& name, double pointSize, const QColor& color, Weight weight) {
    return QIcon(new SymbolIconEngine(name, pointSize, color, weight));
}

}  // namespace platform
