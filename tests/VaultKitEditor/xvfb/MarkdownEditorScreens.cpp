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
#include <QTextLayout>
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

// A 5,000-line note typed into halfway down, in a real window: the keys arrive through the window
// system and each is drawn where it was typed, styled like the lines around it.
TEST(MarkdownEditorScreens, TypingHalfwayDownALongNote) {
    editortest::useBuiltResources();
    DodozadAre::Fonts::registerBundledFonts(testsupport::resourcesDir());
    QStringList lines{QStringLiteral("---"), QStringLiteral("tags: [study]"), QStringLiteral("---")};
    for (int i = 0; lines.size() < 5000; ++i)
        lines << QStringLiteral("## Section %1").arg(i)
              << QStringLiteral("Paul writes of **grace** and *faith*; compare Rom 8:%1 with [[John 3:16]].")
                     .arg(i % 150 + 1)
              << QStringLiteral("> [!verse] Romans 8:28")
              << QStringLiteral("> And we know that all things work together for good.")
              << QStringLiteral("- a point with `code` and #tag") << QString();
    MarkdownEditor::Fields fields;
    fields.text = lines.join(u'\n');
    fields.bodyFamily = QStringLiteral("EB Garamond");
    fields.fontSize = 17;
    MarkdownEditor editor(std::move(fields));
    editor.setWindowTitle(QStringLiteral("Long study"));
    editor.resize(1000, 900);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // The caret is placed in the whole note, once it is taken in.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !editor.isLoading(); }, 30000));
    MarkdownTextView* view = editor.textView();
    view->setFocus();

    const int prose = int(editor.text().indexOf(QStringLiteral("Paul writes"), editor.text().size() / 2));
    const int at = int(editor.text().indexOf(u';', prose));
    QTextCursor caret(view->document());
    caret.setPosition(at);
    view->setTextCursor(caret);
    view->ensureCursorVisible();
    QTest::qWait(50);
    const QString typed = QStringLiteral(" and **hope** (Rom 8:24)");
    QTest::keyClicks(view, typed, Qt::NoModifier, 8);
    QTest::qWait(100);

    EXPECT_EQ(editor.text().mid(at, typed.size()), typed);
    // The bold word typed is drawn in the bold face, as the note's own bold words are.
    const int word = at + int(typed.indexOf(QStringLiteral("hope")));
    const QTextBlock block = view->document()->findBlock(word);
    bool bold = false;
    for (const QTextLayout::FormatRange& r : block.layout()->formats())
        if (r.start <= word - block.position() && word - block.position() < r.start + r.length)
            bold = r.format.font().weight() >= QFont::Bold;
    EXPECT_TRUE(bold);
    // The caret's line is on screen, where the typing was seen.
    EXPECT_TRUE(view->viewport()->rect().contains(view->cursorRect().center()));

    const QImage image = editor.grab().toImage();
    QDir().mkpath(testsupport::artifactsDir());
    const QString path =
        testsupport::artifactsDir() + QStringLiteral("/markdown-editor-long-note-typing.png");
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    std::cout << "screenshot " << path.toStdString() << '\n';
}
