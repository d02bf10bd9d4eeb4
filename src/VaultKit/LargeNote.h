#pragma once
#include <QString>

namespace VaultKit {

// How far a note's text is styled, edited and exported. Styling and laying out grow with the text
// (a 256 KB note opens in about 0.3 s, a 1 MB one takes seconds, 50 MB minutes and gigabytes), so a
// note beyond `largestStyled` is shown read-only as plain text, its beginning only, and is not
// exported: the window never waits on it and its file is never rewritten.
namespace LargeNote {

// UTF-16 units (about bytes for most notes).
constexpr qsizetype largestStyled = 256 * 1024;
// How much of a large note is shown, and the longest line shown whole (a single line of megabytes
// would cost its layout as much as the whole note).
constexpr qsizetype previewLength = 64 * 1024;
constexpr qsizetype previewLineLength = 1000;

// Laying a note out on pages costs more than styling it, most of all per link: 5,000 links take
// about half a second, 50,000 several seconds. No study note holds thousands of links.
constexpr qsizetype mostExportedLinks = 5000;

inline bool isLarge(const QString& text) { return text.size() > largestStyled; }
// Too large or too dense with links to export as a PDF without holding the window.
bool isTooLargeToExport(const QString& text);
// The beginning of `text` for display: at most `previewLength` units, lines longer than
// `previewLineLength` broken, never a surrogate pair split.
QString preview(const QString& text);
// "The note is 50 MB, too large to edit here (the limit is 256 KB). …": what the tab says.
QString notice(qint64 fileBytes);
// What the PDF export says when it refuses.
QString exportRefusal();

}  // namespace LargeNote
}  // namespace VaultKit
