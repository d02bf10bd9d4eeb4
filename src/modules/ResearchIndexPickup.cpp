/*
 * Connects the catalog's phase changes to the stores, acting only on the research module.
 */
#include "modules/ResearchIndexPickup.h"

#include "desk/StoreRegistry.h"
#include "modules/ModuleCatalog.h"

#include <QPointer>

namespace modules {

void followResearchIndexInstalls(ModuleCatalog& catalog, desk::StoreRegistry& stores, QObject* context) {
    QPointer<ModuleCatalog> source(&catalog);
    // `stores` is captured by reference, so it must live as long as the connection does.
    QObject::connect(&catalog, &ModuleCatalog::phaseChanged, context, [source, &stores](const QString& key) {
        if (source && key == "research" && source->phase(key).kind == ModuleCatalog::Phase::Kind::installed)
            stores.researchIndexInstalled();
    });
}

}  // namespace modules
