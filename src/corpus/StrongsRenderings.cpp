/*
 * Answers two questions with SQL over the store's connection. Word forms become one FTS5 MATCH
 * expression, and each matching entry's share is then counted here from its kjv text. Groups of
 * entry ids become one INTERSECT query over the occurrence index. Input that leaves nothing to
 * look for returns an empty list before any SQL runs.
 */
#include "corpus/StrongsRenderings.h"

#include "corpus/ResearchQuery.h"
#include "corpus/StrongsStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace corpus::StrongsRenderings {

QList<Rendering> entriesRenderedBy(const StrongsStore& store, const QStringList& forms) {
    QStringList terms;
    for (const QString& form : forms) {
        if (form.isEmpty() || form.contains(QChar(0))) continue;
        // Quoted, with inner quotes doubled, the form is a literal FTS5 string, so OR or a colon
        // inside it is not read as query syntax. The star of a prefix search has to stand outside
        // the quotes.
        const QString quoted = '"' + QString(form).replace('"', "\"\"") + '"';
        terms.append(ResearchQuery::term(form).endsWith('*') ? quoted + '*' : quoted);
    }
    if (terms.isEmpty()) return {};
    // Repeats the rule of the MATCH terms for single words, because the query tells only that a
    // row matched, not which of its words did. The two must change together.
    const auto isAForm = [&](QStringView word) {
        return std::any_of(forms.cbegin(), forms.cend(), [&](const QString& form) {
            return word == form || (ResearchQuery::term(form).endsWith('*') && word.startsWith(form));
        });
    };
    return store.db()->query<Rendering>(
        "SELECT id, kjv FROM entries_fts WHERE entries_fts MATCH ?",
        {"kjv : (" + terms.join(QStringLiteral(" OR ")) + ")"}, [&](const SQLiteDB::Statement& s) {
            // The column holds each rendering word repeated as often as it weighs.
            const QString words = s.text(1);
            // With the words "love love charity" and the form "love", rendered is 2 and all is 3,
            // a share of about 0.67.
            qsizetype all = 0, rendered = 0;
            for (const QStringView word : QStringView(words).split(u' ', Qt::SkipEmptyParts)) {
                ++all;
                rendered += isAForm(word) ? 1 : 0;
            }
            return Rendering{s.text(0), all > 0 ? double(rendered) / double(all) : 0.0};
        });
}

QList<std::int64_t> versesHoldingAll(const StrongsStore& store, const QList<QStringList>& groups,
                                     std::int64_t limit) {
    if (groups.isEmpty() || limit < 1) return {};
    // One statement text per number of groups: each group's entries are bound as one JSON array.
    QStringList parts;
    QList<SQLParam> params;
    for (const QStringList& group : groups) {
        // A verse must hold an entry of every group, so one empty group rules out all verses.
        if (group.isEmpty()) return {};
        QJsonArray ids;
        for (const QString& id : group) ids.append(id.toUpper());
        parts.append(QStringLiteral(
            "SELECT verse_id FROM occurrences WHERE strongs IN (SELECT value FROM json_each(?))"));
        params.append(QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact)));
    }
    // Bound last, because the placeholder of LIMIT follows those of the groups.
    params.append(limit);
    return store.db()->query<std::int64_t>(
        parts.join(QStringLiteral("\nINTERSECT\n")) + "\nORDER BY 1 LIMIT ?", params,
        [](const SQLiteDB::Statement& s) { return s.int64(0); });
}

}  // namespace corpus::StrongsRenderings
