#pragma once
#include "layout_model/TabDescriptor.h"

#include <QMap>
#include <QString>
#include <optional>

namespace desk {

// What a topics tab keeps in its descriptor: the topic it showed last ("topic": a row chosen, a
// topic opened into it), so that a view made again for the tab (the reader went to another tab and
// back) shows it. The tab's position is the topic another view opened into the tab; opening one
// drops the kept topic.
struct TopicsTabState {
    static constexpr const char* topicKey = "topic";

    std::optional<QString> topic;

    bool operator==(const TopicsTabState&) const = default;

    static TopicsTabState decode(const QMap<QString, QString>& state);
    // The fields written over a stored state: only those that differ from what it decodes to.
    QMap<QString, QString> encode(QMap<QString, QString> over = {}) const;

    // The topic a view made for the tab shows: the one kept, else the position; none for neither.
    static std::optional<QString> shownTopic(const layout_model::TabDescriptor& tab);
};

}  // namespace desk
