#pragma once

#include "engine/ThemeRGB.h"

#include <QColor>
#include <QPalette>

// Whether a text reads on the fill behind it, by the relative luminance of the sRGB colours
// (the rule the custom themes are checked by).
namespace vantorel::AlertContrast {

// Text on a filled button reads at this ratio or more (WCAG AA for text).
inline constexpr double textMinimum = ThemeRGB::textContrast;
// What a colour made for small text aims at: smoothing draws thin letters short of their colour,
// and their strongest pixel reads up to a tenth below the colour's own contrast.
inline constexpr double smoothedTextMinimum = 5.0;

// The contrast ratio of two colours, 1 to 21; their opacity is not looked at.
double ratio(const QColor& a, const QColor& b);
// `color`, as it shows over the opaque `background`.
QColor over(const QColor& color, const QColor& background);
// `fill`, deepened (for a lighter ink) or lightened (for a darker one) just as far as `ink` needs
// to read on it at `minimum`; `fill` itself when it already does.
QColor readableFill(const QColor& fill, const QColor& ink, double minimum = textMinimum);
// `color` as small text shows it on `palette`'s window and base, deepened or lightened as far as
// its smoothed letters need to read at textMinimum on each (smoothedTextMinimum). Opaque.
QColor readableText(const QColor& color, const QPalette& palette);

} // namespace vantorel::AlertContrast
