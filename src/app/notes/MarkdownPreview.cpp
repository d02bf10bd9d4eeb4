/*
 * Renders a note's Markdown into a read-only text view and avoids doing so needlessly. update()
 * compares the text and a style key with what the view already holds, then skips, restyles in
 * place or starts again from the top. render() stores the size and family it used, so that a
 * change of appearance can repeat it with new colours.
 */
#include "app/notes/MarkdownPreview.h"

#include "VaultKit/ReferenceParser.h"
#include "VaultKitEditor/EditorColors.h"
#include "VaultKitEditor/MarkdownEditor.h"
#include "VaultKitEditor/MarkdownHighlighter.h"
#include "VaultKitEditor/MarkdownTextView.h"
#include "platform/AppearanceFollower.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace app {

MarkdownPreview::MarkdownPreview(QWidget* parent) : QWidget(parent) {
    setObjectName("markdownPreview");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new VaultKit::MarkdownTextView(this);
    view_->setObjectName("markdownPreviewText");
    view_->setReadOnly(true);
    view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view_->setCentersColumn(true);
    view_->setTextContainerInset(QSizeF(16, 24));
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->setFrameShape(QFrame::NoFrame);
    applyColors();
    view_->setAutoFillBackground(true);
    layout->addWidget(view_);
    // The text colours are fixed by the highlighter when it runs, so a new palette needs a new
    // render. applyColors() goes first because render() takes its colours from the view's palette.
    // Before the first render there is nothing to repeat.
    platform::AppearanceFollower::follow(this, [this] {
        applyColors();
        if (!rendered_) return;
        const int scroll = view_->verticalScrollBar()->value();
        render(view_->text(), rendered_->first, rendered_->second);
        view_->verticalScrollBar()->setValue(scroll);
    });
}

void MarkdownPreview::applyColors() {
    const bool dark = VaultKit::EditorPalette::isDark(palette());
    QPalette p = view_->palette();
    p.setColor(QPalette::Base, VaultKit::MarkdownEditor::backgroundColor(dark));
    p.setColor(QPalette::Window, VaultKit::MarkdownEditor::backgroundColor(dark));
    view_->setPalette(p);
}

QString MarkdownPreview::styleKey(double fontSize, const std::optional<QString>& family) {
    // A whole size prints with one decimal ("14.0"), as the key has always been written.
    QString size = QString::number(fontSize, 'g', 15);
    // 14 prints as "14" and becomes "14.0", while 13.5 is left alone. A size printed with an
    // exponent is left alone too, since ".0" after it would not be a number.
    if (!size.contains(u'.') && !size.contains(u'e')) size += QStringLiteral(".0");
    return size + u'|' + family.value_or(QStringLiteral("sys"));
}

// Before the first render the property is unset and this is empty. No style key is empty, as each
// contains a bar, so even an empty note gets rendered once.
QString MarkdownPreview::currentStyleKey() const { return view_->property("styleKey").toString(); }

void MarkdownPreview::update(const QString& text, double fontSize, const std::optional<QString>& family) {
    if (view_->text() == text) {
        if (styleKey(fontSize, family) == currentStyleKey()) return;
        // Read before render(), because setting the text again can move the scroll position.
        const int scroll = view_->verticalScrollBar()->value();
        render(text, fontSize, family);
        view_->verticalScrollBar()->setValue(scroll);
        return;
    }
    render(text, fontSize, family);
    view_->verticalScrollBar()->setValue(0);
}

void MarkdownPreview::render(const QString& text, double fontSize, const std::optional<QString>& family) {
    ++renderCount_;
    // The pair is built before it is assigned, so `family` may refer into rendered_ itself, as it
    // does when the appearance changes.
    rendered_ = {fontSize, family};
    view_->setText(text);
    view_->setProperty("styleKey", styleKey(fontSize, family));
    VaultKit::MarkdownHighlighter highlighter(VaultKit::ReferenceParser(), fontSize, family);
    view_->document()->setDefaultFont(highlighter.baseFont());
    auto outcome = highlighter.highlight(*view_->document(), std::nullopt,
                                         VaultKit::EditorPalette::of(view_->palette()));
    view_->setSpans(std::move(outcome.spans));
    // Nothing done here is an edit by the reader, so no undo step should remain.
    view_->document()->clearUndoRedoStacks();
}

}  // namespace app
