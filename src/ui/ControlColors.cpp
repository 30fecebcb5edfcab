#include "ui/ControlColors.h"

#include "ui/ColorContrast.h"
#include "ui/KitLook.h"

#include <QList>
#include <algorithm>

namespace vantorel::ControlColors {

namespace {

// `c` as drawn: 8 bits a channel.
ThemeRGB drawn(const ThemeRGB& c)
{
    return themeRGB(QColor(qColor(c).rgb()));
}

} // namespace

QColor showing(const QColor& color, const QPalette& palette, double minimum, bool onButtons)
{
    const ThemeRGB window = themeRGB(palette.color(QPalette::Window));
    // A translucent colour as it shows on the window.
    const ThemeRGB start = window.mixed(themeRGB(color), color.toRgb().alphaF());
    QList<ThemeRGB> backgrounds { window, themeRGB(palette.color(QPalette::Base)) };
    if (onButtons) backgrounds.append(themeRGB(palette.color(QPalette::Button)));
    const auto shows = [&backgrounds, minimum](const ThemeRGB& c) {
        return std::ranges::all_of(backgrounds, [&](const ThemeRGB& b) { return c.contrast(b) >= minimum; });
    };
    // Each step moves away from its background; the backgrounds of one palette lie on the same
    // side of the colour, so a later step keeps what an earlier one reached. Drawn, the colour is
    // rounded to 8 bits a channel, which may leave it short: then it aims a little higher.
    ThemeRGB shown = start;
    for (int extra = 0; extra <= 10; ++extra) {
        shown = start;
        for (const ThemeRGB& background : backgrounds)
            shown = shown.readableAgainst(background, minimum * (1 + extra / 200.0));
        if (shows(drawn(shown))) break;
    }
    const QColor opaque = color.toRgb();
    const QColor result = qColor(drawn(shown));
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

QColor thinSymbol(const QColor& color, const QPalette& palette, double coverage)
{
    const QColor whole = stateSymbol(color, palette);
    if (coverage >= 1 || coverage <= 0) return whole;
    const ThemeRGB grounds[] = { themeRGB(palette.color(QPalette::Window)), themeRGB(palette.color(QPalette::Base)) };
    // On from where the symbol's colour was moved: away from the window.
    const ThemeRGB away = themeRGB(whole).luminance() > grounds[0].luminance() ? ThemeRGB { 1, 1, 1 } : ThemeRGB {};
    ThemeRGB shown = themeRGB(whole);
    for (int step = 0; step <= 100; ++step) {
        shown = drawn(themeRGB(whole).mixed(away, step / 100.0));
        const bool shows = std::ranges::all_of(grounds, [&](const ThemeRGB& ground) {
            return drawn(ground.mixed(shown, coverage)).contrast(ground) >= smoothedEdgeContrast;
        });
        // A hundredth further: the painter rounds its blend of the stroke its own way.
        if (shows) {
            shown = drawn(themeRGB(whole).mixed(away, std::min(1.0, (step + 1) / 100.0)));
            break;
        }
    }
    return qColor(shown);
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
