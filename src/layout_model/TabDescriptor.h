#pragma once
#include "layout_model/TabKind.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QUuid>
#include <optional>

namespace layout_model {

// One tab of a pane. `id` is unique across the whole tree; `state` holds the per-tab settings its view
// writes through the desk controller.
struct TabDescriptor {
    QUuid id;
    TabKind kind = TabKind::scripture;
    QString resourceID;
    std::optional<QString> position;
    QMap<QString, QString> state;

    bool operator==(const TabDescriptor&) const = default;

    // A tab with a fresh id.
    static TabDescriptor make(TabKind kind, const QString& resourceID,
                              std::optional<QString> position = std::nullopt,
                              QMap<QString, QString> state = {});

    QJsonObject toJson() const;
    // Throws LayoutDecodingError.
    static TabDescriptor fromJson(const QJsonValue& value);
};

}  // namespace layout_model
