#pragma once
#include <QMap>
#include <QString>
#include <cstdint>
#include <optional>

namespace desk {

// What a library tab keeps in its descriptor: the work chosen ("work"), the section open
// ("section", its ord) and whether the contents column shows ("toc", hidden by "0").
struct LibraryTabState {
    static constexpr const char* workKey = "work";
    static constexpr const char* sectionKey = "section";
    static constexpr const char* tocKey = "toc";

    // As chosen, even empty; none when never chosen (the library's first work is shown).
    std::optional<QString> work;
    std::optional<std::int64_t> section;
    bool showsContents = true;

    bool operator==(const LibraryTabState&) const = default;

    static LibraryTabState decode(const QMap<QString, QString>& state);
    // The fields written over a stored state: only those that differ from what it decodes to.
    QMap<QString, QString> encode(QMap<QString, QString> over = {}) const;
};

}  // namespace desk
