#pragma once
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace corpus {
class CommentaryStore;
struct CommentarySource;
}  // namespace corpus

namespace desk {

// What the commentary popover shows of one verse, apart from its widgets: each commentator's notes
// as a section, the peek and hub modes, which sections are visible, and its texts and width.
struct CommentaryPopoverState {
    struct Section {
        QString id;
        QString name;
        QString shortName;
        QString text;  // the commentator's notes on the verse, joined by a blank line
        bool operator==(const Section&) const = default;
    };
    struct Mode {
        enum class Kind { peek, hub };
        Kind kind = Kind::peek;
        QString preferred;  // peek only
        bool operator==(const Mode&) const = default;
        static Mode peek(QString preferred) { return {Kind::peek, std::move(preferred)}; }
        static Mode hub() { return {Kind::hub, {}}; }
    };

    // The commentator's notes covering the verse, or none when there are none (or the query fails).
    static std::optional<Section> section(const corpus::CommentarySource& source,
                                          const corpus::CommentaryStore& store, std::int64_t verseID);
    // The reader's pick when it is among them; else all in hub mode, the preferred (or the first)
    // in peek mode.
    static QList<Section> visibleSections(const QList<Section>& sections, const Mode& mode,
                                          const std::optional<QString>& selected);
    // 460 × the larger of the interface factor and bodySize ÷ 14.
    static int popoverWidth(double factor, double bodySize);
    static QString title(const Mode& mode, const QString& reference);
    static QString countLine(qsizetype sections, qsizetype sources);
    // The callout a section is cited with: its name, the reference and its text as plain text.
    static QString citeBlock(const Section& section, const QString& reference);
};

}  // namespace desk
