#pragma once
#include <QString>
#include <QStringList>

#include <optional>

namespace VaultKit {

// The text of the notes and note parts other views generate: reference labels, the front matter
// and sections of new study notes, captured verses and the daily study log. Pure functions; the
// callers write the result through the vault model.
namespace NoteScaffold {

// "Romans 8:28", or "Romans 8" without a verse.
QString referenceLabel(const QString& bookName, int chapter, std::optional<int> verse = std::nullopt);
// "Romans 8.28": the label as it may stand in a file name.
QString fileSafeReferenceLabel(const QString& bookName, int chapter, std::optional<int> verse = std::nullopt);
// A new note on a verse or chapter: "refs:" front matter, then the quoted text when there is any.
QString referenceNote(const QString& bookName, int chapter, std::optional<int> verse,
                      const std::optional<QString>& text);
// What appending a captured verse to an existing note adds.
QString captureBlock(const QString& text, const QString& bookName, int chapter, std::optional<int> verse);
// Every line of `text` quoted, signed with a wikilink to `label`; ends with a line feed.
QString quoteBlock(const QString& text, const QString& label);
QString questionNote(const QString& question);
// A file name (without extension) that any file system accepts and that stays readable.
QString fileName(const QString& title);
QString wordStudyNote(const QString& lemma, const QString& transliteration, const QString& strongs,
                      const QString& definition, const QStringList& referenceLabels);
QString wordStudyTitle(const QString& transliteration, const QString& strongs);
// A person or place note; `kindKey` is the front-matter key naming the kind ("place", …).
QString entityNote(const QString& title, const QString& kindKey, const QStringList& bodyLines,
                   const QStringList& referenceLabels);
QString passageStudyNote(const QString& passage, const QString& started);
QString passageStudyTitle(const QString& passage);
QString studyLogHeader(const QString& date);
QString studyLogEntry(const QString& time, const QString& heading, const QString& body,
                      const QStringList& links);

// Removed from titles to make file names: path separators and what other systems forbid or
// what Markdown links would misread.
inline constexpr QStringView fileNameForbidden = u"/\\:?\"*<>|[]#^";
// File names are cut to this many user-perceived characters.
inline constexpr int fileNameMaxCharacters = 80;

}  // namespace NoteScaffold
}  // namespace VaultKit
