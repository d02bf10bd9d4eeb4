#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace desk {

// The research tab's readings of its question text; pure, no stores.
class ResearchQueryText {
public:
    // The query read as one scripture reference: the "Go to" row's label and the verse it opens.
    struct Jump {
        QString label;
        std::int64_t verseID = 0;
        bool operator==(const Jump&) const = default;
    };

    // Leading and trailing spaces and tabs removed; line breaks stay.
    static QString trimmed(const QString& query);
    // Each keyword followed by its spelling variants, its word forms and its stems, then the
    // lexicon's highlight terms; repeats are kept.
    static QStringList emphasis(const QString& trimmedQuery);
    // "John 3" (opens verse 1), "Habakkuk 2:4", "John 3:16–18", and "John 3:16–2" for a range into
    // the next chapter. None for fewer than two characters or anything but one whole reference.
    static std::optional<Jump> referenceJump(const QString& query,
                                             const std::function<QString(std::int64_t book)>& bookName);
};

}  // namespace desk
