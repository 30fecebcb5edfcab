#include "ui/ControlColors.h"

#include "ui/ColorContrast.h"
#include "ui/KitLook.h"

#include <QList>

namespace vantorel::ControlColors {

QColor showing(const QColor& color, const QPalette& palette, double minimum, bool onButtons)
{
    const ThemeRGB window = themeRGB(palette.color(QPalette::Window));
    // A translucent colour as it shows on the window.
    ThemeRGB shown = window.mixed(themeRGB(color), color.toRgb().alphaF());
    QList<ThemeRGB> backgrounds { window, themeRGB(palette.color(QPalette::Base)) };
    if (onButtons) backgrounds.append(themeRGB(palette.color(QPalette::Button)));
    // Each step moves away from its background; the backgrounds of one palette lie on the same
    // side of the colour, so a later step keeps what an earlier one reached.
    for (const ThemeRGB& background : backgrounds)
        shown = shown.readableAgainst(background, minimum);
    const QColor opaque = color.toRgb();
    const QColor result = qColor(shown);
    // Unchanged where it already shows, to the last bit.
    return opaque.alpha() == 255 && result.rgb() == opaque.rgb() ? opaque : result;
}

// What an edge's colour aims at: smoothing draws a thin round line short of its colour, and the
// strongest pixel of a radio button's circle reads about a sixteenth below the colour's own contrast.
constexpr double smoothedEdgeContrast = graphicContrast * 1.1;

QColor edge(const QPalette& palette, bool increasedContrast)
{
    return showing(increasedContrast ? palette.color(QPalette::WindowText) : KitLook::separator(palette),
        palette, smoothedEdgeContrast, false);
}

QColor stateSymbol(const QColor& color, const QPalette& palette)
{
    // A symbol's thin strokes are smoothed as an edge's line is.
    return showing(color, palette, smoothedEdgeContrast, false);
}

QColor accent(const QPalette& palette)
{
    return showing(palette.color(QPalette::Highlight), palette, graphicContrast, false);
}

QColor mark(const QPalette& palette, const QColor& fill)
{
    const ThemeRGB ground = themeRGB(fill);
    const QColor text = palette.color(QPalette::HighlightedText);
    if (text.alpha() == 255 && themeRGB(text).contrast(ground) >= graphicContrast) return text;
    return ground.contrast(ThemeRGB { 1, 1, 1 }) >= ground.contrast(ThemeRGB {}) ? QColor(Qt::white)
                                                                                 : QColor(Qt::black);
}

} // namespace vantorel::ControlColors
