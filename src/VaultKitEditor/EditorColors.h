#pragma once
#include <QColor>
#include <QPalette>

#include <optional>

namespace VaultKit {

// A colour with a light and a dark form; the form is chosen where it is drawn.
struct EditorColor {
    QColor light;
    QColor dark;
    QColor resolve(bool isDark) const { return isDark ? dark : light; }
    bool operator==(const EditorColor&) const = default;
};

// The resolved colours one styling pass draws with.
struct EditorPalette {
    QColor text;    // the text colour; the label strengths are fixed opacities of it
    QColor accent;  // links, tags, list markers, callout labels and the verse tint
    bool dark = false;
    bool operator==(const EditorPalette&) const = default;

    // Dark when the palette's window colour is dark (Qt 6.4 has no colour-scheme API).
    static bool isDark(const QPalette& palette);
    // The editor's colours for a widget palette: its text colour and the editor accent.
    static EditorPalette of(const QPalette& palette);
    // Black text and the light accent: PDF pages whatever the desktop's appearance.
    static EditorPalette light();
};

// The label strengths, as opacities of the text colour.
namespace LabelOpacity {
inline constexpr double label = 0.85;
inline constexpr double secondary = 0.5;
inline constexpr double tertiary = 0.26;
inline constexpr double quaternaryFill = 0.05;
}  // namespace LabelOpacity

}  // namespace VaultKit
