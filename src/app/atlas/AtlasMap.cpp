/*
 * Hosts the drawn atlas and turns the map tab's choices into calls on the atlas view. The
 * constructor gives the view the cleaned, process-wide data and the saved viewport; after that
 * apply() pushes every new set of fields: modes, journey, era, highlight and framing. A click on a
 * place runs the other way: the place is looked up in the store, its verses and dictionary
 * articles are gathered, and a popover is filled whose actions open a verse, an article or a note.
 * Those handlers read the fields kept by the last apply(), so they follow the tab's current
 * controller and store.
 */
#include "app/atlas/AtlasMap.h"

#include "DodozadAre/AtlasInputs.h"

#include "DodozadAre/AtlasConversion.h"
#include "DodozadAre/AtlasMapView.h"
#include "VaultKit/NoteScaffold.h"
#include "VaultKit/VaultModel.h"
#include "app/popovers/VersePopoverContent.h"
#include "corpus/DictionaryStore.h"
#include "corpus/VerseID.h"
#include "desk/LayoutController.h"
#include "desk/ReaderModel.h"
#include "desk/StoreRegistry.h"
#include "platform/Popover.h"

#include <QSet>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

namespace app {

namespace {

// Filled by the first atlas view of the process and never replaced: a geography module installed
// meanwhile shows after a relaunch.
std::optional<DodozadAre::AtlasData>& atlasCache() {
    // The static is returned by reference so that atlasData() can fill it in place. The filling
    // takes no lock, so all calls have to come from one thread.
    static std::optional<DodozadAre::AtlasData> cache;
    return cache;
}

// Drops points without finite coordinates, so the drawn list can be shorter than the stored one.
// That is why the active stop is passed to the view by its ord and not by its position in the
// list.
QList<DodozadAre::AtlasJourneyPoint> soundPoints(const QList<corpus::GeoJourneyPoint>& points) {
    QList<DodozadAre::AtlasJourneyPoint> out;
    for (const corpus::GeoJourneyPoint& point : points)
        if (std::isfinite(point.lon) && std::isfinite(point.lat))
            out.append(DodozadAre::atlasJourneyPoint(point));
    return out;
}

}  // namespace

DodozadAre::AtlasData AtlasMap::atlasData(const corpus::GeoStore& store) {
    std::optional<DodozadAre::AtlasData>& cache = atlasCache();
    if (!cache) {
        DodozadAre::AtlasData data = DodozadAre::atlasData(store);
        // Lines and outlines have their coordinate pairs filtered and are kept as features; a
        // place is a single point, so a bad one is dropped whole below.
        for (DodozadAre::AtlasFeature& feature : data.features)
            feature.coords = DodozadAre::soundCoordinatePairs(feature.coords);
        data.places.removeIf([](const DodozadAre::AtlasPlace& place) {
            return !std::isfinite(place.lat) || !std::isfinite(place.lon);
        });
        // The cache is set only after the cleaning is done: if reading the store throws, it stays
        // empty and the next call tries again.
        cache = std::move(data);
    }
    return *cache;
}

namespace {

// The places to fit the view to. One infinite or NaN coordinate would spoil the bounds, so such
// places are left out here, though placeIDs() still lists them for highlighting.
QList<DodozadAre::AtlasPlace> framedPlaces(const desk::MapFocus& focus) {
    QList<DodozadAre::AtlasPlace> places;
    for (const corpus::GeoPlace& place : focus.places)
        if (std::isfinite(place.lat) && std::isfinite(place.lon))
            places.append(DodozadAre::atlasPlace(place));
    return places;
}

QSet<std::int64_t> placeIDs(const desk::MapFocus& focus) {
    QSet<std::int64_t> ids;
    for (const corpus::GeoPlace& place : focus.places) ids.insert(place.id);
    return ids;
}

}  // namespace

// Sets every choice outright on the fresh view and ends with apply(), which is what handles the
// focus. The saved viewport goes in before that, so a focus that asks to be framed takes
// precedence over it.
AtlasMap::AtlasMap(const Fields& fields, QWidget* parent) : QWidget(parent) {
    setObjectName("atlasMap");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new DodozadAre::AtlasMapView(this);
    layout->addWidget(view_);
    if (fields.store) view_->setData(atlasData(*fields.store));
    // A text that does not parse leaves the view at its own starting viewport.
    if (fields.savedViewport)
        if (const auto viewport = DodozadAre::parseSavedViewport(*fields.savedViewport))
            view_->setViewport((*viewport)[0], (*viewport)[1], (*viewport)[2]);
    view_->setOnViewportChange(fields.onViewportChange);
    view_->setShowsOnlyHighlighted(fields.showsOnlyHighlighted);
    view_->setMeasureMode(fields.measuring);
    view_->setEmptyIsolationNote(fields.emptyNote);
    view_->setShowsTerrain(fields.terrainOn);
    view_->setLabelScale(fields.labelScale);
    applyJourney(fields);
    applyEra(fields);
    view_->setActiveWaypointOrd(fields.activeStepOrd);
    // Replaces what applyJourney() has just set. apply() below runs applyJourney() again, which
    // installs the verse preview or, without a journey, no handler; the empty one stays only when
    // the chosen journey cannot be found.
    view_->setOnWaypointClick([](const DodozadAre::AtlasJourneyPoint&, const QRectF&) {});
    view_->setOnPlaceClick([this](const DodozadAre::AtlasPlace& place, const QRectF& anchor) {
        showPlacePopover(place, anchor);
    });
    apply(fields);
}

AtlasMap::~AtlasMap() = default;

// Called at each evaluation of the tab, often with nothing new, so it must not move a map the
// reader has panned. Only a new focus id, or the change to showing highlighted places only, leads
// to a fit.
void AtlasMap::apply(const Fields& fields) {
    // "Chapter Only" frames the chapter's places anew: they are all there is to see.
    const bool isolating = fields.showsOnlyHighlighted && !fields_.showsOnlyHighlighted;
    // Stored after the comparison above, which needs the previous fields, and before the pushes
    // below.
    fields_ = fields;
    view_->setOnViewportChange(fields.onViewportChange);
    view_->setLabelScale(fields.labelScale);
    view_->setShowsOnlyHighlighted(fields.showsOnlyHighlighted);
    if (view_->measureMode() != fields.measuring) view_->setMeasureMode(fields.measuring);
    view_->setEmptyIsolationNote(fields.emptyNote);
    if (view_->showsTerrain() != fields.terrainOn) view_->setShowsTerrain(fields.terrainOn);
    applyJourney(fields);
    applyEra(fields);
    if (view_->activeWaypointOrd() != fields.activeStepOrd) view_->setActiveWaypointOrd(fields.activeStepOrd);

    // Only for a focus already applied: one with a new id is fitted further down, and this test
    // keeps it from being fitted twice.
    if (isolating && fields.focus && fields.focus->id == coordinator_.lastFocusID && fields.focus->frame &&
        !fields.focus->places.isEmpty())
        view_->fit(framedPlaces(*fields.focus));
    // A focus is applied once, the first time its id comes; none keeps what is highlighted.
    if (!fields.focus || fields.focus->id == coordinator_.lastFocusID) return;
    // The id alone decides. If "43.3" comes twice, the second is ignored even with other places in
    // it, so a caller who wants the map to move again has to send a new id.
    coordinator_.lastFocusID = fields.focus->id;
    // Done for an empty focus too: a chapter without places clears the highlight, while the
    // viewport stays where it is.
    view_->setHighlighted(placeIDs(*fields.focus));
    if (!fields.focus->places.isEmpty() && fields.focus->frame) view_->fit(framedPlaces(*fields.focus));
}

// Uses the same conditions, places and ids as the fit in apply(), so that what is drawn ahead
// matches what that focus will ask for.
void AtlasMap::prepare(const desk::MapFocus& focus) {
    if (focus.places.isEmpty() || !focus.frame) return;
    view_->prepareFit(framedPlaces(focus), placeIDs(focus));
}

// Finds the journey by its id, or takes the traced one for "trace", and hands it to the view. A
// journey chosen but not found, or a store that fails, removes the drawn one.
void AtlasMap::applyJourney(const Fields& fields) {
    if (!fields.journeyID) {
        if (view_->journey()) view_->setJourney(std::nullopt);
        view_->setOnWaypointClick(nullptr);
        return;
    }
    std::optional<TracedJourney> candidate;
    if (*fields.journeyID == "trace") {
        candidate = fields.tracedJourney;
    } else if (fields.store) {
        try {
            for (const corpus::GeoJourney& journey : fields.store->journeys())
                if (journey.id == *fields.journeyID) {
                    candidate = TracedJourney{journey.name, journey.points};
                    break;
                }
        } catch (const std::exception&) {
            // No candidate: the drawn journey goes.
        }
    }
    if (!candidate) {
        if (view_->journey()) view_->setJourney(std::nullopt);
        return;
    }
    if (!view_->journey() || view_->journey()->name != candidate->first)
        view_->setJourney(DodozadAre::AtlasJourney{candidate->first, soundPoints(candidate->second)});
    // A waypoint shows the shared verse preview under the pointer.
    QPointer<desk::LayoutController> controller(fields.controller);
    // The handler stays with the view between updates, so it holds the controller through a
    // QPointer and does nothing once that is gone.
    view_->setOnWaypointClick([controller](const DodozadAre::AtlasJourneyPoint& point, const QRectF&) {
        if (controller) VersePopoverContent::present(point.verseID, *controller);
    });
}

// Only an absent id clears the drawn era. With no store, an unknown id or a failed read, the era
// already drawn is left alone, unlike a journey, which goes.
void AtlasMap::applyEra(const Fields& fields) {
    if (!fields.eraID) {
        if (view_->era()) view_->setEra(std::nullopt);
        return;
    }
    if (view_->era() && view_->era()->name == *fields.eraID) return;
    if (!fields.store) return;
    try {
        for (const corpus::GeoEra& era : fields.store->eras())
            if (era.id == *fields.eraID) {
                DodozadAre::AtlasEra mapped = DodozadAre::atlasEra(era);
                // Regions do not come through atlasData(), so their coordinates are filtered here
                // before they reach the view.
                for (DodozadAre::AtlasEraRegion& region : mapped.regions)
                    region.coords = DodozadAre::soundCoordinatePairs(region.coords);
                view_->setEra(mapped);
                return;
            }
    } catch (const std::exception&) {
        // The era drawn stays.
    }
}

std::optional<AtlasMap::VerseTarget> AtlasMap::verseTarget(
    std::int64_t id, const std::function<std::int64_t(std::int64_t)>& chapterCount) {
    if (!corpus::VerseID::isAcceptableTarget(id)) return std::nullopt;
    const std::int64_t book = corpus::VerseID::book(id);
    const std::int64_t chapter = corpus::VerseID::chapter(id);
    const std::int64_t verse = corpus::VerseID::verse(id);
    const std::int64_t last = chapterCount ? chapterCount(book) : chapter;
    // With a count of 28, chapter 30 becomes 28. A count of 0 means the book's length is not
    // known, and 30 is kept rather than clamped to 0. Without a callback the chapter is its own
    // limit.
    return VerseTarget{book, last > 0 ? std::min(chapter, last) : chapter, verse == 0 ? 1 : verse};
}

std::optional<PlacePopoverContent::Article> AtlasMap::placeArticle(const corpus::DictionaryStore& store,
                                                                   const corpus::DictionarySource& source,
                                                                   const corpus::GeoPlace& place) {
    QList<corpus::DictionaryEntry> entries;
    try {
        entries = store.browse(place.name, source.id, 3);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const QString name = place.name.toLower();
    // A match on the beginning, so "Jericho" also takes a headword such as "Jericho, Walls of".
    // Entries that do not begin with the name are passed over.
    for (const corpus::DictionaryEntry& entry : entries)
        if (entry.headword.toLower().startsWith(name))
            return PlacePopoverContent::Article{source.shortName, source.id, entry.slug};
    return std::nullopt;
}

QString AtlasMap::placeNoteText(const corpus::GeoPlace& place, const QStringList& mentionLabels) {
    QStringList lines;
    if (!place.modernName.isEmpty()) {
        // Gives, for example, "Identified with Beitin (83% confidence)"; when confidencePercent()
        // returns nothing, the bracket is left out.
        QString line = "Identified with " + place.modernName;
        if (const auto percent = PlacePopoverContent::confidencePercent(place.confidence))
            line += " (" + QString::number(*percent) + "% confidence)";
        lines << line;
    }
    return VaultKit::NoteScaffold::entityNote(place.name, "place", lines, mentionLabels.mid(0, 8));
}

// Works from the latest fields, not from those in force when the handler was set. A failed verse
// query still shows the popover; a missing store or an unknown id shows none.
void AtlasMap::showPlacePopover(const DodozadAre::AtlasPlace& clicked, const QRectF& anchor) {
    const corpus::GeoStore* store = fields_.store;
    if (!store) return;
    std::optional<corpus::GeoPlace> place;
    // The view hands over its own drawn form of the place; the popover and the note need the
    // store's record, found by the shared id.
    for (const corpus::GeoPlace& p : store->places())
        if (p.id == clicked.id) {
            place = p;
            break;
        }
    if (!place) return;
    QList<std::int64_t> verses;
    try {
        verses = store->placeVerses(place->id);
    } catch (const std::exception&) {
        // Shown without verses.
    }
    QList<PlacePopoverContent::Article> articles;
    desk::LayoutController* controller = fields_.controller;
    if (controller)
        if (const corpus::DictionaryStore* dictionary = controller->stores().dictionary())
            for (const corpus::DictionarySource& source : dictionary->sources())
                if (const auto article = placeArticle(*dictionary, source, *place)) articles << *article;

    // The popover's actions can be called long after this method returns, so they reach the map
    // through a QPointer.
    QPointer<AtlasMap> self(this);
    PlacePopoverContent::Actions actions;
    actions.label = [controller](std::int64_t id) {
        return controller ? controller->navigator().verseLabel(id) : QString::number(id);
    };
    actions.onOpenVerse = [self](std::int64_t id) {
        if (self) self->openVerse(id);
    };
    actions.onOpenArticle = [self](const QString& source, const QString& slug) {
        if (self) self->openArticle(source, slug);
    };
    // A copy for the note action, since the local optional ends with this call.
    const corpus::GeoPlace chosen = *place;
    actions.onStudyNote = [self, chosen, verses] {
        if (self) self->createPlaceNote(chosen, verses);
    };
    // One popover serves all places: made at the first click, then given new content each time.
    if (!coordinator_.popover) {
        coordinator_.popover = new platform::Popover(this);
        coordinator_.popover->setObjectName("placePopover");
        coordinator_.popover->setBehavior(platform::Popover::Behavior::transient);
    }
    coordinator_.popover->setContentWidget(
        new PlacePopoverContent(*place, verses, articles, actions, fields_.labelScale));
    coordinator_.popover->showRelativeTo(anchor.toAlignedRect(), view_, platform::Popover::Edge::maxY);
}

// Searches the data the view draws, so a place dropped for bad coordinates is not found here.
void AtlasMap::presentPlace(std::int64_t placeID) {
    for (const DodozadAre::AtlasPlace& place : view_->data().places) {
        if (place.id != placeID) continue;
        view_->setSelectedPlaceID(place.id);
        // The selection above holds even for a hidden map; only the popover needs a laid-out view
        // to project its point.
        if (view_->width() <= 0 || view_->height() <= 0 || !view_->isVisible()) return;
        const QPointF at = view_->viewport().project(place.lon, place.lat);
        // A box of 12 by 12 around the point: (100, 50) gives 94 to 106 across and 44 to 56 down.
        showPlacePopover(place, QRectF(at.x() - 6, at.y() - 6, 12, 12));
        return;
    }
}

void AtlasMap::closePopover() {
    if (coordinator_.popover) coordinator_.popover->close();
}

// The popover closes first, whatever follows. An id that verseTarget() refuses then leads nowhere.
void AtlasMap::openVerse(std::int64_t id) {
    closePopover();
    desk::LayoutController* controller = fields_.controller;
    if (!controller) return;
    if (const auto target = verseTarget(
            id, [controller](std::int64_t book) { return controller->navigator().chapterCount(book); }))
        controller->navigator().navigate(target->book, target->chapter, target->verse, true);
}

void AtlasMap::openArticle(const QString& source, const QString& slug) {
    closePopover();
    // The opener takes the slug first and the source second, the reverse of this method's order.
    if (fields_.controller) fields_.controller->opener().openDictionaryEntry(slug, source);
}

void AtlasMap::createPlaceNote(const corpus::GeoPlace& place, const QList<std::int64_t>& verses) {
    closePopover();
    desk::LayoutController* controller = fields_.controller;
    if (!controller || !controller->vault()) return;
    VaultKit::VaultModel& vault = *controller->vault();
    // A note already there for this place is opened as it is, so a second click never writes over
    // the reader's text.
    if (const auto existing = vault.existingNotePath(QStringLiteral("Places"), place.name)) {
        controller->opener().openNote(*existing);
        return;
    }
    QStringList labels;
    // Labels are looked up for eight verses at most, the number placeNoteText() keeps.
    for (qsizetype i = 0; i < std::min<qsizetype>(verses.size(), 8); ++i)
        labels << controller->navigator().verseLabel(verses[i]);
    // The vault refuses names that would leave it; a refusal writes nothing and opens nothing.
    if (const auto path =
            vault.createNote(QStringLiteral("Places"), place.name, placeNoteText(place, labels)))
        controller->opener().openNote(*path);
}

}  // namespace app
