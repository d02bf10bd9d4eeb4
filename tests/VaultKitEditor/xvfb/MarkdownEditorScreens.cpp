// A rich note in the editor in a real window (run under Xvfb), kept under the build's artifacts
// folder to be looked at, with the checks that need no eyes.
#include "DodozadAre/Fonts.h"
#include "DodozadAre/Tokens.h"
#include "VaultKitEditor/EditorTestSupport.h"
#include "VaultKitEditor/MarkdownEditor.h"
#include "VaultKitEditor/MarkdownTextView.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <iostream>

using namespace VaultKit;

TEST(MarkdownEditorScreens, RichNoteWithTheCaretInAHeading) {
    editortest::useBuiltResources();
    DodozadAre::Fonts::registerBundledFonts(testsupport::resourcesDir());
    const auto color = [](const DodozadAre::DynamicColor& c) {
        return EditorColor{c.resolve(DodozadAre::Appearance::light), c.resolve(DodozadAre::Appearance::dark)};
    };
    MarkdownEditor::setAccentColor(color(DodozadAre::Tokens::accent()));
    MarkdownEditor::setBackgroundColor(color(DodozadAre::Tokens::paper()));

    MarkdownEditor::Fields fields;
    fields.text = editortest::richNote();
    fields.bodyFamily = QStringLiteral("EB Garamond");
    fields.fontSize = 17;
    MarkdownEditor editor(std::move(fields));
    editor.setWindowTitle(QStringLiteral("Romans 8 Study"));
    editor.resize(1000, 900);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    editor.textView()->setFocus();

    const int heading = int(editor.text().indexOf(QStringLiteral("## Notes"))) + 5;
    QTextCursor caret(editor.textView()->document());
    caret.setPosition(heading);
    editor.textView()->setTextCursor(caret);
    QTest::qWait(100);

    // The caret's heading shows its hashes; the title's are hidden.
    const MarkdownSpans& spans = editor.textView()->spans();
    EXPECT_FALSE(spans.styleAt(heading - 5).hidden());
    EXPECT_TRUE(spans.styleAt(editor.text().indexOf(QStringLiteral("# Romans"))).hidden());
    EXPECT_EQ(editor.textView()->textContainerInset(), QSizeF(170, 24));

    const QImage image = editor.grab().toImage();
    QDir().mkpath(testsupport::artifactsDir());
    const QString path = testsupport::artifactsDir() + QStringLiteral("/markdown-editor-rich-note.png");
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    std::cout << "screenshot " << path.toStdString() << '\n';
}
