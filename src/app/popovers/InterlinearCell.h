#pragma once
#include <QList>
#include <QString>
#include <cstdint>

namespace app {

// One English word of a verse with the original-language words behind it.
struct InterlinearCell {
    struct Original {
        QString id;  // the Strong's number as the lexicon stores it
        QString lemma;
        QString translit;
        bool operator==(const Original&) const = default;
    };
    std::int64_t id = 0;  // the word's position in the verse
    QString english;
    QList<Original> originals;
    bool operator==(const InterlinearCell&) const = default;
};

}  // namespace app
