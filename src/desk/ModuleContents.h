#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace desk {

// What one module database really holds, read from the database itself: the works it carries
// (commentaries, dictionaries, library works) or the count of its records (lexicon entries, places,
// indexed verses). The data-modules sheet describes a module by this, never by a fixed list of works
// that a given copy may not carry.
struct ModuleContents {
    QStringList works;         // in the module's own order
    std::int64_t records = 0;  // entries, places or verses, by the module
    std::int64_t hebrew = 0;   // the lexicon's entries by language
    std::int64_t greek = 0;
    QStringList articleSources;  // the lexicon's article sources, by name
    bool operator==(const ModuleContents&) const = default;

    // Nothing when the file cannot be read as that module.
    static std::optional<ModuleContents> read(const QString& moduleID, const QString& path);
    // One line for the sheet: "Matthew Henry's Concise Commentary, … and The Treasury of David".
    QString describe(const QString& moduleID) const;
    // "A, B and C"; beyond `shown` names, "A, B, C and 4 more".
    static QString joined(const QStringList& names, qsizetype shown = 5);
};

}  // namespace desk
