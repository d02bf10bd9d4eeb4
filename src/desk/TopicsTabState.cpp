/*
 * Converts a topics tab's kept topic between its typed value and the stored string map, and picks
 * the topic a new view starts with.
 */
#include "desk/TopicsTabState.h"

#include "desk/TabStateEdit.h"

namespace desk {

TopicsTabState TopicsTabState::decode(const QMap<QString, QString>& state) {
    const QString topic = state.value(QString::fromLatin1(topicKey));
    if (topic.isEmpty()) return {};
    return {topic};
}

QMap<QString, QString> TopicsTabState::encode(QMap<QString, QString> over) const {
    const TopicsTabState stored = decode(over);
    // Clearing the topic writes an empty text instead of removing the key; decode reads that back
    // as no topic.
    TabStateEdit::put(over, QString::fromLatin1(topicKey), topic, stored.topic, topic.value_or(QString()));
    return over;
}

std::optional<QString> TopicsTabState::shownTopic(const layout_model::TabDescriptor& tab) {
    // The kept topic wins over the position, so a row chosen after the tab was opened is what
    // reappears.
    if (std::optional<QString> kept = decode(tab.state).topic) return kept;
    if (tab.position && !tab.position->isEmpty()) return tab.position;
    return std::nullopt;
}

}  // namespace desk
