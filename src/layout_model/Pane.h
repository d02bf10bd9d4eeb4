#pragma once
#include "layout_model/TabDescriptor.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <optional>

namespace layout_model {

// A leaf of the layout tree: an ordered row of tabs of which one is shown.
//
// The constructor clamps `activeTab` into the row; a pane read from disk keeps the index it was stored
// with, however wrong, so the shown tab must always be read through activeTabDescriptor().
struct Pane {
    QUuid id;
    QList<TabDescriptor> tabs;
    std::int64_t activeTab = 0;
    std::optional<QString> linkSet;

    Pane() = default;
    Pane(QUuid id, QList<TabDescriptor> tabs, std::int64_t activeTab = 0,
         std::optional<QString> linkSet = std::nullopt);

    bool operator==(const Pane&) const = default;

    // The tab at `activeTab`, absent when the index lies outside the row.
    std::optional<TabDescriptor> activeTabDescriptor() const;

    QJsonObject toJson() const;
    // Throws LayoutDecodingError. Keeps `activeTab` exactly as stored.
    static Pane fromJson(const QJsonValue& value);
};

}  // namespace layout_model
