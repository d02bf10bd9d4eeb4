#pragma once
#include <QString>

namespace VaultKit {

// How far a note's text is styled, edited and exported.
//
// A long note is edited as any other: it is made ready for the editor away from the window's thread
// and laid out in slices, so its size costs time only there. What cannot be edited safely is shown
// read-only as plain text, its beginning only, and its file is never rewritten: a note beyond
// `largestStyled` (its documents would take hundreds of megabytes), and a note with a line longer
// than `longestStyledLine` (one line is laid out in one piece on the window's thread, a 250 KB line
// in about a fifth of a second, a 5 MB one in seconds).
namespace LargeNote {

// UTF-16 units (about bytes for most notes).
constexpr qsizetype largestStyled = 4 * 1024 * 1024;
constexpr qsizetype longestStyledLine = 256 * 1024;
// Notes longer than this are made ready on a worker thread, their beginning shown meanwhile.
constexpr qsizetype styledInBackground = 64 * 1024;
constexpr qsizetype shownWhileLoading = 16 * 1024;
// How much of a large note is shown, and the longest line shown whole (a single line of megabytes
// would cost its layout as much as the whole note).
constexpr qsizetype previewLength = 64 * 1024;
constexpr qsizetype previewLineLength = 1000;

// Laying a note out on pages costs more than styling it, most of all per link: 5,000 links take
// about half a second, 50,000 several seconds; 256 KB of prose about as long. No study note holds
// thousands of links.
constexpr qsizetype largestExported = 256 * 1024;
constexpr qsizetype mostExportedLinks = 5000;

// The longest line of `text`, in UTF-16 units without its line break.
qsizetype longestLine(const QString& text);
// Too large to edit here: beyond `largestStyled`, or with a line beyond `longestStyledLine`.
bool isLarge(const QString& text);
// Too large or too dense with links to export as a PDF without holding the window.
bool isTooLargeToExport(const QString& text);
// The beginning of `text` for display: at most `previewLength` units, lines longer than
// `previewLineLength` broken, never a surrogate pair split.
QString preview(const QString& text);
// What the tab says of a large note, with the reason: "This note is 50.0 MB, too large to edit here
// (the limit is 4.0 MB). …", or "This note has a line of 5.0 MB, too long to edit here (the limit is
// 256 KB a line). …"
QString notice(const QString& text, qint64 fileBytes);
// What the PDF export says when it refuses.
QString exportRefusal();

}  // namespace LargeNote
}  // namespace VaultKit
