/*
 * Writes verse and wiki links as URLs and reads them back; when reading, the host decides whether
 * the last path component or the "t" query value holds the link's content.
 */
#include "VaultKit/EditorLink.h"

#include "VaultKit/LinkURL.h"

#include <QUrl>

namespace VaultKit {

QString EditorLink::verseURL(std::int64_t id) {
    return scheme.toString() + QStringLiteral("://verse/") + QString::number(id);
}

// "A & B" becomes "A%20%26%20B". The encoded bytes are pure ASCII, so fromLatin1() loses nothing.
QString EditorLink::wikiURL(const QString& target) {
    // Everything but unreserved characters is encoded, so "&", "=" and "#" in a title survive.
    return scheme.toString() + QStringLiteral("://wiki?t=") +
           QString::fromLatin1(QUrl::toPercentEncoding(target));
}

std::optional<EditorLink> EditorLink::fromURL(QStringView url) {
    const std::optional<LinkURL> parts = LinkURL::parse(url);
    if (!parts || parts->scheme != scheme || !parts->hasAuthority) return std::nullopt;
    if (parts->host == u"verse") {
        const auto id = readSignedDecimal(parts->lastPathComponent());
        if (!id) return std::nullopt;
        return verse(*id);
    }
    if (parts->host == u"wiki") {
        auto target = parts->queryValue(u"t");
        if (!target) return std::nullopt;
        return wiki(std::move(*target));
    }
    return std::nullopt;
}

}  // namespace VaultKit
