/*
 * Prepares what a commentary popover shows for a verse: the text of each source, the choice among
 * the sections, the width, the labels and the block to cite. `section` reads the store and yields
 * nothing for a source without text; the other functions work purely on their arguments.
 */
#include "desk/CommentaryPopoverState.h"

#include "VaultKit/CitationInsertion.h"
#include "corpus/CommentaryStore.h"
#include "desk/ResearchExcerpt.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <exception>

namespace desk {

std::optional<CommentaryPopoverState::Section> CommentaryPopoverState::section(
    const corpus::CommentarySource& source, const corpus::CommentaryStore& store, std::int64_t verseID) {
    QList<corpus::CommentaryEntry> entries;
    try {
        // A store that throws is treated like a source with no comment on the verse, so one
        // failing source does not stop the caller from going on to others.
        entries = store.entriesCovering(source.id, verseID);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    QStringList texts;
    for (const corpus::CommentaryEntry& e : entries) texts.append(e.text);
    const QString text = texts.join(QStringLiteral("\n\n"));
    if (text.isEmpty()) return std::nullopt;
    return Section{source.id, source.name, source.shortName, text};
}

// The first rule that fits wins: the selected section, even in hub mode; all sections in hub mode;
// the preferred one; then the first. A selected id that is not in the list falls through to the
// later rules.
QList<CommentaryPopoverState::Section> CommentaryPopoverState::visibleSections(
    const QList<Section>& sections, const Mode& mode, const std::optional<QString>& selected) {
    const Section* chosen = nullptr;
    if (selected)
        for (const Section& s : sections)
            if (s.id == *selected) chosen = &s;
    if (chosen) return {*chosen};
    if (mode.kind == Mode::Kind::hub) return sections;
    for (const Section& s : sections)
        if (s.id == mode.preferred) return {s};
    if (sections.isEmpty()) return {};
    return {sections.first()};
}

int CommentaryPopoverState::popoverWidth(double factor, double bodySize) {
    // The larger scale wins: factor 1 with body size 21 gives 460 × 1.5 = 690, while factor 1.2
    // with size 14 gives 552.
    return int(std::lround(460 * std::max(factor, bodySize / 14)));
}

QString CommentaryPopoverState::title(const Mode& mode, const QString& reference) {
    return (mode.kind == Mode::Kind::hub ? QStringLiteral("Commentaries \u2014 ")
                                         : QStringLiteral("Commentary \u2014 ")) +
           reference;
}

QString CommentaryPopoverState::countLine(qsizetype sections, qsizetype sources) {
    return QStringLiteral("%1 of %2 comment here").arg(sections).arg(sources);
}

QString CommentaryPopoverState::citeBlock(const Section& section, const QString& reference) {
    return VaultKit::CitationInsertion::block(section.name, reference,
                                              ResearchExcerpt::plainExcerpt(section.text));
}

}  // namespace desk
