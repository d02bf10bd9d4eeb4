#include "desk/WordLookup.h"

#include "corpus/StrongsStore.h"
#include "desk/LayoutController.h"
#include "desk/Logging.h"
#include "desk/StoreRegistry.h"

#include <exception>

namespace desk::WordLookup {

std::optional<QString> strongsFor(const QList<corpus::TaggedWord>& words, const QString& word) {
    const QString wanted = word.toLower();
    if (wanted.isEmpty()) return std::nullopt;
    const auto first = [&](auto matches) -> std::optional<QString> {
        for (const corpus::TaggedWord& tagged : words)
            if (!tagged.strongs.isEmpty() && matches(tagged.word.toLower())) return tagged.strongs.first();
        return std::nullopt;
    };
    if (auto exact = first([&](const QString& w) { return w == wanted; })) return exact;
    return first([&](const QString& w) { return w.startsWith(wanted); });
}

std::optional<QString> strongsFor(const LayoutController& controller, const QString& word,
                                  std::int64_t verseID) {
    const corpus::StrongsStore* store = controller.stores().strongs();
    if (!store) return std::nullopt;
    try {
        return strongsFor(store->taggedWords(verseID), word);
    } catch (const std::exception& e) {
        qCWarning(deskLog) << "tagged words failed, no Strong's number:" << e.what();
        return std::nullopt;
    }
}

}  // namespace desk::WordLookup
