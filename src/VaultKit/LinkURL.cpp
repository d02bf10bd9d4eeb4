/*
 * Splits a link by hand into scheme, authority, path and query, working on views of the raw text
 * and copying the pieces out. `parse` leaves path and query encoded; `queryValue` decodes names
 * and values after splitting, so an encoded "&" or "=" cannot be taken for a separator.
 */
#include "VaultKit/LinkURL.h"

#include "corpus/StrictInteger.h"

#include <QList>
#include <QUrl>

#include <limits>

namespace VaultKit {
namespace {

bool isSchemeChar(QChar c, bool first) {
    const char16_t u = c.unicode();
    const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    if (first) return letter;
    return letter || (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'.';
}

QString percentDecoded(QStringView text) { return QUrl::fromPercentEncoding(text.toUtf8()); }

}  // namespace

std::optional<LinkURL> LinkURL::parse(QStringView raw) {
    const qsizetype colon = raw.indexOf(u':');
    // Rejects both a missing colon and an empty scheme.
    if (colon <= 0) return std::nullopt;
    for (qsizetype i = 0; i < colon; ++i)
        if (!isSchemeChar(raw.at(i), i == 0)) return std::nullopt;

    LinkURL url;
    url.scheme = raw.left(colon).toString();
    QStringView rest = raw.mid(colon + 1);
    // The fragment goes first, so a "?" behind "#" does not start a query. The query goes next,
    // which keeps its slashes out of the authority and path.
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0) rest = rest.left(hash);  // fragments are unused
    if (const qsizetype question = rest.indexOf(u'?'); question >= 0) {
        url.hasQuery = true;
        url.query = rest.mid(question + 1).toString();
        rest = rest.left(question);
    }
    if (rest.startsWith(u"//")) {
        url.hasAuthority = true;
        rest = rest.mid(2);
        qsizetype slash = rest.indexOf(u'/');
        if (slash < 0) slash = rest.size();
        QStringView authority = rest.left(slash);
        // Without "@" `lastIndexOf` gives -1, and adding 1 keeps the whole authority.
        authority = authority.mid(authority.lastIndexOf(u'@') + 1);
        // The colons of a bracketed IPv6 host do not mark a port, so an authority with "]" is not
        // cut.
        if (const qsizetype port = authority.lastIndexOf(u':'); port >= 0 && !authority.contains(u']'))
            authority = authority.left(port);
        url.host = authority.toString();
        rest = rest.mid(slash);
    }
    url.path = rest.toString();
    return url;
}

QString LinkURL::lastPathComponent() const {
    // Skipping empty parts makes "/a/b/" give "b".
    const QList<QStringView> parts = QStringView(path).split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last().toString();
}

// The first item with the name decides, even a bare one: "a&a=1" gives none for "a". A "+" stays a
// plus, since percent decoding does not turn it into a space.
std::optional<QString> LinkURL::queryValue(QStringView name) const {
    if (!hasQuery) return std::nullopt;
    for (QStringView item : QStringView(query).split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        const QStringView itemName = equals < 0 ? item : item.left(equals);
        if (percentDecoded(itemName) != name) continue;
        if (equals < 0) return std::nullopt;
        return percentDecoded(item.mid(equals + 1));
    }
    return std::nullopt;
}

std::optional<std::int64_t> readSignedDecimal(QStringView text) { return corpus::StrictInteger::parse(text); }

}  // namespace VaultKit
