#pragma once
#include "VaultKit/InlineMarkdown.h"

#include <QList>
#include <QString>
#include <QTextCharFormat>

#include <cstdint>
#include <functional>

class QTextCursor;
class QTextDocument;
class QUrl;

namespace VaultKitEditor {

// Draws inline runs into a document with char formats (never through HTML, so corpus text is
// always text): emphasis italic, strong bold, code fixed-pitch, links as anchors in `linkColor`.
class LinkedTextDocument {
public:
    static void fill(QTextDocument& document, const QList<VaultKit::InlineRun>& runs,
                     const QTextCharFormat& base, const QColor& linkColor);
    // The same runs inserted at a cursor, into a document that holds other text too.
    static void insert(QTextCursor& cursor, const QList<VaultKit::InlineRun>& runs,
                       const QTextCharFormat& base, const QColor& linkColor);

    // The open-link rule of every view of corpus prose: a verse link calls `openVerse`; http, https
    // and mailto go to the desktop (through `openSystem` when given); anything else is dropped.
    // True when the link was acted on.
    static bool openLink(const QString& href, const std::function<void(std::int64_t)>& openVerse,
                         const std::function<bool(const QUrl&)>& openSystem = {});
};

}  // namespace VaultKitEditor
