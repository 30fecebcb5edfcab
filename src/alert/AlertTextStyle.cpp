/*
 * Maps each named style to a standard pixel size, scales it by the desktop body font, and builds
 * fonts from the desktop font with that pixel size and a weight.
 */
#include "alert/AlertTextStyle.h"

#include <QGuiApplication>

namespace vantorel::AlertTextStyles {

double standardSize(AlertTextStyle style)
{
    switch (style) {
    case AlertTextStyle::largeTitle:
        return 26;
    case AlertTextStyle::title2:
        return 17;
    case AlertTextStyle::title3:
        return 15;
    case AlertTextStyle::headline:
    case AlertTextStyle::body:
        return 13;
    case AlertTextStyle::callout:
        return 12;
    case AlertTextStyle::subheadline:
        return 11;
    case AlertTextStyle::caption:
        return 10;
    }
    // Reached only for a value outside the enum, which falls back to the body size.
    return 13;
}

double scale()
{
    // The desktop's body font in pixels against the standard body size of 13 pixels.
    const QFont body = QGuiApplication::font();
    // A point-sized font is converted at 96 pixels per inch: 12 points is 16 pixels, giving a
    // scale of about 1.23.
    const double pixels = body.pixelSize() > 0 ? body.pixelSize() : body.pointSizeF() * 96.0 / 72.0;
    return pixels > 0 ? std::clamp(pixels / 13.0, 0.75, 3.0) : 1.0;
}

QFont scaledFont(double size, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(std::max(1, int(std::lround(size * scale()))));
    font.setWeight(weight);
    return font;
}

QFont font(AlertTextStyle style, QFont::Weight weight)
{
    // Headline at the default weight draws demibold; any explicit weight is kept.
    const QFont::Weight w
        = style == AlertTextStyle::headline && weight == QFont::Normal ? QFont::DemiBold : weight;
    return scaledFont(standardSize(style), w);
}

} // namespace vantorel::AlertTextStyles
