/*
 * Fills a text document from parsed linked text, checks the bold and link formats by cursor, then
 * opens a verse link through a callback.
 */
#include "VaultKit/LinkedText.h"
#include "VaultKitEditor/LinkedTextDocument.h"

#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace VaultKitEditor;

namespace {

TEST(LinkedTextDocument, DrawsRunsAsFormatsWithRawHrefs) {
    QTextBrowser view;
    const QString text = QStringLiteral("**Word** <b>not html</b>\n\nsee Rom 1:17");
    LinkedTextDocument::fill(*view.document(), VaultKit::LinkedText::linkedText(text), {}, Qt::blue);
    EXPECT_EQ(view.document()->toPlainText(), QStringLiteral("Word <b>not html</b>\n\nsee Rom 1:17"));
    EXPECT_EQ(view.document()->blockCount(), 3);
    QTextCursor cursor(view.document());
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    // A cursor reports the format of the character before it, and characterCount() includes the
    // final block separator, so this reads the colon of "1:17", inside the link.
    cursor.setPosition(view.document()->characterCount() - 3);
    EXPECT_EQ(cursor.charFormat().anchorHref(), QStringLiteral("verse://45001017"));

    std::int64_t opened = 0;
    EXPECT_TRUE(LinkedTextDocument::openLink(QStringLiteral("verse://45001017"),
                                             [&](std::int64_t id) { opened = id; }));
    EXPECT_EQ(opened, 45001017);
    // The callback is empty, so a link of another scheme has to be refused without calling it.
    EXPECT_FALSE(LinkedTextDocument::openLink(QStringLiteral("file:///bin/sh"), {}));
}

}  // namespace
