/*
 * Builds the colours for a styling pass; the accent comes from MarkdownEditor's static setting,
 * not from the palette passed in.
 */
#include "VaultKitEditor/EditorColors.h"

#include "VaultKitEditor/MarkdownEditor.h"

namespace VaultKit {

bool EditorPalette::isDark(const QPalette& palette) {
    // Lightness runs from 0 to 255, so 127 is dark and 128 light.
    return palette.color(QPalette::Window).lightness() < 128;
}

EditorPalette EditorPalette::of(const QPalette& palette) {
    const bool dark = isDark(palette);
    return {palette.color(QPalette::Text), MarkdownEditor::accentColor(dark), dark};
}

EditorPalette EditorPalette::light() {
    return {QColor(Qt::black), MarkdownEditor::accentColor(false), false};
}

}  // namespace VaultKit
