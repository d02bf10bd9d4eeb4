#pragma once
#include "layout_model/Layout.h"

#include <QList>
#include <QString>
#include <optional>

namespace layout_model {

// The built-in desks: the single reading pane used when nothing stored can be read, and the presets of
// the "Layout" menu. Each call builds a fresh tree with new ids for every pane and tab. `position` is a
// verse id as decimal text; the scripture and commentary tabs open there.
namespace SeedLayouts {

// The link set that ties panes to the reader's navigation.
inline QString readerLinkSet() { return QStringLiteral("A"); }

Pane scripturePane(const QString& position, const std::optional<QString>& linkSet);

Layout single(const QString& position);
Layout researchDesk(const QString& position);
Layout parallel(const QString& position);
Layout workspace(const QString& position);
Layout textOverApparatus(const QString& position);

}  // namespace SeedLayouts

// One command of the "Layout" menu: desks 1 to 5.
struct PresetDesk {
    int number = 0;
    QString title;
    bool operator==(const PresetDesk&) const = default;
};

// The five desks in menu order, with their titles.
const QList<PresetDesk>& presetDesks();
// The built-in layout of desk 1 … 5; none for any other number. Desk 5 is the user's saved study desk
// when it loads — that lives with the desk files — and this seed otherwise.
std::optional<Layout> presetDeskLayout(int number, const QString& position);
// Whether choosing desk `number` also turns on the apparatus strip beneath the text ("Text over
// Apparatus").
bool presetDeskShowsDrawer(int number);

}  // namespace layout_model
