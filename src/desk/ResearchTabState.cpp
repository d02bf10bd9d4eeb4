/*
 * Converts a research tab's question and scope between typed fields and the tab's string map;
 * encode() decodes the old map first, so that changed fields can be told from unchanged ones.
 */
#include "desk/ResearchTabState.h"

#include "desk/TabStateEdit.h"

namespace desk {

ResearchTabState ResearchTabState::decode(const QMap<QString, QString>& state) {
    ResearchTabState out;
    // Looking the key up, instead of taking value(), keeps an empty stored question apart from a
    // missing one.
    if (const auto query = state.constFind(QString::fromLatin1(queryKey)); query != state.cend())
        out.query = *query;
    out.scope = researchScopeFromRaw(state.value(QString::fromLatin1(scopeKey)));
    return out;
}

QMap<QString, QString> ResearchTabState::encode(QMap<QString, QString> over) const {
    const ResearchTabState stored = decode(over);
    TabStateEdit::put(over, QString::fromLatin1(queryKey), query, stored.query, query.value_or(QString()));
    TabStateEdit::put(over, QString::fromLatin1(scopeKey), scope, stored.scope,
                      scope ? rawValue(*scope) : QString());
    return over;
}

}  // namespace desk
