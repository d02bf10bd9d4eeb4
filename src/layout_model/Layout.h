#pragma once
#include "layout_model/LayoutDecodingError.h"
#include "layout_model/LayoutNode.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <optional>

namespace layout_model {

// The desk document: a schema version and the tree of splits and panes.
//
// Invariants every operation keeps: a split has exactly two children; pane ids are unique and so are
// tab ids across all panes (searches return the first match in tree order and rely on it); a layout
// accepted from disk or built from a seed has at least one pane with at least one tab. Operations whose
// ids match nothing leave the tree as it was.
struct Layout {
    static constexpr std::int64_t currentSchemaVersion = 1;

    std::int64_t schemaVersion = currentSchemaVersion;
    LayoutNode root;

    Layout() = default;
    explicit Layout(LayoutNode root_) : root(std::move(root_)) {}
    Layout(std::int64_t schemaVersion_, LayoutNode root_)
        : schemaVersion(schemaVersion_), root(std::move(root_)) {}

    bool operator==(const Layout&) const = default;

    QList<Pane> panes() const { return root.panes(); }
    std::optional<Pane> pane(const QUuid& paneID) const;
    std::optional<Pane> paneContainingTab(const QUuid& tabID) const;
    // Panes whose link set is present and equal to `linkSet` (exact, case-sensitive), in tree order.
    QList<Pane> panesInLinkSet(const QString& linkSet) const;

    // Writes an edited pane back over every pane with its id.
    void replacePane(const Pane& edited);
    // The pane `paneID` becomes a ratio-0.5 split of itself and `newPane`, placed by `edge`.
    void splitPane(const QUuid& paneID, SplitEdge edge, const Pane& newPane);
    // Removes a pane and collapses its split; refuses (false) the last pane and an unknown id.
    bool removePane(const QUuid& paneID);
    // The drop of a dragged tab onto a pane, or with an edge into a new pane beside it.
    void moveTab(const QUuid& tabID, const QUuid& targetPaneID, std::optional<SplitEdge> edge = std::nullopt);

    QJsonObject toJson() const;
    // Compact JSON bytes.
    QByteArray encoded() const;
    // Throws LayoutDecodingError on malformed JSON or any departure from the document's form.
    static Layout fromJson(const QJsonValue& value);
    static Layout decode(const QByteArray& bytes);
    // The only entry for stored layouts: decoded, schema version at most the current one, pruned, and
    // holding at least one tab; absent otherwise (the reason is not reported).
    static std::optional<Layout> decodeValidated(const QByteArray& bytes);
};

}  // namespace layout_model
