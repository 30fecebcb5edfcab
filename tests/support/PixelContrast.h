#pragma once

#include "ui/ColorContrast.h"

#include <QColor>
#include <QImage>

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

} // namespace vantorel::test
