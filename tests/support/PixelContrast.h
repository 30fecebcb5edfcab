#pragma once

#include "engine/ThemeRGB.h"

#include <QColor>

namespace vantorel::test {

// The contrast ratio between two pixels of a picture, 1 to 21.
inline double pixelContrast(QRgb a, QRgb b)
{
    const QColor x(a);
    const QColor y(b);
    return ThemeRGB { x.redF(), x.greenF(), x.blueF() }.contrast(
        ThemeRGB { y.redF(), y.greenF(), y.blueF() });
}

} // namespace vantorel::test
