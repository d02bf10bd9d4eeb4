/*
 * Builds the labels of research hits and the quoted blocks that citing them puts into a note.
 * Reference labels come from the canon, source and work names from the stores, and each cite
 * function passes a label and a body to a VaultKit block builder. For commentary and dictionary
 * hits the body starts as the text the hit carries and is replaced by the full entry if the store
 * returns one. The store pointers are not owned here, so the stores must outlive every call made
 * through them.
 */
#include "desk/ResearchCite.h"

#include "VaultKit/CitationInsertion.h"
#include "VaultKit/VerseInsertion.h"
#include "desk/Logging.h"
#include "desk/ResearchExcerpt.h"

#include <exception>

namespace desk {

QString ResearchCite::bookName(std::int64_t book) const { return canon.name(book); }

QString ResearchCite::chapterLabel(std::int64_t book, std::int64_t chapter) const {
    return canon.chapterLabel(book, chapter);
}

QString ResearchCite::verseLabel(std::int64_t book, std::int64_t chapter, std::int64_t verse) const {
    return chapterLabel(book, chapter) + QLatin1Char(':') + QString::number(verse);
}

QString ResearchCite::commentaryReference(const corpus::CommentaryHit& hit) const {
    // Chapter 0 marks a note on a whole book and verse 0 one on a whole chapter. The chapter is
    // tested first, since otherwise an introduction that also has verse 0 would be labelled as the
    // overview of chapter 0.
    if (hit.chapter == 0) return bookName(hit.book) + QStringLiteral(" (introduction)");
    const QString chapter = chapterLabel(hit.book, hit.chapter);
    if (hit.verseStart == 0) return chapter + QStringLiteral(" (overview)");
    QString label = chapter + QLatin1Char(':') + QString::number(hit.verseStart);
    // Only an end beyond the start makes a range: 16 and 18 give "16–18", while an end equal to
    // the start or below it leaves the single verse.
    if (hit.verseStart < hit.verseEnd) label += u'\u2013' + QString::number(hit.verseEnd);
    return label;
}

QString ResearchCite::commentatorName(const QString& source) const {
    if (commentary) {
        for (const corpus::CommentarySource& s : commentary->sources()) {
            if (s.id == source) return s.name;
        }
    }
    return source;
}

QString ResearchCite::commentaryTitle(const corpus::CommentaryHit& hit) const {
    return commentatorName(hit.source) + QStringLiteral(" on ") + commentaryReference(hit);
}

QString ResearchCite::workTitle(const QString& work) const {
    if (library) {
        for (const corpus::LibraryWork& w : library->works()) {
            if (w.id == work) return w.title;
        }
    }
    return work;
}

QString ResearchCite::librarySectionTitle(const corpus::LibrarySection& section) {
    // Without this an empty label would leave the title with a leading separator.
    if (section.bookLabel.isEmpty()) return section.title;
    return section.bookLabel + QStringLiteral(" · ") + section.title;
}

QString ResearchCite::citeVerseBlock(const corpus::Verse& verse) const {
    // One verse goes in as a list of one; the cast is explicit because braces reject an implicit
    // narrowing from 64 bits.
    return VaultKit::VerseInsertion::block(verseLabel(verse.book, verse.chapter, verse.verse),
                                           {{static_cast<int>(verse.verse), verse.text}}, true);
}

QString ResearchCite::citeCommentaryBlock(const corpus::CommentaryHit& hit) const {
    QString text = hit.excerpt;
    if (commentary) {
        // A failed lookup only costs the full text: the excerpt is still worth citing.
        try {
            // An entry that is not found keeps the excerpt as well, but without a warning in the
            // log.
            if (const auto entry = commentary->entry(hit.id)) text = entry->text;
        } catch (const std::exception& e) {
            qCWarning(deskLog) << "commentary entry not read, citing its excerpt:" << e.what();
        }
    }
    // The reduction folds line breaks into spaces, so a note of several paragraphs is quoted as
    // one line.
    return VaultKit::CitationInsertion::block(commentatorName(hit.source), commentaryReference(hit),
                                              ResearchExcerpt::plainExcerpt(text));
}

QString ResearchCite::citeDictionaryBlock(const corpus::DictionaryEntry& entry) const {
    QString body = entry.body;
    QString source = QStringLiteral("Dictionary");
    if (dictionary) {
        source = dictionary->sourceName(entry.source);
        try {
            if (const auto full = dictionary->entry(entry.slug, entry.source)) body = full->body;
        } catch (const std::exception& e) {
            qCWarning(deskLog) << "dictionary entry not read, citing its excerpt:" << e.what();
        }
    }
    return VaultKit::CitationInsertion::block(source, entry.headword, ResearchExcerpt::plainExcerpt(body));
}

QString ResearchCite::citeLexiconBlock(const corpus::StrongsEntry& entry) {
    // Id G26, lemma ἀγάπη and transliteration agapē give "Strong’s G26 ἀγάπη (agapē)". The source
    // line thus already identifies the entry, and no separate reference is passed.
    const QString source = QStringLiteral("Strong\u2019s ") + entry.id + QLatin1Char(' ') + entry.lemma +
                           QStringLiteral(" (") + entry.translit + QLatin1Char(')');
    return VaultKit::CitationInsertion::block(source, std::nullopt, entry.definition);
}

QString ResearchCite::citeLibraryBlock(const corpus::LibrarySection& section) const {
    // The section text is handed over as it stands, without the reduction to one line that
    // commentary and dictionary bodies get.
    return VaultKit::CitationInsertion::block(workTitle(section.work), librarySectionTitle(section),
                                              section.text);
}

}  // namespace desk
