#pragma once

#include <QColor>
#include <QPalette>

// The colours of what a user must see of a control: the edge and the state of a check box or
// radio button, and the ring round the control that keyboard focus is on. Each is made from the
// palette when it is drawn, so it follows a change of scheme.
namespace vantorel::ControlColors {

// What a user must see of a control shows at this contrast or more against what it is drawn on
// (WCAG AA).
inline constexpr double graphicContrast = 3.0;

// `color` as it shows on the window, deepened or lightened, keeping its hue, just as far as it
// needs to show at `minimum` on the window, in grouped content and, with `onButtons`, on a
// button. Opaque; unchanged where it already shows.
QColor showing(const QColor& color, const QPalette& palette, double minimum, bool onButtons);

// The edge of a check box or radio button that is off: the separator's grey (the text colour with
// increased contrast), as deep or light as it needs to show at graphicContrast once smoothed.
QColor edge(const QPalette& palette, bool increasedContrast);
// The accent as the colour of a shape: the fill of a check box or radio button that is on, the
// focus ring. As deep or light as it needs to show at graphicContrast.
QColor accent(const QPalette& palette);
// A symbol that carries a state (a check, a warning mark) in `color`, keeping its hue: as deep or
// light as it needs to show at graphicContrast once smoothed, on the window and in grouped content.
QColor stateSymbol(const QColor& color, const QPalette& palette);
// `color` for a symbol whose strongest pixel covers only `coverage` (0 to 1) of it, as thin strokes
// at a small size do: as deep or light, keeping its hue, as that pixel needs to show as a
// stateSymbol's colour does, on the window and in grouped content.
QColor thinSymbol(const QColor& color, const QPalette& palette, double coverage);
// The mark on a control that is on (a check, a dot): the accent's text colour where it shows at
// graphicContrast on `fill`, else black or white, whichever shows more.
QColor mark(const QPalette& palette, const QColor& fill);

} // namespace vantorel::ControlColors
