#pragma once
#include "desk/UITextScale.h"

#include <QList>
#include <QString>

namespace app {

// The interface text scale (the setting "uiTextScale", kept by the desk core) and the sizing rule of
// the window's views: a size a view sets itself is a base value at the standard scale times the
// scale's factor. It enlarges the window's content, not the menu bar nor the reading text
// ("bodySize").
using desk::currentUITextScale;
using desk::factor;
using desk::rawValue;
using desk::UITextScale;
using desk::uiTextScaleFromRaw;
using desk::uiTextScaleKey;

// The picker label: "Standard", "Medium", "Large", "Extra Large".
QString label(UITextScale scale);
const QList<UITextScale>& allUITextScales();
double scaled(double base, UITextScale scale);
// Any text that is not a raw value counts as standard ("Large", "xl", "").
UITextScale resolveUITextScale(const QString& raw);

}  // namespace app
