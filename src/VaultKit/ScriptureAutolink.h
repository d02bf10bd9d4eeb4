#pragma once
#include "VaultKit/ReferenceParser.h"

#include <QCache>
#include <QList>
#include <QMutex>
#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <optional>

namespace VaultKit {

// Turns the scripture citations of running prose ("see Rom 8:28, 30, 9:1") into Markdown links to
// "verse://<identifier>", so the commentary, dictionary and library views can render them
// clickable. Only citations with a chapter and verse whose chapter exists in the book (by the shared
// canon, corpus::Canon::shared()) are linked;
// text inside existing Markdown links and code spans is left alone.
class ScriptureAutolink {
public:
    // The cache's bound, in UTF-16 code units of inputs and results together.
    static constexpr qsizetype defaultCacheCapacity = 4 * 1024 * 1024;

    explicit ScriptureAutolink(const BookTable& table, qsizetype cacheCapacity = defaultCacheCapacity);

    // The text with every acceptable citation linked, everything else unchanged. Results are
    // cached per input text; safe to call from several threads.
    QString linkText(const QString& text) const;
    // linkText over the process-wide book table and one shared cache.
    static QString link(const QString& text);

    // Code units the cache currently holds (inputs and results).
    qsizetype cacheCost() const;

    // "verse://45008028"
    static QString verseURL(std::int64_t id);
    // The identifier of a "verse://<identifier>" link, read from the raw text (QUrl would take the
    // number for an IPv4 address); none for another scheme or a host that is no whole number.
    static std::optional<std::int64_t> verseID(QStringView url);

    static const QRegularExpression& existingLinkRegex();

private:
    QString compute(const QString& text) const;

    ReferenceParser parser_;  // its prose grammar reads the citations
    mutable QMutex mutex_;
    mutable QCache<QString, QString> cache_;
};

}  // namespace VaultKit
