#pragma once
#include "desk/ModuleManager.h"
#include "modules/ModuleCatalog.h"

#include <QString>

namespace modules {

// The texts of a row of the data modules sheet, derived from the manager and the catalog as the row
// is built.
namespace ModuleRowText {

// "Bundled · 12 MB", "External v2.1 · 3 MB · overrides bundled (12 MB)" or "Not installed".
QString statusLine(const desk::ModuleManager::Module& module, const desk::ModuleManager& manager);
// "4 of 5 installed · 1 available" or "5 of 5 installed".
QString itemPackSummary(qsizetype listed, qsizetype missing);
// What a module holds: read from its copy in use, else the catalog's word for it, else the kind.
QString detailText(const desk::ModuleManager::Module& module, const ModuleCatalog::Entry* entry);

}  // namespace ModuleRowText
}  // namespace modules
