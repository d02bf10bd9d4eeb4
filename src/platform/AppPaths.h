#pragma once
#include <QString>

namespace platform {

// Where the application keeps its files. Everything is overridable so tests run in temporary folders.
class AppPaths {
public:
    // "<XDG data>/TovramereStudy": desk files, user databases, the vault index, installed modules.
    static QString applicationSupport();
    // "<application support>/Modules": installed data modules.
    static QString modulesFolder();
    // "<XDG config>/TovramereStudy/settings.json": the settings file.
    static QString settingsFile();

    // Tests point these at temporary folders; an empty text restores the default.
    static void setApplicationSupportOverride(const QString& folder);
    static void setSettingsFileOverride(const QString& file);
};

}  // namespace platform
