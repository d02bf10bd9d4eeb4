/*
 * Works out what a side-by-side comparison of commentators on one verse shows, and how it is
 * stepped, searched and exported. comparedVerse settles the verse, comparedSourceIDs the
 * commentators, and columns loads their notes, from which columnText, cleanedText and
 * comparisonMarkdown build text. Nothing is kept between calls, so a new verse or selection means
 * calling these again. Failed lookups of notes or verses are caught here and read as no notes or
 * no such verse.
 */
#include "desk/CompareCommentaryState.h"

#include "corpus/Canon.h"
#include "corpus/KJVStore.h"
#include "corpus/ResearchQuery.h"
#include "corpus/StrictInteger.h"
#include "corpus/VerseID.h"
#include "desk/CommentaryTabState.h"
#include "desk/LayoutController.h"
#include "desk/ResearchExcerpt.h"
#include "platform/Settings.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace desk::CompareCommentaryState {

using corpus::VerseID::book;
using corpus::VerseID::chapter;
using corpus::VerseID::verse;

namespace {

QStringList splitIDs(const QString& text) { return text.split(u',', Qt::SkipEmptyParts); }

bool exists(const corpus::KJVStore& kjv, std::int64_t id) {
    try {
        return !kjv.versesByID({id}).isEmpty();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::optional<std::int64_t> readableVerse(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    const auto value = corpus::StrictInteger::parse(*text);
    if (!value) return std::nullopt;
    // Stepping builds identifiers of the neighbouring chapters; one from a damaged desk file that
    // would overflow there is no verse at all.
    if (!corpus::VerseID::checkedMake(book(*value), chapter(*value) + 1, 999) ||
        !corpus::VerseID::checkedMake(book(*value), chapter(*value) - 1, -999))
        return std::nullopt;
    return value;
}

std::int64_t comparedVerse(const layout_model::TabDescriptor& tab, std::int64_t readerBook,
                           std::int64_t readerChapter) {
    // The verse stored for the comparison wins, then the tab's position, then verse 1 of the
    // reader's chapter. An unreadable value passes on to the next, and 1'001'001 remains if even
    // the reader's numbers do not fit.
    if (const auto v = readableVerse(CommentaryTabState::decode(tab.state).compareVerse)) return *v;
    if (const auto v = readableVerse(tab.position)) return *v;
    return corpus::VerseID::checkedMake(readerBook, readerChapter, 1).value_or(1'001'001);
}

QString referenceLabel(const corpus::Canon& canon, std::int64_t id) {
    return canon.chapterLabel(book(id), std::max<std::int64_t>(1, chapter(id))) + u':' +
           QString::number(std::max<std::int64_t>(1, verse(id)));
}

QList<corpus::CommentaryEntry> entriesForSource(const corpus::CommentaryStore& store, const QString& sourceID,
                                                std::int64_t verseID) {
    QList<corpus::CommentaryEntry> entries;
    try {
        entries = store.entriesCovering(sourceID, verseID);
    } catch (const std::exception&) {
        return {};
    }
    // With overviews removed, a commentator with nothing else on the verse counts as having no
    // note, which also leaves it out of the available list in comparedSourceIDs.
    entries.removeIf([](const corpus::CommentaryEntry& e) { return e.isOverview(); });
    return entries;
}

QStringList comparedSourceIDs(const layout_model::TabDescriptor& tab, const corpus::CommentaryStore& store,
                              const platform::Settings& settings, std::int64_t verseID) {
    const QString listed = CommentaryTabState::decode(tab.state).compareSources;
    QStringList ids;
    // A list stored with the tab is final: it is put in store order, ids the store lacks are
    // dropped, and neither notes on the verse nor the limit of four is considered. The result is
    // empty if no id is known.
    if (!listed.isEmpty()) {
        const QStringList pieces = splitIDs(listed);
        for (const corpus::CommentarySource& s : store.sources())
            if (pieces.contains(s.id)) ids.append(s.id);
        return ids;
    }
    QStringList available;
    for (const corpus::CommentarySource& s : store.sources())
        if (!entriesForSource(store, s.id, verseID).isEmpty()) available.append(s.id);
    if (settings.contains(compareSourcesSetting)) {
        const QStringList chosen = splitIDs(settings.stringValue(compareSourcesSetting));
        QStringList kept;
        for (const QString& id : available)
            if (chosen.contains(id)) kept.append(id);
        // The setting applies only if at least two of its commentators have notes here. With "a,b"
        // chosen and notes from a, c and d, just a is kept, so the default a, c, d is used.
        if (kept.size() >= 2) return kept;
    }
    if (available.isEmpty())
        for (const corpus::CommentarySource& s : store.sources()) available.append(s.id);
    return available.mid(0, 4);
}

QList<Column> columns(const corpus::CommentaryStore& store, const QStringList& ids, std::int64_t verseID) {
    QList<Column> out;
    for (const QString& id : ids)
        for (const corpus::CommentarySource& s : store.sources())
            if (s.id == id) {
                out.append({s, entriesForSource(store, id, verseID)});
                break;
            }
    return out;
}

QString columnText(const Column& column) {
    QStringList texts;
    for (const corpus::CommentaryEntry& e : column.entries) texts.append(e.text);
    return texts.join(QStringLiteral("\n\n"));
}

QString cleanedText(const Column& column) { return CommentaryTabState::cleanNoteText(columnText(column)); }

std::optional<QString> verseRangeLabel(const Column& column) {
    if (column.entries.isEmpty()) return std::nullopt;
    const corpus::CommentaryEntry& first = column.entries.first();
    // Only the first note is described, and one on a single verse gets no label: 3 to 5 gives
    // "verses 3–5", 3 to 3 gives none.
    if (first.verseStart >= first.verseEnd) return std::nullopt;
    return QStringLiteral("verses %1\u2013%2").arg(first.verseStart).arg(first.verseEnd);
}

ColumnFit columnFit(int areaWidth, qsizetype count, double factor) {
    // For example, 788 wide at factor 1.0 leaves 760, which holds 3 columns of 240; of 4 columns,
    // 3 are shown at 253 each. A width of 128 leaves 100 and still shows one column, below the
    // minimum.
    const int available = std::max(1, areaWidth - 28);
    const int narrowest = int(std::lround(minimumColumnWidth * factor));
    const qsizetype fit = std::max<qsizetype>(1, available / std::max(1, narrowest));
    const qsizetype shown = std::min(count, fit);
    // With no columns shown is 0, so the divisor is raised to 1 to avoid dividing by zero.
    return {shown, available / int(std::max<qsizetype>(shown, 1))};
}

std::optional<std::int64_t> steppedVerse(std::int64_t id, int delta, const corpus::KJVStore& kjv) {
    const std::int64_t b = book(id), c = chapter(id), v = verse(id);
    const auto make = [](std::int64_t bb, std::int64_t cc, std::int64_t vv) {
        return corpus::VerseID::checkedMake(bb, cc, vv);
    };
    // Only the sign of delta matters, and 0 steps forward.
    if (delta < 0) {
        if (v > 1) return id - 1;
        if (c <= 1) return std::nullopt;
        // Counts down until a verse exists, which makes it the last of the previous chapter: from
        // chapter 2 verse 1, if chapter 1 has 31 verses, 176 to 32 fail and 31 is returned. If
        // none is found, the verse itself comes back rather than none.
        for (std::int64_t n = 176; n >= 1; --n)
            if (const auto candidate = make(b, c - 1, n); candidate && exists(kjv, *candidate))
                return candidate;
        return id;
    }
    // If the next verse does not exist, verse 1 of the next chapter is tried; at the book's end
    // neither does and the result is none.
    if (const auto next = make(b, c, v + 1); next && exists(kjv, *next)) return next;
    if (const auto first = make(b, c + 1, 1); first && exists(kjv, *first)) return first;
    return std::nullopt;
}

std::optional<QStringList> toggledSources(const QStringList& compared, const QString& id,
                                          const corpus::CommentaryStore& store) {
    QStringList wanted = compared;
    if (wanted.contains(id))
        wanted.removeAll(id);
    else
        wanted.append(id);
    // Rebuilding from the store's list restores its order: adding a to c gives a, c if the store
    // lists a first.
    QStringList ordered;
    for (const corpus::CommentarySource& s : store.sources())
        if (wanted.contains(s.id)) ordered.append(s.id);
    if (ordered.isEmpty()) return std::nullopt;
    return ordered;
}

// --- Find ---

QStringList findTerms(const QString& find) {
    QStringList terms;
    for (const QString& word : corpus::ResearchQuery::keywords(find)) {
        terms.append(word);
        terms.append(corpus::ResearchQuery::variants(word));
    }
    return terms;
}

int matchCount(const QString& cleaned, const QStringList& terms) {
    if (terms.isEmpty()) return 0;
    const QString lower = cleaned.toLower();
    int count = 0;
    qsizetype i = 0;
    const qsizetype n = lower.size();
    // Words are runs of letters and numbers of any script; a surrogate pair is one character.
    const auto isWordAt = [&](qsizetype at, qsizetype& width) {
        char32_t c = lower.at(at).unicode();
        width = 1;
        if (QChar::isHighSurrogate(c) && at + 1 < n && lower.at(at + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(lower.at(at), lower.at(at + 1));
            width = 2;
        }
        return QChar::isLetterOrNumber(c);
    };
    while (i < n) {
        qsizetype width = 1;
        if (!isWordAt(i, width)) {
            i += width;
            continue;
        }
        const qsizetype start = i;
        while (i < n && isWordAt(i, width)) i += width;
        const QStringView word = QStringView(lower).mid(start, i - start);
        // A term matches at the start of a word, so "grace" finds "graceful" but not "disgrace".
        // The text was lowercased but the terms are not, so they must arrive in lower case.
        // Stopping at the first hit counts a word once even if several terms fit.
        for (const QString& term : terms)
            if (word.startsWith(term)) {
                ++count;
                break;
            }
    }
    return count;
}

QList<VaultKit::InlineRun> highlightMatches(const QList<VaultKit::InlineRun>& runs,
                                            const QStringList& terms) {
    if (terms.isEmpty()) return runs;
    const QString plain = VaultKit::InlineMarkdown::plainText(runs);
    // Ranges are positions in the joined plain text, so offset maps them back to each run. The
    // index r only moves forward, which needs the ranges in ascending order.
    const QList<TextRange> ranges = ResearchExcerpt::emphasised(plain, terms);
    if (ranges.isEmpty()) return runs;
    QList<VaultKit::InlineRun> out;
    qsizetype offset = 0;  // of the current run in the plain text
    qsizetype r = 0;
    for (const VaultKit::InlineRun& run : runs) {
        const qsizetype end = offset + run.text.size();
        qsizetype at = offset;
        // Each pass cuts one piece off the run. "In the beginning" with a match at 7, length 9,
        // becomes "In the " and "beginning". A match reaching past the run is cut at its end and
        // goes on in the next, since r advances only once the whole range is passed.
        while (at < end) {
            while (r < ranges.size() && ranges.at(r).start + ranges.at(r).length <= at) ++r;
            VaultKit::InlineRun piece = run;
            if (r < ranges.size() && ranges.at(r).start <= at) {
                const qsizetype stop = std::min(end, ranges.at(r).start + ranges.at(r).length);
                piece.text = run.text.mid(at - offset, stop - at);
                // Strong emphasis replaces the run's other inline styling over the word.
                piece.intents = VaultKit::InlineRun::strong;
                at = stop;
            } else {
                const qsizetype stop = r < ranges.size() ? std::min(end, ranges.at(r).start) : end;
                piece.text = run.text.mid(at - offset, stop - at);
                at = stop;
            }
            out.append(piece);
        }
        offset = end;
    }
    return out;
}

QString matchLabel(int count) {
    return count == 1 ? QStringLiteral("1 match") : QStringLiteral("%1 matches").arg(count);
}

// --- Export ---

QString comparisonMarkdown(const QString& label, const std::optional<QString>& verseText,
                           const QList<Column>& columns) {
    QString md = QStringLiteral("# ") + label + QStringLiteral(", compared\n\n");
    if (verseText) md += QStringLiteral("> ") + *verseText + QStringLiteral("\n\n");
    for (const Column& column : columns) {
        md += QStringLiteral("## ") + column.source.name + QStringLiteral("\n\n");
        // A commentator without a note keeps its heading, so the export still shows who was
        // compared.
        md += column.entries.isEmpty() ? QStringLiteral("_No note on this verse._\n\n")
                                       : cleanedText(column) + QStringLiteral("\n\n");
    }
    return md;
}

QString proposedFileName(const QString& label) {
    // A colon is not allowed in Windows file names: "John 3:16" gives "Compare John 3.16.pdf".
    return QStringLiteral("Compare ") + QString(label).replace(u':', u'.') + QStringLiteral(".pdf");
}

}  // namespace desk::CompareCommentaryState
