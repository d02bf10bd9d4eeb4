/*
 * Gives the vault views their shared fonts, colours and small widgets, all derived from the
 * settings and from the palette in force. Sizes are computed when asked for, so a view that must
 * react to a change registers through followScale() or followBodySize(). Colours work the other
 * way: the helpers that build or tone a widget hand AppearanceFollower a function that computes
 * the colour afresh. Those functions read the parent's palette rather than the widget's own, which
 * they may already have changed.
 */
#include "app/notes/VaultViewStyle.h"

#include "DodozadAre/Fonts.h"
#include "VaultKitEditor/EditorColors.h"
#include "VaultKitEditor/MarkdownEditor.h"
#include "app/popovers/UIFont.h"
#include "desk/ReadingPreferences.h"
#include "desk/UITextScale.h"
#include "platform/AppearanceFollower.h"
#include "platform/Settings.h"
#include "platform/SymbolIcon.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

namespace app::vaultstyle {

// With a scale factor of 1.25, a base of 12 gives 15. The result is a plain number, so widgets
// already built keep their old size.
double scaled(double base) {
    return base * desk::factor(desk::currentUITextScale(platform::Settings::standard()));
}

QFont font(double base, QFont::Weight weight) { return uiFont(scaled(base), weight); }

// The opacity replaces the alpha of the text colour: black at 0.4 has an alpha of 102 out of 255.
// Without a widget the base is black.
static QColor textColor(const QWidget* widget, double opacity) {
    QColor color = widget ? widget->palette().color(QPalette::WindowText) : QColor(Qt::black);
    color.setAlphaF(opacity);
    return color;
}

// Without a widget the light variant is used.
QColor accent(const QWidget* widget) {
    return VaultKit::MarkdownEditor::accentColor(widget &&
                                                 VaultKit::EditorPalette::isDark(widget->palette()));
}
QColor secondary(const QWidget* widget) { return textColor(widget, VaultKit::LabelOpacity::secondary); }
// A little stronger than the editor's tertiary label: these lines carry paths the reader reads.
QColor tertiary(const QWidget* widget) { return textColor(widget, 0.4); }

// Changes one role in a copy of the palette, so the label's other colours stay as they were.
void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The parent is looked up on each run, so a label moved to another parent takes its colours at the
// next change. A label without a parent reads its own palette.
void setTextTone(QLabel* label, Tone tone) {
    const auto apply = [label, tone] {
        // The label's own text colour is the one being replaced: read the colours around it.
        const QWidget* around = label->parentWidget() ? label->parentWidget() : label;
        setTextColor(label, tone == Tone::accent      ? accent(around)
                            : tone == Tone::secondary ? secondary(around)
                                                      : tertiary(around));
    };
    platform::AppearanceFollower::applyAndFollow(label, apply);
}

double bodySize() { return desk::ReadingPreferences::layoutBodySize(platform::Settings::standard()); }

// Does not call `apply` at once: the caller sets the first size itself. The signal reports every
// setting by key, so other keys are filtered out here.
void followBodySize(QObject* owner, std::function<void(double)> apply) {
    QObject::connect(&platform::Settings::standard(), &platform::Settings::changed, owner,
                     [apply = std::move(apply)](const QString& key) {
                         if (key == QLatin1String(desk::ReadingPreferences::bodySizeKey)) apply(bodySize());
                     });
}

// Like followBodySize(), waits for the first change; `apply` gets no value and asks scaled() or
// font() again.
void followScale(QObject* owner, std::function<void()> apply) {
    QObject::connect(&platform::Settings::standard(), &platform::Settings::changed, owner,
                     [apply = std::move(apply)](const QString& key) {
                         if (key == QLatin1String(desk::uiTextScaleKey)) apply();
                     });
}

// Has three results: nothing for the interface fallback family, the bundled face when the chosen
// family is missing, and otherwise the chosen name. That name is also returned when the bundled
// face cannot be loaded.
std::optional<QString> editorFamily() {
    const QString family = DodozadAre::Fonts::readingFamily();
    if (family == DodozadAre::Fonts::uiFallbackFamily()) return std::nullopt;
    // A family that is not installed would become whatever the font system substitutes (a sans):
    // notes then fall back as scripture does, to the bundled reading face.
    if (!DodozadAre::Fonts::family(family, false, 14, QFont::Normal)) {
        const QString garamond = DodozadAre::Fonts::garamondFamily();
        if (DodozadAre::Fonts::family(garamond, false, 14, QFont::Normal)) return garamond;
    }
    return family;
}

// With an empty symbol no follower is registered, so a caller that sets the icon later also has to
// recolour it when the appearance changes.
QToolButton* symbolButton(const QString& symbol, const QString& objectName, QWidget* parent, double size) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    if (!symbol.isEmpty()) {
        const auto apply = [button, symbol, size] {
            button->setIcon(platform::SymbolIcon::icon(symbol, size, secondary(button->parentWidget())));
        };
        platform::AppearanceFollower::applyAndFollow(button, apply);
    }
    return button;
}

QWidget* unsavedDot(const QString& objectName, QWidget* parent) {
    auto* dot = new QWidget(parent);
    dot->setObjectName(objectName);
    dot->setFixedSize(7, 7);
    const auto apply = [dot] {
        // name() writes the colour as #rrggbb, without alpha. A radius of 3 on a square of 7 makes
        // it look round.
        dot->setStyleSheet(
            QString("background: %1; border-radius: 3px;").arg(accent(dot->parentWidget()).name()));
    };
    platform::AppearanceFollower::applyAndFollow(dot, apply);
    return dot;
}

// A plain QFrame line is painted in WindowText, so the faint colour goes into that role. It is
// taken from the parent, or from the application without one, because the line's own role still
// holds the colour of the previous appearance.
QWidget* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    const auto apply = [line] {
        QPalette palette = line->palette();
        QColor color = (line->parentWidget() ? line->parentWidget()->palette() : QApplication::palette())
                           .color(QPalette::WindowText);
        color.setAlphaF(0.12);
        palette.setColor(QPalette::WindowText, color);
        line->setPalette(palette);
    };
    platform::AppearanceFollower::applyAndFollow(line, apply);
    return line;
}

}  // namespace app::vaultstyle
