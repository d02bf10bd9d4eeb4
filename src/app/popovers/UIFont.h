#pragma once
#include <QFont>

namespace app {

// The interface face at a size in design points (already multiplied by the interface scale).
QFont uiFont(double designSize, QFont::Weight weight = QFont::Normal);

}  // namespace app
