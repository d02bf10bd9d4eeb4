#include "platform/SystemSearch.h"

#include <QHash>
#include <QSet>

namespace platform {

void RecordingSystemSearch::index(const QList<SearchableItem>& items) {
    // An item replaces the one of its identifier and goes last; within the batch the last of an
    // identifier wins. One look-up per item: a vault publishes every note after each pass.
    QHash<QString, qsizetype> last;
    last.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) last.insert(items[i].identifier, i);
    items_.removeIf([&](const SearchableItem& old) { return last.contains(old.identifier); });
    items_.reserve(items_.size() + last.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        if (last.value(items[i].identifier) == i) items_.append(items[i]);
}

void RecordingSystemSearch::remove(const QStringList& identifiers) {
    const QSet<QString> gone(identifiers.cbegin(), identifiers.cend());
    items_.removeIf([&](const SearchableItem& item) { return gone.contains(item.identifier); });
}

void RecordingSystemSearch::removeDomain(const QString& domain) {
    items_.removeIf([&](const SearchableItem& item) { return item.domain == domain; });
}

void RecordingSystemSearch::replaceDomain(const QString& domain, QList<SearchableItem> items) {
    removeDomain(domain);
    if (items_.isEmpty()) {
        items_ = std::move(items);
        return;
    }
    items_.append(std::move(items));
}

}  // namespace platform
