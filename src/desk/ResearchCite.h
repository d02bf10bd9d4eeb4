#pragma once
#include "corpus/Canon.h"
#include "corpus/CommentaryStore.h"
#include "corpus/DictionaryStore.h"
#include "corpus/LibraryStore.h"
#include "corpus/ScriptureTypes.h"
#include "corpus/StrongsTypes.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace desk {

// The labels of research hits and the callouts their cite commands write into a note. The stores
// are optional (the desk may lack any of them) and are read only when a label or block is asked
// for, so a citation sees them as they are at that moment.
class ResearchCite {
public:
    corpus::Canon canon;
    const corpus::CommentaryStore* commentary = nullptr;
    const corpus::DictionaryStore* dictionary = nullptr;
    const corpus::LibraryStore* library = nullptr;

    // The book's name; "?" for a number outside the canon.
    QString bookName(std::int64_t book) const;
    // "John 3"
    QString chapterLabel(std::int64_t book, std::int64_t chapter) const;
    // "Romans 1:17"
    QString verseLabel(std::int64_t book, std::int64_t chapter, std::int64_t verse) const;
    // "Genesis (introduction)", "John 3 (overview)", "John 3:16–18" or "John 3:16".
    QString commentaryReference(const corpus::CommentaryHit& hit) const;
    // The source's display name; its id without a store or a source of that id.
    QString commentatorName(const QString& source) const;
    // "Matthew Henry on John 3:16"
    QString commentaryTitle(const corpus::CommentaryHit& hit) const;
    // The work's title; its id without a store or a work of that id.
    QString workTitle(const QString& work) const;
    // "Book II · Of Prayer", or the title alone without a book label.
    static QString librarySectionTitle(const corpus::LibrarySection& section);

    QString citeVerseBlock(const corpus::Verse& verse) const;
    // Quotes the full note when the store finds it, else the hit's excerpt.
    QString citeCommentaryBlock(const corpus::CommentaryHit& hit) const;
    // Quotes the full article when the store finds it, else the search snippet.
    QString citeDictionaryBlock(const corpus::DictionaryEntry& entry) const;
    static QString citeLexiconBlock(const corpus::StrongsEntry& entry);
    QString citeLibraryBlock(const corpus::LibrarySection& section) const;
};

}  // namespace desk
