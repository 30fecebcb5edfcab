/*
 * Converts Qt colours to ThemeRGB and back, so that ThemeRGB's contrast arithmetic can work on
 * them. ratio and over go straight through that conversion. readableFill keeps the fill's own
 * alpha, while over and readableText return opaque colours. readableText first flattens the colour
 * onto the window colour and then adjusts it against window and base in turn.
 */
#include "alert/AlertContrast.h"

#include "engine/ThemeRGB.h"

namespace vantorel::AlertContrast {

namespace {

ThemeRGB rgb(const QColor& c)
{
    // Converted first so that colours held in another spec still give RGB components.
    const QColor s = c.toRgb();
    return ThemeRGB { s.redF(), s.greenF(), s.blueF() };
}

QColor color(const ThemeRGB& c, float alpha)
{
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), alpha);
}

} // namespace

double ratio(const QColor& a, const QColor& b)
{
    return rgb(a).contrast(rgb(b));
}

QColor over(const QColor& color, const QColor& background)
{
    return AlertContrast::color(rgb(background).mixed(rgb(color), color.toRgb().alphaF()), 1);
}

QColor readableFill(const QColor& fill, const QColor& ink, double minimum)
{
    if (ratio(fill, ink) >= minimum) return fill;
    return color(rgb(fill).readableAgainst(rgb(ink), minimum), fill.toRgb().alphaF());
}

QColor readableText(const QColor& color, const QPalette& palette)
{
    const ThemeRGB window = rgb(palette.color(QPalette::Window));
    ThemeRGB text = window.mixed(rgb(color), color.toRgb().alphaF());
    // The base pass starts from the result of the window pass, not from the original colour.
    for (const ThemeRGB& background : { window, rgb(palette.color(QPalette::Base)) })
        text = text.readableAgainst(background, smoothedTextMinimum);
    return AlertContrast::color(text, 1);
}

} // namespace vantorel::AlertContrast
