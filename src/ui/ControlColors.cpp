#include "ui/ControlColors.h"

#include "engine/ThemeRGB.h"
#include "ui/KitLook.h"

#include <QList>

namespace vantorel::ControlColors {

namespace {

ThemeRGB rgb(const QColor& c)
{
    const QColor s = c.toRgb();
    return ThemeRGB { s.redF(), s.greenF(), s.blueF() };
}

} // namespace

QColor showing(const QColor& color, const QPalette& palette, double minimum, bool onButtons)
{
    const ThemeRGB window = rgb(palette.color(QPalette::Window));
    // A translucent colour as it shows on the window.
    ThemeRGB shown = window.mixed(rgb(color), color.toRgb().alphaF());
    QList<ThemeRGB> backgrounds { window, rgb(palette.color(QPalette::Base)) };
    if (onButtons) backgrounds.append(rgb(palette.color(QPalette::Button)));
    // Each step moves away from its background; the backgrounds of one palette lie on the same
    // side of the colour, so a later step keeps what an earlier one reached.
    for (const ThemeRGB& background : backgrounds)
        shown = shown.readableAgainst(background, minimum);
    const QColor opaque = color.toRgb();
    const QColor result = QColor::fromRgbF(float(shown.red), float(shown.green), float(shown.blue));
    // Unchanged where it already shows, to the last bit.
    return opaque.alpha() == 255 && result.rgb() == opaque.rgb() ? opaque : result;
}

QColor edge(const QPalette& palette, bool increasedContrast)
{
    return showing(increasedContrast ? palette.color(QPalette::WindowText) : KitLook::separator(palette),
        palette, graphicContrast, false);
}

QColor accent(const QPalette& palette)
{
    return showing(palette.color(QPalette::Highlight), palette, graphicContrast, false);
}

QColor mark(const QPalette& palette, const QColor& fill)
{
    const ThemeRGB ground = rgb(fill);
    const QColor text = palette.color(QPalette::HighlightedText);
    if (text.alpha() == 255 && rgb(text).contrast(ground) >= graphicContrast) return text;
    return ground.contrast(ThemeRGB { 1, 1, 1 }) >= ground.contrast(ThemeRGB {}) ? QColor(Qt::white)
                                                                                 : QColor(Qt::black);
}

} // namespace vantorel::ControlColors
