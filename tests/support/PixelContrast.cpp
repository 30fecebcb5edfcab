/*
 * Takes opaque pictures of windows and measures the colours in them. `commonest` counts the
 * colours in a region and `strongest` finds the pixel farthest in contrast from a given fill.
 * `mark` chains the two: the ground is the commonest colour of a band round the area, then the
 * strongest pixel inside is measured against that ground. `areaIn` turns a widget's logical
 * rectangle into the picture's device pixels so that it can feed these functions.
 */
#include "support/PixelContrast.h"

#include "ui/ColorContrast.h"

#include <QApplication>
#include <QHash>
#include <QtMath>
#include <QRegion>
#include <QWidget>

namespace vantorel::test {

QImage picture(QWidget* window)
{
    // Pending events are handled first so that the grab shows the window's latest state.
    QApplication::processEvents();
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRgb commonest(const QImage& picture, const QRegion& pixels)
{
    QHash<QRgb, int> counts;
    for (const QRect& rect : pixels & picture.rect())
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) ++counts[picture.pixel(x, y) | 0xff000000u];
    QRgb most = 0;
    int seen = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > seen || (it.value() == seen && it.key() < most)) {
            most = it.key();
            seen = it.value();
        }
    return most;
}

Ink strongest(const QImage& picture, const QRect& area, const QColor& fill)
{
    const ThemeRGB ground = themeRGB(fill);
    QHash<QRgb, double> seen;
    // It starts at the fill at contrast 1, so an area with nothing above 1 returns the fill
    // itself.
    Ink ink { fill, 1 };
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y) | 0xff000000u;
            auto known = seen.constFind(pixel);
            // Each distinct colour's contrast is computed once and cached.
            if (known == seen.cend()) known = seen.insert(pixel, themeRGB(QColor(pixel)).contrast(ground));
            if (*known > ink.contrast) ink = { QColor(pixel), *known };
        }
    return ink;
}

std::string Mark::said() const
{
    return (ink.color.name() + QStringLiteral(" on ") + ground.name()).toStdString();
}

Mark mark(const QImage& picture, const QRect& area, int margin)
{
    // The band is the area grown by `margin` minus the area: a 10x10 area with margin 4 leaves
    // 18x18 - 100 = 224 pixels.
    const QColor ground(commonest(picture, QRegion(area.adjusted(-margin, -margin, margin, margin)) - QRegion(area)));
    return { ground, strongest(picture, area, ground) };
}

QRect areaIn(const QWidget* window, const QWidget* widget)
{
    const qreal ratio = window->devicePixelRatioF();
    const QRect logical(widget->mapTo(window, QPoint()), widget->size());
    // The origin is floored and the size is ceiled, so the whole widget is covered: at ratio 1.5,
    // x 3 becomes 4 and width 5 becomes 8.
    return QRect(QPoint(qFloor(logical.x() * ratio), qFloor(logical.y() * ratio)),
        QSize(qCeil(logical.width() * ratio), qCeil(logical.height() * ratio)));
}

} // namespace vantorel::test
