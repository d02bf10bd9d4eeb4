/*
 * Turns what the manager and the catalog know of a module into short texts for the reader. Nothing
 * is kept between calls, so a row built again after an install shows the new state. Where a lookup
 * finds nothing, the text falls back to a plainer one.
 */
#include "modules/ModuleRowText.h"

#include "desk/ModuleContents.h"

#include <QStringList>

namespace modules::ModuleRowText {

QString statusLine(const desk::ModuleManager::Module& module, const desk::ModuleManager& manager) {
    const bool external = manager.externalIDs().contains(module.id);
    const auto builtIn = desk::ModuleManager::builtInSize(module.id);
    QStringList parts;
    if (external) {
        // Without a size the external part is left out, though a bundled copy is still listed as
        // overridden.
        if (const auto size = manager.externalInfo(module.id)) {
            QString part = "External";
            if (const auto meta = desk::ModuleManager::installedMeta(module.id)) part += " v" + meta->version;
            parts << part + " · " + ModuleCatalog::byteCount(*size);
        }
        if (builtIn) parts << "overrides bundled (" + ModuleCatalog::byteCount(*builtIn) + ")";
    } else if (builtIn) {
        parts << "Bundled · " + ModuleCatalog::byteCount(*builtIn);
    }
    return parts.isEmpty() ? QStringLiteral("Not installed") : parts.join(" · ");
}

QString itemPackSummary(qsizetype listed, qsizetype missing) {
    // 5 listed and 1 missing give 5 - 1 = 4 installed.
    if (missing > 0)
        return QStringLiteral("%1 of %2 installed · %3 available")
            .arg(listed - missing)
            .arg(listed)
            .arg(missing);
    return QStringLiteral("%1 of %2 installed").arg(listed).arg(listed);
}

QString detailText(const desk::ModuleManager::Module& module, const ModuleCatalog::Entry* entry) {
    // An unreadable copy or an empty description falls through to the catalog's text, and a blank
    // one there to the module's own.
    if (const auto file = desk::ModuleManager::copyInUse(module.id))
        if (const auto contents = desk::ModuleContents::read(module.id, *file)) {
            const QString text = contents->describe(module.id);
            if (!text.isEmpty()) return text;
        }
    if (entry && entry->detail && !entry->detail->trimmed().isEmpty()) return entry->detail->trimmed();
    return module.detail;
}

}  // namespace modules::ModuleRowText
