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

    // "<system temp>/TovramereStudy-<uid>", created with mode 0700: the system temporary folder is
    // shared by every user, so fixed names in it could be planted by someone else. Empty when the
    // folder cannot be made or is not a real folder owned by this user (then nothing is written).
    static QString temporaryFolder();

    // Where save dialogs open: the user's documents folder when there is one, else the home folder
    // (never the working folder the application happened to start in).
    static QString documentsFolder();

    // Tests point these at temporary folders; an empty text restores the default.
    static void setApplicationSupportOverride(const QString& folder);
    static void setSettingsFileOverride(const QString& file);
    static void setTemporaryFolderOverride(const QString& folder);
};

}  // namespace platform
