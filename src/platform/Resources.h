#pragma once
#include <QString>
#include <optional>

namespace platform {

// The application's resource folder: $TOVRAMERE_RESOURCES, else <exe dir>/resources,
// else <exe dir>/../share/tovramere-study.
class Resources {
public:
    static QString folder();
    // Path of the resource "<name>.<type>" (or a sub-folder when type is empty), when it exists.
    static std::optional<QString> path(const QString& name, const QString& type = {});
    static void setFolderOverride(const QString& folder);
};

}  // namespace platform
