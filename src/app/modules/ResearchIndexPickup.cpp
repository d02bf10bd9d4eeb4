/*
 * Tells the store registry that the research index is there once the catalog reports the
 * "research" module as installed; other modules and phases are ignored.
 */
#include "app/modules/ResearchIndexPickup.h"

#include "app/modules/ModuleCatalog.h"
#include "desk/StoreRegistry.h"

#include <QPointer>

namespace app {

void followResearchIndexInstalls(ModuleCatalog& catalog, desk::StoreRegistry& stores, QObject* context) {
    QPointer<ModuleCatalog> source(&catalog);
    // `stores` is held by reference, so it must outlive this connection, which ends with `context`
    // or the catalog.
    QObject::connect(&catalog, &ModuleCatalog::phaseChanged, context, [source, &stores](const QString& key) {
        if (source && key == "research" && source->phase(key).kind == ModuleCatalog::Phase::Kind::installed)
            stores.researchIndexInstalled();
    });
}

}  // namespace app
