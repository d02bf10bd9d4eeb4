#include "layout_model/SeedLayouts.h"

namespace layout_model {

namespace SeedLayouts {

namespace {

Pane onePane(TabDescriptor tab, std::optional<QString> linkSet) {
    return Pane(QUuid::createUuid(), {std::move(tab)}, 0, std::move(linkSet));
}

}  // namespace

Pane scripturePane(const QString& position, const std::optional<QString>& linkSet) {
    return onePane(TabDescriptor::make(TabKind::scripture, QStringLiteral("kjv"), position), linkSet);
}

Layout single(const QString& position) { return Layout(scripturePane(position, readerLinkSet())); }

Layout researchDesk(const QString& position) {
    const Pane tools(QUuid::createUuid(),
                     {TabDescriptor::make(TabKind::search, QString()),
                      TabDescriptor::make(TabKind::workbench, QStringLiteral("strongs")),
                      TabDescriptor::make(TabKind::dictionary, QStringLiteral("easton"))},
                     0, readerLinkSet());
    return Layout(Split{Axis::horizontal, 0.62, scripturePane(position, readerLinkSet()), tools});
}

Layout parallel(const QString& position) {
    return Layout(Split{Axis::horizontal, 0.5, scripturePane(position, readerLinkSet()),
                        scripturePane(position, readerLinkSet())});
}

Layout workspace(const QString& position) {
    const QMap<QString, QString> follow{{QStringLiteral("follow"), QStringLiteral("1")}};
    const Pane notes = onePane(TabDescriptor::make(TabKind::notes, QString()), std::nullopt);
    const Pane commentary =
        onePane(TabDescriptor::make(TabKind::commentary, QStringLiteral("commentary"), position, follow),
                readerLinkSet());
    const Pane map =
        onePane(TabDescriptor::make(TabKind::map, QStringLiteral("geo"), std::nullopt, follow), std::nullopt);
    const Split column{Axis::vertical, 0.55, commentary, map};
    // Proportions that leave every pane usable in a 1280-pixel window: the notes browser its search
    // field and mode picker, the reading a full line, the commentary and map a readable column.
    const Split reading{Axis::horizontal, 0.56, scripturePane(position, readerLinkSet()), column};
    return Layout(Split{Axis::horizontal, 0.3, notes, reading});
}

// The apparatus of the chapter read is the strip beneath the text (presetDeskShowsDrawer), which
// follows the text; a pane below it would hold an empty research tab that follows nothing.
Layout textOverApparatus(const QString& position) { return single(position); }

}  // namespace SeedLayouts

const QList<PresetDesk>& presetDesks() {
    static const QList<PresetDesk> desks{{1, QStringLiteral("Focus Reader")},
                                         {2, QStringLiteral("Research Desk")},
                                         {3, QStringLiteral("Parallel Columns")},
                                         {4, QStringLiteral("Text over Apparatus")},
                                         {5, QStringLiteral("Study Desk")}};
    return desks;
}

bool presetDeskShowsDrawer(int number) { return number == 4; }

std::optional<Layout> presetDeskLayout(int number, const QString& position) {
    switch (number) {
        case 1:
            return SeedLayouts::single(position);
        case 2:
            return SeedLayouts::researchDesk(position);
        case 3:
            return SeedLayouts::parallel(position);
        case 4:
            return SeedLayouts::textOverApparatus(position);
        case 5:
            return SeedLayouts::workspace(position);
        default:
            return std::nullopt;
    }
}

}  // namespace layout_model
