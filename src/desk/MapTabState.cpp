/*
 * Turns a map tab's stored strings into typed state and back, and works out from that state what
 * the map shows: its journey, era, titles and notes. The methods keep nothing between calls;
 * stores, the traced journey and the visible chapter come in as arguments. An automatic era is
 * resolved from the journey's stops if there is a journey, otherwise from the visible chapter. The
 * current stop is stored together with its journey's identity, so that it holds for that journey
 * only.
 */
#include "desk/MapTabState.h"

#include "corpus/ApparatusStore.h"
#include "corpus/Canon.h"
#include "corpus/VerseID.h"
#include "corpus/VerseRef.h"
#include "desk/StoreFallback.h"
#include "desk/TabStateEdit.h"
#include "desk/VerseCountText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace desk {

using Points = MapTabState::Points;

namespace {

// Keeps a missing key apart from one stored as empty, which a plain value() lookup would merge.
std::optional<QString> entry(const QMap<QString, QString>& state, const QString& key) {
    const auto value = state.constFind(key);
    if (value == state.cend()) return std::nullopt;
    return *value;
}

// A switch that is on unless the state says "0".
bool flag(const QMap<QString, QString>& state, const QString& key) {
    return state.value(key) != QLatin1String("0");
}

// Which journey a kept stop belongs to: its id, the traced one with its person's name.
QString journeyIdentity(const MapTabState& state, const std::optional<MapTabState::TracedJourney>& traced) {
    // Every traced journey has the same id, so the person's name is added; otherwise a stop kept
    // for one person would be taken up by the next one traced.
    QString id = state.journey.value_or(QString());
    if (id == MapTabState::traceValue && traced) id += u'.' + traced->name;
    return id;
}

}  // namespace

MapTabState MapTabState::decode(const QMap<QString, QString>& state) {
    MapTabState out;
    out.showsOnlyHighlighted = state.value(filterKey) == QLatin1String("chapter");
    out.terrain = flag(state, terrainKey);
    out.follow = flag(state, followKey);
    // Only a missing era becomes automatic. One stored as empty stays empty, which resolvedEraID
    // reads as no era at all.
    out.era = entry(state, eraKey).value_or(autoEra);
    // Here an empty value counts the same as a missing one: no journey.
    if (QString journey = state.value(journeyKey); !journey.isEmpty()) out.journey = std::move(journey);
    out.viewport = entry(state, viewportKey);
    out.showPlace = state.value(showPlaceKey);
    out.step = state.value(stepKey);
    return out;
}

QMap<QString, QString> MapTabState::encode(QMap<QString, QString> over) const {
    using TabStateEdit::put;
    // Comparing with the decoded map, not its raw strings, makes a missing key equal to its
    // default.
    const MapTabState stored = decode(over);
    const auto off = [](bool on) { return on ? QString() : QStringLiteral("0"); };
    put(over, filterKey, showsOnlyHighlighted, stored.showsOnlyHighlighted,
        showsOnlyHighlighted ? QStringLiteral("chapter") : QString());
    put(over, terrainKey, terrain, stored.terrain, off(terrain));
    put(over, followKey, follow, stored.follow, off(follow));
    put(over, eraKey, era, stored.era, era);
    put(over, journeyKey, journey, stored.journey, journey.value_or(QString()));
    put(over, viewportKey, viewport, stored.viewport, viewport.value_or(QString()));
    put(over, showPlaceKey, showPlace, stored.showPlace, showPlace);
    put(over, stepKey, step, stored.step, step);
    return over;
}

QList<corpus::GeoJourney> MapTabState::journeys(const corpus::GeoStore* geo) {
    if (!geo) return {};
    return orNothing("map tab query", [&] { return geo->journeys(); });
}

QList<corpus::GeoEra> MapTabState::eras(const corpus::GeoStore* geo) {
    if (!geo) return {};
    return orNothing("map tab query", [&] { return geo->eras(); });
}

// Stop 3 of a journey with id "a" is written "a/3"; journeyStep reads it back.
QString MapTabState::stepValue(const MapTabState& state,
                               const std::optional<MapTabState::TracedJourney>& traced, std::int64_t stop) {
    return journeyIdentity(state, traced) + u'/' + QString::number(stop);
}

std::optional<std::int64_t> MapTabState::journeyStep(
    const MapTabState& state, const std::optional<MapTabState::TracedJourney>& traced) {
    const QString& value = state.step;
    // Split at the last slash, since the identity before it may contain one, while the stop number
    // after it cannot.
    const qsizetype slash = value.lastIndexOf(u'/');
    const QString journey = journeyIdentity(state, traced);
    // A stop kept for another journey is ignored: "a/3" gives none while "b" is on the map. The
    // empty check is needed because "/3" would otherwise match the empty identity of having no
    // journey.
    if (slash < 0 || journey.isEmpty() || value.left(slash) != journey) return std::nullopt;
    bool ok = false;
    const qlonglong stop = value.mid(slash + 1).toLongLong(&ok);
    // Only the lower bound is checked, as the number of stops is not known here.
    if (!ok || stop < 0) return std::nullopt;
    return stop;
}

// A verse in view wins over the reader's position. Its chapter part can be 0, which is raised to
// 1; the reader's chapter is passed on as it is.
MapTabState::Chapter MapTabState::visibleChapter(std::optional<std::int64_t> visibleVerseID, Chapter reader) {
    if (visibleVerseID)
        return {corpus::VerseID::book(*visibleVerseID),
                std::max<std::int64_t>(1, corpus::VerseID::chapter(*visibleVerseID))};
    return reader;
}

std::optional<QString> MapTabState::resolvedEraID(const MapTabState& state, const Sources& sources) {
    const QString& raw = state.era;
    if (raw.isEmpty()) return std::nullopt;
    if (raw != autoEra) return raw;
    // A journey on the map dates the map: the era of its first stop that falls in one, not that of
    // the chapter being read (Abraham's Ur is dated before every era, his Haran is not).
    if (const auto points = journeyPoints(state, sources)) {
        // Stops are tried in order, and one without a usable verse or era is passed over. If none
        // yields an era the answer is none; the visible chapter is not consulted.
        for (const corpus::GeoJourneyPoint& point : *points)
            if (const auto ref = corpus::VerseRef::target(point.verseID))
                if (auto era = eraOfChapter(ref->book, ref->chapter, sources)) return era;
        return std::nullopt;
    }
    const auto [book, chapter] = sources.visibleChapter;
    return eraOfChapter(book, chapter, sources);
}

std::optional<QString> MapTabState::eraOfChapter(std::int64_t book, std::int64_t chapter,
                                                 const Sources& sources) {
    // Decided by book number alone, so these books get their era even without any store.
    if (book > 39) return QStringLiteral("nt");
    const corpus::ApparatusStore* apparatus = sources.apparatus;
    if (!apparatus) return std::nullopt;
    const auto years = orNothing("map tab query", [&] { return apparatus->chapterYears(book); });
    std::optional<std::int64_t> year;
    for (const corpus::ChapterYear& row : years)
        if (row.first == chapter) {
            year = row.second;
            break;
        }
    if (!year) return std::nullopt;
    const QList<corpus::GeoEra> all = eras(sources.geo);
    for (const corpus::GeoEra& era : all)
        if (era.contains(*year)) return era.id;
    // The eras leave gaps (the judges, before the kings): a year a little outside every era takes
    // the nearest (Saul's 1095 BC, the United Kingdom from 1050 BC), one far from all takes none.
    std::optional<QString> nearest;
    // Starts one past the limit so that the strict comparison still accepts a gap of exactly
    // nearEraYears. On equal gaps the era listed first is kept.
    std::int64_t best = nearEraYears + 1;
    for (const corpus::GeoEra& era : all) {
        // The year is already known to lie in no era, so if it is not before the start it is after
        // the end. For 1095 BC against a start of 1050 BC the gap is 45.
        const std::int64_t gap = *year < era.yearStart ? era.yearStart - *year : *year - era.yearEnd;
        if (gap < best) {
            best = gap;
            nearest = era.id;
        }
    }
    return nearest;
}

QString MapTabState::emptyNote(const MapTabState& state, const Sources& sources) {
    // With following off the chapter has no bearing on what is highlighted, so the note does not
    // name it.
    if (!state.follow) return QStringLiteral("Nothing highlighted — follow the reader or search for a place");
    const auto [book, chapter] = sources.visibleChapter;
    return QStringLiteral("No mapped places in ") +
           (sources.canon ? sources.canon->chapterLabel(book, chapter) : QString());
}

QList<corpus::GeoPlace> MapTabState::placesForPoints(const Points& points) {
    QList<corpus::GeoPlace> places;
    places.reserve(points.size());
    for (const corpus::GeoJourneyPoint& point : points) {
        corpus::GeoPlace place;
        // Ord 0 gives -1 and ord 4 gives -5, so stops with different ords keep different ids;
        // negating alone would leave ord 0 at 0.
        place.id = -1 - point.ord;  // never a stored place's id
        place.name = point.name;
        place.lat = point.lat;
        place.lon = point.lon;
        place.kind = QStringLiteral("settlement");
        place.confidence = 1.0;
        places.append(place);
    }
    return places;
}

// None means that no journey could be found: none chosen, a trace that is not there, or an id
// unknown to the store. resolvedEraID then dates the map by chapter, whereas a journey found with
// no points still counts as a journey.
std::optional<Points> MapTabState::journeyPoints(const MapTabState& state, const Sources& sources) {
    const auto& key = state.journey;
    if (!key) return std::nullopt;
    if (*key == traceValue) {
        if (sources.traced) return sources.traced->points;
        return std::nullopt;
    }
    for (const corpus::GeoJourney& journey : journeys(sources.geo))
        if (journey.id == *key) return journey.points;
    return std::nullopt;
}

QString MapTabState::journeyTitle(const MapTabState& state, const corpus::GeoStore* geo) {
    if (const auto& key = state.journey)
        for (const corpus::GeoJourney& journey : journeys(geo))
            if (journey.id == *key) return journey.name;
    return QStringLiteral("Journeys");
}

QString MapTabState::eraTitle(const MapTabState& state, const Sources& sources) {
    // The resolved era is used, so an automatic choice shows the name of the era it lands on.
    return eraTitleOf(resolvedEraID(state, sources), eras(sources.geo));
}

QString MapTabState::eraTitleOf(const std::optional<QString>& eraID, const QList<corpus::GeoEra>& eras) {
    if (eraID)
        for (const corpus::GeoEra& era : eras)
            if (era.id == *eraID) return era.name;
    return QStringLiteral("Era");
}

QString MapTabState::decimalText(double value) {
    if (!std::isfinite(value)) return QStringLiteral("0.0");
    // Fixed notation spells out every zero, so the tiniest doubles need well over 300 characters.
    // 400 holds any finite value, which is why the result's error code is not checked.
    char buffer[400];
    // Without a precision this writes the shortest digits that read back as the same double, with
    // a point whatever the locale, so the commas in viewportText only separate fields.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // Whole numbers come out without a point: 12 becomes "12.0", while 35.5 stays as it is.
    if (!text.contains(u'.')) text += QStringLiteral(".0");
    return text;
}

// Longitude comes first: 35.2, 31.8 and zoom 6 give "35.2,31.8,6.0".
QString MapTabState::viewportText(double lon, double lat, double zoom) {
    return decimalText(lon) + u',' + decimalText(lat) + u',' + decimalText(zoom);
}

QString MapTabState::hitTitle(const corpus::GeoPlace& place) {
    return place.name + QStringLiteral("  ·  ") + verseCountText(place.verseCount);
}

// The modern name is shown only when it adds something to the title; otherwise the kind stands in.
// If that is empty too, the verse count stands alone without a separator.
QString MapTabState::hitNote(const corpus::GeoPlace& place) {
    const QString where =
        !place.modernName.isEmpty() && place.modernName != place.name ? place.modernName : place.kind;
    const QString verses = verseCountText(place.verseCount);
    return where.isEmpty() ? verses : where + QStringLiteral("  ·  ") + verses;
}

}  // namespace desk
