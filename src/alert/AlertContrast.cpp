#include "alert/AlertContrast.h"

#include "engine/ThemeRGB.h"

namespace vantorel::AlertContrast {

namespace {

ThemeRGB rgb(const QColor& c)
{
    const QColor s = c.toRgb();
    return ThemeRGB { s.redF(), s.greenF(), s.blueF() };
}

double luminance(const QColor& c)
{
    return rgb(c).luminance();
}

QColor mixed(const QColor& from, const QColor& to, double share)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    const auto channel = [share](float x, float y) { return float(x + (y - x) * share); };
    return QColor::fromRgbF(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()),
        channel(a.blueF(), b.blueF()), a.alphaF());
}

} // namespace

double ratio(const QColor& a, const QColor& b)
{
    return rgb(a).contrast(rgb(b));
}

QColor over(const QColor& color, const QColor& background)
{
    QColor opaque = mixed(background, color, color.toRgb().alphaF());
    opaque.setAlphaF(1);
    return opaque;
}

QColor readableFill(const QColor& fill, const QColor& ink)
{
    if (ratio(fill, ink) >= textMinimum) return fill;
    // Towards black under a light ink, towards white under a dark one: the hue stays, and black
    // or white always reads. The smallest step that reads, to a hundredth.
    const QColor end = luminance(ink) > luminance(fill) ? QColor(Qt::black) : QColor(Qt::white);
    for (int step = 1; step < 100; ++step) {
        const QColor candidate = mixed(fill, end, step / 100.0);
        if (ratio(candidate, ink) >= textMinimum) return candidate;
    }
    return mixed(fill, end, 1);
}

} // namespace vantorel::AlertContrast
