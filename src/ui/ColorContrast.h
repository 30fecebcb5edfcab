#pragma once

#include "engine/ThemeRGB.h"

#include <QColor>

namespace vantorel {

// Qt's colours in the contrast arithmetic of `ThemeRGB`; their opacity is not looked at.
inline ThemeRGB themeRGB(const QColor& c)
{
    const QColor s = c.toRgb();
    return ThemeRGB { s.redF(), s.greenF(), s.blueF() };
}

inline QColor qColor(const ThemeRGB& c)
{
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue));
}

// The contrast ratio of two colours, 1 to 21.
inline double contrast(const QColor& a, const QColor& b)
{
    return themeRGB(a).contrast(themeRGB(b));
}

} // namespace vantorel
