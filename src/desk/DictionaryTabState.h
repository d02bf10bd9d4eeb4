#pragma once
#include <QMap>
#include <QString>
#include <optional>

namespace desk {

// What a dictionary tab keeps in its descriptor: the dictionary chosen ("dict", a source id).
struct DictionaryTabState {
    static constexpr const char* dictKey = "dict";

    // As chosen, even empty; none when never chosen (the default dictionary is shown).
    std::optional<QString> dict;

    bool operator==(const DictionaryTabState&) const = default;

    static DictionaryTabState decode(const QMap<QString, QString>& state);
    // The fields written over a stored state: only those that differ from what it decodes to.
    QMap<QString, QString> encode(QMap<QString, QString> over = {}) const;
};

}  // namespace desk
