#pragma once
#include <QMap>
#include <QString>
#include <cstdint>
#include <optional>

namespace desk {

// What a word workbench tab keeps in its descriptor: the book its coverage counts ("vocabBook",
// a book number); none (empty) follows the reader's book.
struct WorkbenchTabState {
    static constexpr const char* vocabBookKey = "vocabBook";

    std::optional<std::int64_t> vocabBook;

    bool operator==(const WorkbenchTabState&) const = default;

    static WorkbenchTabState decode(const QMap<QString, QString>& state);
    // The fields written over a stored state: only those that differ from what it decodes to.
    QMap<QString, QString> encode(QMap<QString, QString> over = {}) const;
};

}  // namespace desk
