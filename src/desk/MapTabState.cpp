#include "desk/MapTabState.h"

#include "corpus/ApparatusStore.h"
#include "corpus/VerseID.h"
#include "corpus/VerseRef.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreFallback.h"
#include "desk/StoreRegistry.h"
#include "desk/VerseCountText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace desk::MapTabState {

QList<corpus::GeoJourney> journeys(const LayoutController& controller) {
    const corpus::GeoStore* geo = controller.stores().geo();
    if (!geo) return {};
    return orNothing("map tab query", [&] { return geo->journeys(); });
}

QList<corpus::GeoEra> eras(const LayoutController& controller) {
    const corpus::GeoStore* geo = controller.stores().geo();
    if (!geo) return {};
    return orNothing("map tab query", [&] { return geo->eras(); });
}

bool stateFlag(const State& state, const QString& key) {
    return !state.contains(key) || state.value(key) != QStringLiteral("0");
}

bool showsOnlyHighlighted(const State& state) { return state.value(filterKey) == QStringLiteral("chapter"); }

std::optional<QString> journeyID(const State& state) {
    const QString value = state.value(journeyKey);
    if (value.isEmpty()) return std::nullopt;
    return value;
}

namespace {

// Which journey a kept stop belongs to: its id, the traced one with its person's name.
QString journeyIdentity(const State& state, const LayoutController& controller) {
    QString id = journeyID(state).value_or(QString());
    if (id == traceValue)
        if (const auto& traced = controller.threads().tracedJourney()) id += u'.' + traced->name;
    return id;
}

}  // namespace

QString stepValue(const State& state, const LayoutController& controller, std::int64_t stop) {
    return journeyIdentity(state, controller) + u'/' + QString::number(stop);
}

std::optional<std::int64_t> journeyStep(const State& state, const LayoutController& controller) {
    const QString value = state.value(stepKey);
    const qsizetype slash = value.lastIndexOf(u'/');
    const QString journey = journeyIdentity(state, controller);
    if (slash < 0 || journey.isEmpty() || value.left(slash) != journey) return std::nullopt;
    bool ok = false;
    const qlonglong stop = value.mid(slash + 1).toLongLong(&ok);
    if (!ok || stop < 0) return std::nullopt;
    return stop;
}

std::pair<std::int64_t, std::int64_t> visibleChapter(const LayoutController& controller) {
    if (const auto id = controller.visibleVerseID())
        return {corpus::VerseID::book(*id), std::max<std::int64_t>(1, corpus::VerseID::chapter(*id))};
    return {controller.reader().bookNum(), controller.reader().chapterNum()};
}

std::optional<QString> resolvedEraID(const State& state, const LayoutController& controller) {
    const QString raw = state.contains(eraKey) ? state.value(eraKey) : QStringLiteral("auto");
    if (raw.isEmpty()) return std::nullopt;
    if (raw != QStringLiteral("auto")) return raw;
    // A journey on the map dates the map: the era of its first stop that falls in one, not that of
    // the chapter being read (Abraham's Ur is dated before every era, his Haran is not).
    if (const auto points = journeyPoints(state, controller)) {
        for (const corpus::GeoJourneyPoint& point : *points)
            if (const auto ref = corpus::VerseRef::target(point.verseID))
                if (auto era = eraOfChapter(ref->book, ref->chapter, controller)) return era;
        return std::nullopt;
    }
    const auto [book, chapter] = visibleChapter(controller);
    return eraOfChapter(book, chapter, controller);
}

std::optional<QString> eraOfChapter(std::int64_t book, std::int64_t chapter,
                                    const LayoutController& controller) {
    if (book > 39) return QStringLiteral("nt");
    const corpus::ApparatusStore* apparatus = controller.stores().apparatus();
    if (!apparatus) return std::nullopt;
    const auto years = orNothing("map tab query", [&] { return apparatus->chapterYears(book); });
    std::optional<std::int64_t> year;
    for (const corpus::ChapterYear& row : years)
        if (row.first == chapter) {
            year = row.second;
            break;
        }
    if (!year) return std::nullopt;
    const QList<corpus::GeoEra> all = eras(controller);
    for (const corpus::GeoEra& era : all)
        if (era.contains(*year)) return era.id;
    // The eras leave gaps (the judges, before the kings): a year a little outside every era takes
    // the nearest (Saul's 1095 BC, the United Kingdom from 1050 BC), one far from all takes none.
    std::optional<QString> nearest;
    std::int64_t best = nearEraYears + 1;
    for (const corpus::GeoEra& era : all) {
        const std::int64_t gap = *year < era.yearStart ? era.yearStart - *year : *year - era.yearEnd;
        if (gap < best) {
            best = gap;
            nearest = era.id;
        }
    }
    return nearest;
}

QString emptyNote(const State& state, const LayoutController& controller) {
    if (!stateFlag(state, followKey))
        return QStringLiteral("Nothing highlighted — follow the reader or search for a place");
    const auto [book, chapter] = visibleChapter(controller);
    return QStringLiteral("No mapped places in ") + controller.navigator().chapterLabel(book, chapter);
}

QList<corpus::GeoPlace> placesForPoints(const Points& points) {
    QList<corpus::GeoPlace> places;
    places.reserve(points.size());
    for (const corpus::GeoJourneyPoint& point : points) {
        corpus::GeoPlace place;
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

std::optional<Points> journeyPoints(const State& state, const LayoutController& controller) {
    const auto key = journeyID(state);
    if (!key) return std::nullopt;
    if (*key == traceValue) {
        if (const auto& traced = controller.threads().tracedJourney()) return traced->points;
        return std::nullopt;
    }
    for (const corpus::GeoJourney& journey : journeys(controller))
        if (journey.id == *key) return journey.points;
    return std::nullopt;
}

QString journeyTitle(const State& state, const LayoutController& controller) {
    if (const auto key = journeyID(state))
        for (const corpus::GeoJourney& journey : journeys(controller))
            if (journey.id == *key) return journey.name;
    return QStringLiteral("Journeys");
}

QString eraTitle(const State& state, const LayoutController& controller) {
    return eraTitleOf(resolvedEraID(state, controller), eras(controller));
}

QString eraTitleOf(const std::optional<QString>& eraID, const QList<corpus::GeoEra>& eras) {
    if (eraID)
        for (const corpus::GeoEra& era : eras)
            if (era.id == *eraID) return era.name;
    return QStringLiteral("Era");
}

QString decimalText(double value) {
    if (!std::isfinite(value)) return QStringLiteral("0.0");
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!text.contains(u'.')) text += QStringLiteral(".0");
    return text;
}

QString viewportText(double lon, double lat, double zoom) {
    return decimalText(lon) + u',' + decimalText(lat) + u',' + decimalText(zoom);
}

QString hitTitle(const corpus::GeoPlace& place) {
    return place.name + QStringLiteral("  ·  ") + verseCountText(place.verseCount);
}

QString hitNote(const corpus::GeoPlace& place) {
    const QString where =
        !place.modernName.isEmpty() && place.modernName != place.name ? place.modernName : place.kind;
    const QString verses = verseCountText(place.verseCount);
    return where.isEmpty() ? verses : where + QStringLiteral("  ·  ") + verses;
}

}  // namespace desk::MapTabState
