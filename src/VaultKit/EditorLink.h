#pragma once
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace VaultKit {

// What a clickable link in the note editor points at: a verse, or a wikilink target that is not a
// scripture reference. The highlighter writes it as a URL into the text; a click reads it back.
struct EditorLink {
    enum class Kind { verse, wiki };

    Kind kind = Kind::verse;
    std::int64_t id = 0;  // verse identifier, for Kind::verse
    QString target;       // wikilink target, for Kind::wiki
    bool operator==(const EditorLink&) const = default;

    static EditorLink verse(std::int64_t id) { return {Kind::verse, id, {}}; }
    static EditorLink wiki(QString target) { return {Kind::wiki, 0, std::move(target)}; }

    static constexpr QStringView scheme = u"velmaran";

    // "velmaran://verse/43003016"
    static QString verseURL(std::int64_t id);
    // "velmaran://wiki?t=" and the percent-encoded target.
    static QString wikiURL(const QString& target);
    // The link a URL of either form names; none for any other URL, a verse that is not a whole
    // number or overflows, and a wiki URL without a "t" value.
    static std::optional<EditorLink> fromURL(QStringView url);

    QString url() const { return kind == Kind::verse ? verseURL(id) : wikiURL(target); }
};

}  // namespace VaultKit
