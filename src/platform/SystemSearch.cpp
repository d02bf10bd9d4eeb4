#include "platform/SystemSearch.h"

namespace platform {

void RecordingSystemSearch::index(const QList<SearchableItem>& items) {
    for (const SearchableItem& item : items) {
        items_.removeIf([&](const SearchableItem& old) { return old.identifier == item.identifier; });
        items_.append(item);
    }
}

void RecordingSystemSearch::remove(const QStringList& identifiers) {
    items_.removeIf([&](const SearchableItem& item) { return identifiers.contains(item.identifier); });
}

void RecordingSystemSearch::removeDomain(const QString& domain) {
    items_.removeIf([&](const SearchableItem& item) { return item.domain == domain; });
}

}  // namespace platform
