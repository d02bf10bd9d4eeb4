// The research probe: one question through the research search, a line per result section.
#include "VaultKit/CitationInsertion.h"
#include "corpus/CommentaryStore.h"
#include "desk/LayoutController.h"
#include "desk/ResearchCite.h"
#include "desk/ResearchExcerpt.h"
#include "desk/StoreRegistry.h"
#include "semantic/SemanticSearch.h"
#include "tools/probes/ProbeText.h"
#include "tools/probes/ResearchProbe.h"

#include <QElapsedTimer>
#include <algorithm>
#include <exception>

namespace desk {
namespace {

// The first three labels joined with " | "; empty for an empty list.
template <typename T, typename Label>
QString sample(const QList<T>& items, Label label) {
    QStringList labels;
    // Callers print the full count beside this sample, so 12 items show as "12" with three labels.
    for (qsizetype i = 0; i < std::min<qsizetype>(3, items.size()); ++i) labels.append(label(items.at(i)));
    return labels.join(QStringLiteral(" | "));
}

QString semanticName(ResearchResults::Semantic semantic) {
    switch (semantic) {
        case ResearchResults::Semantic::absent:
            return QStringLiteral("absent");
        case ResearchResults::Semantic::loading:
            return QStringLiteral("loading");
        case ResearchResults::Semantic::on:
            return QStringLiteral("on");
    }
    // Reached only by a value outside the enumerators; it reads as no semantic search.
    return QStringLiteral("absent");
}

}  // namespace

QString ResearchProbe::quoted(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
            case u'"':
                out += QStringLiteral("\\\"");
                break;
            case u'\\':
                out += QStringLiteral("\\\\");
                break;
            case u'\n':
                out += QStringLiteral("\\n");
                break;
            case u'\r':
                out += QStringLiteral("\\r");
                break;
            case u'\t':
                out += QStringLiteral("\\t");
                break;
            case u'\0':
                out += QStringLiteral("\\0");
                break;
            default:
                if (c.category() == QChar::Other_Control)
                    out += QStringLiteral("\\u{%1}").arg(c.unicode(), 0, 16);
                else
                    out += c;
        }
    }
    return out + u'"';
}

void ResearchProbe::runResearchProbe() {
    const auto query = researchProbeArgument(env_.arguments);
    if (!query || !controller_) return;
    // Waiting needs both the flag and a pending index. Without the flag the report is written at
    // once, and its "indexed" and "semantic" fields show what the search had to work with.
    if (!hasFlag(env_.arguments, QStringLiteral("-researchProbeWaitIndex")) ||
        !indexesPending(controller_->stores().commentary(), controller_->stores().semantic())) {
        writeResearchReport(*query);
        return;
    }
    waitForIndexes(*query);
}

// A null store counts as nothing to wait for. A semantic search that has failed is not pending
// either, since otherwise a failure would hold the run until the deadline.
bool ResearchProbe::indexesPending(const corpus::CommentaryStore* commentary,
                                   const semantic::SemanticSearch* semantic) {
    if (commentary && !commentary->hasFullTextIndex()) return true;
    return semantic && !semantic->isReady() && !semantic->failureMessage();
}

void ResearchProbe::waitForIndexes(const QString& query) {
    // The deadline is fixed once as a point in time and handed unchanged from poll to poll, so
    // slow rounds do not stretch the wait.
    pollIndexes(query, env_.now().addSecs(indexWaitSeconds));
}

// Each round asks the controller for its stores again and ends in one of two ways: another poll is
// queued, or the report is written. Reaching the deadline also writes the report, with whatever is
// ready by then. At one poll per 1000 ms, 180 s allows about 180 rounds.
void ResearchProbe::pollIndexes(const QString& query, QDateTime deadline) {
    if (!controller_) return;
    const StoreRegistry& stores = controller_->stores();
    if (indexesPending(stores.commentary(), stores.semantic()) && env_.now() < deadline) {
        // Queuing the next check returns to the event loop, so the main thread is not blocked
        // between polls and the call stack does not grow.
        env_.after(pollMs, this, [this, query, deadline] { pollIndexes(query, deadline); });
        return;
    }
    // Only a failure that happened while we waited gets here: one known at the start writes at once.
    if (const semantic::SemanticSearch* semantic = stores.semantic()) {
        if (const auto failure = semantic->failureMessage())
            log(QStringLiteral("semantic failed: ") + *failure);
    }
    writeResearchReport(query);
}

void ResearchProbe::writeResearchReport(const QString& query) {
    QElapsedTimer timer;
    timer.start();
    const ResearchResults results = research(query);
    // Read before any formatting, so the figure covers the search alone. It is in whole
    // milliseconds, and a faster search shows 0.
    const qint64 ms = timer.elapsed();
    // Lines reach standard output while the report is being built; the optional file gets the same
    // lines afterwards, joined without a final newline.
    const QStringList lines = researchReport(
        query, results, ms, hasFlag(env_.arguments, QStringLiteral("-citeProbe")), env_.standardOutput);
    if (const auto out = probeOutArgument(env_.arguments)) writeReport(lines.join(u'\n'), *out);
    // Must come last: the report file has to be written before the process is told to end.
    env_.exit(0);
}

QStringList ResearchProbe::researchReport(const QString& query, const ResearchResults& results, qint64 ms,
                                          bool citeProbe,
                                          const std::function<void(const QString&)>& emitLine) const {
    QStringList lines;
    // Each line goes through here, which keeps the returned list and the emitted output identical.
    // An empty callback is allowed and leaves just the list.
    const auto emitted = [&](const QString& line) {
        lines.append(line);
        if (emitLine) emitLine(line);
    };
    const auto count = [](qsizetype n) { return QString::number(n); };
    const auto verseLabel = [this](const corpus::Verse& v) {
        return bookName(v.book) + u' ' + QString::number(v.chapter) + u':' + QString::number(v.verse);
    };

    emitted(QStringLiteral("PROBE ") + quoted(query) + QStringLiteral(" in ") + QString::number(ms) +
            QStringLiteral(" ms"));
    // The number is the full count of verses, while the sample after it stops at three. The fixed
    // sections print their line even at zero, so a script finds them in the same order on each
    // run.
    emitted(QStringLiteral("  scripture   ") + count(results.verses.size()) + QStringLiteral("  semantic=") +
            semanticName(results.semantic) + QStringLiteral("  ") + sample(results.verses, verseLabel));
    // One line per thread, so this part has no line at all when there are no threads.
    for (const ThreadVerses& thread : results.threads)
        emitted(QStringLiteral("  thread      ") + count(thread.verses.size()) + QStringLiteral("  via ") +
                thread.topic.name + QStringLiteral(": ") + sample(thread.verses, verseLabel));
    emitted(QStringLiteral("  commentary  ") + count(results.commentary.size()) +
            QStringLiteral("  indexed=") +
            (results.commentaryIndexed ? QStringLiteral("true") : QStringLiteral("false")) +
            QStringLiteral("  ") + sample(results.commentary, [this](const corpus::CommentaryHit& hit) {
                return hit.source + u' ' + bookName(hit.book) + u' ' + QString::number(hit.chapter) + u':' +
                       QString::number(hit.verseStart);
            }));
    emitted(QStringLiteral("  dictionary  ") + count(results.dictionary.size()) + QStringLiteral("  ") +
            sample(results.dictionary,
                   [](const corpus::DictionaryEntry& e) { return e.source + u':' + e.headword; }));
    emitted(QStringLiteral("  lexicon     ") + count(results.lexicon.size()) + QStringLiteral("  ") +
            sample(results.lexicon, [](const corpus::StrongsEntry& e) { return e.id + u' ' + e.translit; }));
    emitted(QStringLiteral("  people      ") + count(results.people.size()) + QStringLiteral("  ") +
            sample(results.people, [](const corpus::Person& p) { return p.name; }));
    emitted(QStringLiteral("  places      ") + count(results.places.size()) + QStringLiteral("  ") +
            sample(results.places, [](const corpus::Place& p) { return p.name; }));
    emitted(QStringLiteral("  topics      ") + count(results.topics.size()) + QStringLiteral("  ") +
            sample(results.topics, [](const corpus::TopicSummary& t) { return t.name; }));
    emitted(QStringLiteral("  library     ") + count(results.library.size()) + QStringLiteral("  ") +
            sample(results.library, [](const corpus::LibrarySection& s) {
                return s.work + QStringLiteral(" §") + QString::number(s.ord);
            }));
    emitted(QStringLiteral("  notes       ") + count(results.notes.size()));

    // The empty check guards first(), which needs at least one element.
    if (citeProbe && !results.commentary.isEmpty()) {
        const corpus::CommentaryHit& hit = results.commentary.first();
        const corpus::CommentaryStore* store = controller_ ? controller_->stores().commentary() : nullptr;
        // The excerpt is the starting value and stays in place when there is no store, when the id
        // has no entry, or when reading it throws a standard exception.
        QString quote = hit.excerpt;
        if (store) {
            try {
                if (const auto entry = store->entry(hit.id)) quote = entry->text;
            } catch (const std::exception&) {
                // The excerpt stands in for a note that cannot be read.
            }
        }
        // A chapter below 1 is raised to 1, while the verse is printed as it stands: chapter 0,
        // verse 0 ends in "1:0". Without a controller the book name is "?", giving "? 1:0".
        const QString reference =
            (controller_
                 ? controller_->navigator().chapterLabel(hit.book, std::max<std::int64_t>(hit.chapter, 1))
                 : bookName(hit.book) + u' ' + QString::number(std::max<std::int64_t>(hit.chapter, 1))) +
            u':' + QString::number(hit.verseStart);
        const QString block = VaultKit::CitationInsertion::block(commentatorName(hit.source), reference,
                                                                 ResearchExcerpt::plainExcerpt(quote));
        // The count covers the whole block in grapheme characters, including blank lines and text
        // that the preview below leaves out.
        emitted(QStringLiteral("CITE BLOCK (") + QString::number(ProbeText::characterCount(block)) +
                QStringLiteral(" chars):"));
        const QStringList blockLines = block.split(u'\n', Qt::SkipEmptyParts);
        // Blank lines were dropped by the split, so they do not use up the four lines shown. Each
        // line is cut to 110 characters, not counting the two-space indent.
        for (qsizetype i = 0; i < std::min<qsizetype>(citeLinesShown, blockLines.size()); ++i)
            emitted(QStringLiteral("  ") + ProbeText::firstCharacters(blockLines.at(i), citeLineWidth));
    }
    return lines;
}

}  // namespace desk
