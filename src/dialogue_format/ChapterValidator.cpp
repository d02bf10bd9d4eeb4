/*
 * Checks a Chapter against rules that its types cannot express, and turns a single finding into
 * text. validate collects everything in one Checker and does not stop at the first fault, so one
 * run gives the whole report. Findings come in the order of the checks: the chapter as a whole,
 * its blocks one after another, the verse maps, then the conversations. The chapter is not
 * changed, and faults in it are returned rather than thrown. A speaker missing from the list is
 * only a warning; the other findings are errors.
 */
#include "dialogue_format/Chapter.h"

#include <QSet>

namespace dialogue_format {

// An issue on verse 5 reads "[error v5] narr block requires text"; one without a verse reads
// "[error] no blocks".
QString ValidationIssue::description() const {
    QString s = QStringLiteral("[") +
                (severity == Severity::error ? QStringLiteral("error") : QStringLiteral("warning"));
    if (verse) s += QStringLiteral(" v") + QString::number(*verse);
    return s + QStringLiteral("] ") + message;
}

namespace {

// A value shown quoted in a message: between double quotes, with quotes and backslashes escaped
// and control characters spelled out, so that odd names stay legible in a report.
QString quoted(const QString& value) {
    QString out = QStringLiteral("\"");
    for (QChar c : value) {
        switch (c.unicode()) {
            case '"':
                out += QStringLiteral("\\\"");
                break;
            case '\'':
                out += QStringLiteral("\\'");
                break;
            case '\\':
                out += QStringLiteral("\\\\");
                break;
            case '\n':
                out += QStringLiteral("\\n");
                break;
            case '\r':
                out += QStringLiteral("\\r");
                break;
            case '\t':
                out += QStringLiteral("\\t");
                break;
            case 0:
                out += QStringLiteral("\\0");
                break;
            default:
                if (c.category() == QChar::Other_Control)
                    out += QStringLiteral("\\u{") + QString::number(c.unicode(), 16) + QLatin1Char('}');
                else
                    out += c;
        }
    }
    return out + QLatin1Char('"');
}

class Checker {
public:
    QList<ValidationIssue> issues;

    void error(std::optional<std::int64_t> verse, const QString& message) {
        issues.append({ValidationIssue::Severity::error, verse, message});
    }
    void warning(std::optional<std::int64_t> verse, const QString& message) {
        issues.append({ValidationIssue::Severity::warning, verse, message});
    }

    // The tests within a kind are independent, so one block can yield several issues. The switch
    // has no default, which lets compilers point out a kind that was added without rules.
    void kindChecks(const Block& b) {
        const std::int64_t v = b.v;
        switch (b.kind) {
            case BlockKind::narr:
                if (!b.text) error(v, QStringLiteral("narr block requires text"));
                if (b.lines || b.sp) error(v, QStringLiteral("narr block carries speech/poetry fields"));
                break;
            case BlockKind::attrib:
                if (!b.text) error(v, QStringLiteral("attrib block requires text"));
                if (!b.sp) error(v, QStringLiteral("attrib block requires sp"));
                break;
            case BlockKind::speech:
                if (!b.sp) error(v, QStringLiteral("speech block requires sp"));
                // Equal presence means both or neither, and both cases are wrong. An empty list of
                // lines counts as present here, unlike in the poetry case below.
                if (b.text.has_value() == b.lines.has_value())
                    error(v, QStringLiteral("speech block requires exactly one of text | lines"));
                break;
            case BlockKind::poetry:
                if (!b.lines || b.lines->isEmpty()) error(v, QStringLiteral("poetry block requires lines"));
                if (b.text) error(v, QStringLiteral("poetry block must not carry text"));
                break;
            case BlockKind::prose:
                if (!b.text) error(v, QStringLiteral("prose block requires text"));
                if (!b.unit) error(v, QStringLiteral("prose block requires unit"));
                // The prefix is compared only when there is a text, since a missing one has
                // already been reported. Case counts: "and" is not a prefix of "And he said".
                if (b.conn && b.text && !b.text->startsWith(*b.conn))
                    error(v, QStringLiteral("conn ") + quoted(*b.conn) +
                                 QStringLiteral(" is not a prefix of the verse text"));
                break;
            case BlockKind::list: {
                if (!b.text) error(v, QStringLiteral("list block requires text"));
                // A missing text is searched as an empty one, so each non-empty em phrase is
                // reported in addition to the missing text.
                const QString text = b.text.value_or(QString());
                for (const QString& phrase : b.em.value_or(QStringList()))
                    if (!text.contains(phrase))
                        error(v, QStringLiteral("em phrase ") + quoted(phrase) +
                                     QStringLiteral(" not found in text"));
                break;
            }
        }
    }
};

}  // namespace

QList<ValidationIssue> Chapter::validate() const {
    Checker check;
    if (schemaVersion != 1)
        check.error(std::nullopt,
                    QStringLiteral("unsupported schemaVersion ") + QString::number(schemaVersion));
    if (blocks.isEmpty()) check.error(std::nullopt, QStringLiteral("no blocks"));

    // The names are gathered before the loops so that each reference below costs one hash lookup.
    // Repeated names collapse into one entry.
    QSet<QString> speakerNames, profileKeys, conversationLetters;
    for (const Speaker& s : speakers) speakerNames.insert(s.name);
    for (const Profile& p : profiles) profileKeys.insert(p.key);
    for (const Conversation& c : conversations) conversationLetters.insert(c.letter);

    for (const Block& b : blocks) {
        check.kindChecks(b);
        // The indent is checked for whatever kind carries lines, so a narr block with a line
        // indented by 4 gets two errors.
        if (b.lines) {
            for (const PoeticLine& line : *b.lines)
                if (line.indent < 0 || line.indent > 3)
                    check.error(b.v, QStringLiteral("line indent ") + QString::number(line.indent) +
                                         QStringLiteral(" out of range 0...3"));
        }
        // With no speakers listed there is nothing to check names against.
        if (b.sp && !speakers.isEmpty() && !speakerNames.contains(*b.sp))
            check.warning(
                b.v, QStringLiteral("speaker ") + quoted(*b.sp) + QStringLiteral(" not in speakers list"));
    }

    // The verse dictionaries are ordered maps: their members come out in ascending verse order.
    for (auto it = verseProfiles.cbegin(); it != verseProfiles.cend(); ++it)
        for (const QString& key : it.value())
            if (!profileKeys.contains(key))
                check.error(it.key(),
                            QStringLiteral("verseProfiles references unknown profile key ") + quoted(key));
    // An empty list is no excuse here, as it is for speakers: without conversations, each entry of
    // convOf is an error.
    for (auto it = convOf.cbegin(); it != convOf.cend(); ++it)
        if (!conversationLetters.contains(it.value()))
            check.error(it.key(),
                        QStringLiteral("convOf references unknown conversation ") + quoted(it.value()));
    // Scene indexes count from zero: with two scenes, 0 and 1 are valid and 2 is not. When no
    // scenes are listed, the indexes are not checked.
    if (!scenes.isEmpty()) {
        for (auto it = sceneOf.cbegin(); it != sceneOf.cend(); ++it)
            if (it.value() < 0 || it.value() >= scenes.size())
                check.error(it.key(), QStringLiteral("sceneOf index ") + QString::number(it.value()) +
                                          QStringLiteral(" out of range for ") +
                                          QString::number(scenes.size()) + QStringLiteral(" scenes"));
    }
    // A conversation of a single verse, such as 5 to 5, is valid; 7 to 3 is not. The issue carries
    // no verse and names the conversation by its letter instead.
    for (const Conversation& c : conversations)
        if (c.lastVerse < c.firstVerse)
            check.error(std::nullopt, QStringLiteral("conversation ") + c.letter +
                                          QStringLiteral(" has inverted verse range"));
    return check.issues;
}

}  // namespace dialogue_format
