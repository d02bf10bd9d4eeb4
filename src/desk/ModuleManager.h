#pragma once
#include <QList>
#include <QString>
#include <optional>

namespace desk {

// The data modules: databases that exist as a built-in copy among the application's resources, as an
// external copy in the modules folder, or both — the external copy wins. This holds the fixed module
// table and the path resolution the store registry uses at launch.
class ModuleManager {
public:
    struct Module {
        QString id;
        QString name;
        QString detail;
        QString markerTable;
        bool operator==(const Module&) const = default;
    };

    static const QList<Module>& modules();
    // "<modules folder>/<id>.sqlite" when it exists, else the built-in resource "<id>.sqlite" when it
    // exists, else absent. Reads the file system only.
    static std::optional<QString> path(const QString& id);
};

}  // namespace desk
