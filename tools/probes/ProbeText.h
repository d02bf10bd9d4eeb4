#pragma once
#include <QString>

namespace desk {

// Small text helpers of the probe modes.
class ProbeText {
public:
    // The file of the same name as `path`'s last component in the private temporary folder; empty
    // when there is no such folder or `path` names no file.
    static QString temporaryCopyPath(const QString& path);
    // Characters as the reader sees them (grapheme clusters), not UTF-16 units.
    static qsizetype characterCount(const QString& text);
    static QString firstCharacters(const QString& text, qsizetype n);
};

}  // namespace desk
