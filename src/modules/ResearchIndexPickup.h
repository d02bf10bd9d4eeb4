#pragma once

class QObject;

namespace desk {
class StoreRegistry;
}

namespace modules {
class ModuleCatalog;

// A research index installed from the data-modules sheet is used by the next search, without a
// relaunch: once the catalog reports the research module installed, the stores' waiting semantic
// search loads it. The connection lives as long as `context`.
void followResearchIndexInstalls(ModuleCatalog& catalog, desk::StoreRegistry& stores, QObject* context);

}  // namespace modules
