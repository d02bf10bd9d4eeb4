/*
 * Writes inline runs into a document as formatted text and acts on the links among them. A run's
 * link string is stored unchanged as the anchor's href, so every link is drawn alike; its kind is
 * decided only when openLink classifies the string.
 */
#include "VaultKitEditor/LinkedTextDocument.h"

#include "VaultKit/LinkedText.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace VaultKitEditor {

void LinkedTextDocument::fill(QTextDocument& document, const QList<VaultKit::InlineRun>& runs,
                              const QTextCharFormat& base, const QColor& linkColor) {
    document.clear();
    QTextCursor cursor(&document);
    insert(cursor, runs, base, linkColor);
}

void LinkedTextDocument::insert(QTextCursor& cursor, const QList<VaultKit::InlineRun>& runs,
                                const QTextCharFormat& base, const QColor& linkColor) {
    // One edit: the document is laid out once for all the runs, not after each.
    cursor.beginEditBlock();
    for (const VaultKit::InlineRun& run : runs) {
        // Each run starts afresh from the base format, so no style carries over to the next. The
        // intents are separate bits and combine: emphasis with strong gives bold italic.
        QTextCharFormat format = base;
        if (run.intents & VaultKit::InlineRun::emphasis) format.setFontItalic(true);
        if (run.intents & VaultKit::InlineRun::strong) format.setFontWeight(QFont::Bold);
        if (run.intents & VaultKit::InlineRun::code)
            format.setFontFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
        if (!run.link.isEmpty()) {
            format.setAnchor(true);
            format.setAnchorHref(run.link);
            // Replaces any text colour the base format carries, for this run only.
            format.setForeground(linkColor);
        }
        // insertText turns "\n" into paragraph breaks, which keeps line breaks and blank lines.
        cursor.insertText(run.text, format);
    }
    cursor.endEditBlock();
}

bool LinkedTextDocument::openLink(const QString& href, const std::function<void(std::int64_t)>& openVerse,
                                  const std::function<bool(const QUrl&)>& openSystem) {
    const auto target = VaultKit::LinkTarget::classify(href);
    switch (target.kind) {
        case VaultKit::LinkTarget::Kind::verse:
            if (openVerse) openVerse(target.verseID);
            return true;
        case VaultKit::LinkTarget::Kind::system:
            // The opener's own result is passed on, so a system link that fails to open returns
            // false, just as an ignored one does.
            return openSystem ? openSystem(QUrl(href)) : QDesktopServices::openUrl(QUrl(href));
        case VaultKit::LinkTarget::Kind::ignored:
            break;
    }
    return false;
}

}  // namespace VaultKitEditor
