/*
 * Builds a fixed palette from literal colours, with the text and muted shades named once so the
 * roles that share them stay equal. Colours go to every group first, then disabled text is dimmed.
 */
#include "platform/DarkPalette.h"

namespace platform {

QPalette darkPalette() {
    QPalette palette;
    const QColor window("#1f1d1b"), base("#1b1917"), text("#e8e4de"), muted("#8f8a84");
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, QColor("#262320"));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor("#2b2826"));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor("#2b2826"));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, muted);
    palette.setColor(QPalette::Light, QColor("#3a3633"));
    palette.setColor(QPalette::Midlight, QColor("#33302d"));
    palette.setColor(QPalette::Mid, QColor("#4a4541"));
    palette.setColor(QPalette::Dark, QColor("#141210"));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, QColor("#5b7fb5"));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor("#8fb4e8"));
    // These must come after the calls above: setColor without a group writes Active, Inactive and
    // Disabled alike, so setting WindowText later would turn disabled labels from #8f8a84 back to
    // #e8e4de.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, muted);
    palette.setColor(QPalette::Disabled, QPalette::Text, muted);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, muted);
    return palette;
}

}  // namespace platform
