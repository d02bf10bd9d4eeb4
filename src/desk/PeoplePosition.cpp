/*
 * Splits a stored position at its colons and accepts it only as a kind plus an integer id, so
 * "person:" and "person:12:3" give nothing.
 */
#include "desk/PeoplePosition.h"

#include "corpus/StrictInteger.h"

#include <QStringList>

namespace desk {

std::optional<PeoplePosition> PeoplePosition::parse(const QString& position) {
    const QStringList pieces = position.split(u':', Qt::SkipEmptyParts);
    if (pieces.size() != 2) return std::nullopt;
    const std::optional<std::int64_t> id = corpus::StrictInteger::parse(pieces[1]);
    if (!id) return std::nullopt;
    return PeoplePosition{pieces[0], *id};
}

}  // namespace desk
