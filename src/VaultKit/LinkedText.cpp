/*
 * Links scripture references in prose before the inline Markdown reader runs, so that they come
 * out as ordinary links, and sorts clicked links by what they may open.
 */
#include "VaultKit/LinkedText.h"

#include "VaultKit/LinkURL.h"
#include "VaultKit/ScriptureAutolink.h"

namespace VaultKit {

QList<InlineRun> LinkedText::linkedText(const QString& text) {
    if (text.isEmpty()) return {};
    if (auto runs = InlineMarkdown::parse(ScriptureAutolink::link(text))) return *runs;
    return {InlineRun{text, QString(), 0}};
}

// Verse links are tried first. The scheme is lowercased because `parse` keeps it as written, so
// "HTTPS:" counts too.
LinkTarget LinkTarget::classify(QStringView href) {
    if (const auto id = ScriptureAutolink::verseID(href)) return {Kind::verse, *id};
    const auto parts = LinkURL::parse(href);
    if (!parts) return {};
    const QString scheme = parts->scheme.toLower();
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto") return {Kind::system, 0};
    return {};
}

}  // namespace VaultKit
