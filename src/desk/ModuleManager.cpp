#include "desk/ModuleManager.h"

#include "platform/AppPaths.h"
#include "platform/Resources.h"

#include <QFileInfo>

namespace desk {

const QList<ModuleManager::Module>& ModuleManager::modules() {
    static const QList<Module> table = {
        {"commentary", "Commentary Library", "Gill, Calvin, Keil & Delitzsch, Poole and more", "entries"},
        {"dictionaries", "Bible Dictionaries",
         "Webster's Revised Unabridged Dictionary (1913), Easton's and Nave's", "entries"},
        {"strongs", "Strong's Concordance", "Hebrew and Greek lexicon with KJV tagging", "entries"},
        {"library", "Classic Library", "Spurgeon's 63 volumes of sermons, and more", "works"},
        {"geo", "Atlas Places", "Biblical place coordinates for the Atlas", "places"},
        {"research", "Research Index", "Finds the verse even when you don't know its words", "vectors"},
    };
    return table;
}

std::optional<QString> ModuleManager::path(const QString& id) {
    const QString external = platform::AppPaths::modulesFolder() + "/" + id + ".sqlite";
    if (QFileInfo(external).isFile()) return external;
    return platform::Resources::path(id, "sqlite");
}

}  // namespace desk
