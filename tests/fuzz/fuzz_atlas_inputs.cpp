// Any text as a saved viewport and as a stored coordinate list: the first line restores a viewport
// (or none), the rest is read as the geography store reads coordinates and made sound; the viewport
// then frames, zooms and pans over them. It stays finite, within its zoom range and the extent.
#include "DodozadAre/AtlasInputs.h"
#include "DodozadAre/AtlasViewport.h"
#include "corpus/SQLiteDB.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

using DodozadAre::AtlasViewport;

namespace {

[[noreturn]] void fail(const char* why, const QByteArray& bytes) {
    std::fprintf(stderr, "%s\ninput: %s\n", why, bytes.constData());
    std::abort();
}

void check(const AtlasViewport& v, const QByteArray& bytes) {
    if (!std::isfinite(v.centerLon) || !std::isfinite(v.centerLat) || !std::isfinite(v.zoom))
        fail("viewport not finite", bytes);
    if (v.zoom < v.minimumZoom() - 1e-9 || v.zoom > AtlasViewport::maxZoom + 1e-9)
        fail("zoom out of range", bytes);
    if (v.centerLon < AtlasViewport::westLon - 1e-6 || v.centerLon > AtlasViewport::eastLon + 1e-6 ||
        v.centerLat < AtlasViewport::southLat - 1e-6 || v.centerLat > AtlasViewport::northLat + 1e-6)
        fail("centre outside the extent", bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const qsizetype newline = bytes.indexOf('\n');
    const QString saved = QString::fromUtf8(newline < 0 ? bytes : bytes.left(newline));
    const QString json = newline < 0 ? QString() : QString::fromUtf8(bytes.mid(newline + 1));

    static const auto db = corpus::SQLiteDB::open(":memory:", corpus::SQLiteDB::OpenReadWriteCreate);
    const auto rows = db->query<QList<QList<double>>>(
        "SELECT ?", {json}, [](const corpus::SQLiteDB::Statement& s) { return s.coordinates(0); });
    const QList<QList<double>> pairs = DodozadAre::soundCoordinatePairs(rows.value(0));
    for (const QList<double>& pair : pairs)
        if (pair.size() < 2 || !std::isfinite(pair[0]) || !std::isfinite(pair[1]))
            fail("unsound pair kept", bytes);

    AtlasViewport v;
    v.size = QSizeF(1440, 900);
    if (const auto restored = DodozadAre::parseSavedViewport(saved)) {
        for (double n : *restored)
            if (!std::isfinite(n)) fail("restored a non-finite number", bytes);
        v.centerLon = (*restored)[0];
        v.centerLat = (*restored)[1];
        v.zoom = (*restored)[2];
    }
    v.clamp();
    check(v, bytes);
    QList<DodozadAre::AtlasPlace> places;
    for (const QList<double>& pair : pairs) places.append({0, "p", pair[1], pair[0], "settlement", 1});
    v.fit(places);
    check(v, bytes);
    for (const QList<double>& pair : pairs) {
        v.zoomAt(1.0326, v.project(pair));
        check(v, bytes);
        v.pan(QPointF(std::fmod(pair[0], 500.0), std::fmod(pair[1], 500.0)));
        check(v, bytes);
    }
    return 0;
}
