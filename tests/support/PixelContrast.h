#pragma once

#include "ui/ColorContrast.h"

#include <QColor>
#include <QImage>
#include <string>

class QRect;
class QRegion;
class QWidget;

// Measuring a picture of a window as a user sees it: the contrast of its colours
// (ui/ColorContrast) and which colours its pixels show.
namespace vantorel::test {

// The contrast ratio between two pixels of a picture.
inline double pixelContrast(QRgb a, QRgb b)
{
    return contrast(QColor(a), QColor(b));
}

// `window` as it shows once the events waiting are handled, in opaque pixels (its own pixels,
// at its device pixel ratio).
QImage picture(QWidget* window);

// The colour most pixels of `pixels` show: what something small is drawn on.
QRgb commonest(const QImage& picture, const QRegion& pixels);

// The pixel of `area` (in the picture's own pixels) farthest in contrast from `fill`, and that
// contrast: text or a symbol drawn there as it shows, smoothing and all.
struct Ink {
    QColor color;
    double contrast = 1;
};
Ink strongest(const QImage& picture, const QRect& area, const QColor& fill);

// A mark's colour (a symbol, a chevron, the filled part of a slider) aims a tenth above 3:1, so
// that its thin strokes still show at 3:1 once smoothed; where a stroke covers a pixel whole, the
// mark shows that colour.
inline constexpr double markContrast = 3.0 * 1.1;

// A small mark drawn in `area` of a picture: what it is drawn on (the colour most pixels of a band
// `margin` wide round it show) and its strongest pixel there.
struct Mark {
    QColor ground;
    Ink ink;
    // "#rrggbb on #rrggbb", for a failure's message.
    std::string said() const;
};
Mark mark(const QImage& picture, const QRect& area, int margin = 4);
// `widget`'s own rectangle, in the pixels of a picture of `window` (which holds it).
QRect areaIn(const QWidget* window, const QWidget* widget);

} // namespace vantorel::test
