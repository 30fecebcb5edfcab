#pragma once

#include "engine/ThemeRGB.h"

#include <QColor>
#include <QPalette>

// Whether a text reads on the fill behind it, by the relative luminance of the sRGB colours
// (the rule the custom themes are checked by).
namespace vantorel::AlertContrast {

// Text on a filled button reads at this ratio or more (WCAG AA for text).
inline constexpr double textMinimum = ThemeRGB::textContrast;

// The contrast ratio of two colours, 1 to 21; their opacity is not looked at.
double ratio(const QColor& a, const QColor& b);
// `color`, as it shows over the opaque `background`.
QColor over(const QColor& color, const QColor& background);
// `fill`, deepened (for a lighter ink) or lightened (for a darker one) just as far as `ink` needs
// to read on it at textMinimum; `fill` itself when it already does.
QColor readableFill(const QColor& fill, const QColor& ink);
// `color` as small text shows it on `palette`'s window and base, deepened or lightened as far as
// it needs to read at textMinimum on each. Opaque.
QColor readableText(const QColor& color, const QPalette& palette);

} // namespace vantorel::AlertContrast
