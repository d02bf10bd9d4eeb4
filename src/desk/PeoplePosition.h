#pragma once
#include <QString>
#include <cstdint>
#include <optional>

namespace desk {

// A people tab's position as the desk writes it: "person:<id>" or "place:<id>". The kind is kept as
// written (any first piece), so a position of an unknown kind still counts as well formed and only
// fills the list.
struct PeoplePosition {
    QString kind;
    std::int64_t id = 0;
    bool operator==(const PeoplePosition&) const = default;

    // The pieces between colons, empty ones dropped; exactly two, the second a strict 64-bit decimal.
    static std::optional<PeoplePosition> parse(const QString& position);
    bool isPerson() const { return kind == QLatin1String("person"); }
    bool isPlace() const { return kind == QLatin1String("place"); }
};

}  // namespace desk
