/*
 * Builds a tab around a newly created random id, so two calls with equal arguments give unequal
 * tabs.
 */
#include "layout_model/TabDescriptor.h"

namespace layout_model {

TabDescriptor TabDescriptor::make(TabKind kind, const QString& resourceID, std::optional<QString> position,
                                  QMap<QString, QString> state) {
    return TabDescriptor{QUuid::createUuid(), kind, resourceID, std::move(position), std::move(state)};
}

}  // namespace layout_model
