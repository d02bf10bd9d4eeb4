#pragma once
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace VaultKit {

// The parts of one of the app's own link URLs ("velmaran://verse/43003016", "verse://45008028"),
// split from the raw text. QUrl is no use here: it reads a numeric host as an IPv4 address.
struct LinkURL {
    QString scheme;  // as written
    QString host;    // the authority without user information and port; empty when absent
    bool hasAuthority = false;
    QString path;   // still percent-encoded
    QString query;  // after "?", still percent-encoded
    bool hasQuery = false;
    bool operator==(const LinkURL&) const = default;

    // None when the text does not begin with a scheme ("letters, digits, + - ." then ":").
    static std::optional<LinkURL> parse(QStringView raw);

    // The path's last non-empty component; empty when there is none.
    QString lastPathComponent() const;
    // The first query item with this (decoded) name: its decoded value, an empty value for
    // "name=", and none for a bare "name" or when no item has the name.
    std::optional<QString> queryValue(QStringView name) const;
};

// An optional "+" or "-" followed by ASCII digits, as a 64-bit integer; none for anything else
// and on overflow.
std::optional<std::int64_t> readSignedDecimal(QStringView text);

}  // namespace VaultKit
