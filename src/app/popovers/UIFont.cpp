/*
 * Builds a default-family font, converting the design size to a Qt point size.
 */
#include "app/popovers/UIFont.h"

#include "DodozadAre/Fonts.h"

namespace app {

QFont uiFont(double designSize, QFont::Weight weight) {
    QFont font;
    font.setPointSizeF(DodozadAre::Fonts::qtPointSize(designSize));
    font.setWeight(weight);
    return font;
}

}  // namespace app
