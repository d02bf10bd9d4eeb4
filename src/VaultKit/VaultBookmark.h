#pragma once
#include <QString>

#include <optional>

namespace platform {
class Settings;
}

namespace VaultKit {

// Remembers the reader's vault folder across launches: its absolute path under "vault.bookmark".
// A folder path needs no access grant here, so there is nothing to go stale: resolving gives the
// folder while it can be listed, and keeps the stored value otherwise so a later launch tries again.
class VaultBookmark {
public:
    static constexpr const char* key = "vault.bookmark";

    // Stores the folder's absolute, cleaned path, replacing any earlier one.
    static void save(const QString& folder, platform::Settings& settings);
    // The remembered folder when it exists and can be listed; none otherwise (the value stays).
    static std::optional<QString> resolve(const platform::Settings& settings);
    static void clear(platform::Settings& settings);
};

}  // namespace VaultKit
