/*
 * Turns the definition's hex strings into colours, picks black or white text and a light or dark
 * scheme by luminance, and formats colours back to hex.
 */
#include "alert/AlertThemePalette.h"

#include "engine/ThemeRGB.h"

#include <QGuiApplication>
#include <QPalette>
#include <cmath>

namespace vantorel {

QColor AlertThemePalette::color(const QString& text)
{
    if (const auto rgb = ThemeRGB::fromHex(text))
        return QColor::fromRgbF(float(rgb->red), float(rgb->green), float(rgb->blue), 1.0f);
    return QGuiApplication::palette().color(QPalette::WindowText);
}

QColor AlertThemePalette::accentForeground() const
{
    const auto rgb = ThemeRGB::fromHex(definition.accent);
    if (!rgb) return Qt::black;
    // At exactly the threshold the accent gets white text.
    return rgb->luminance() > luminanceThreshold ? QColor(Qt::black) : QColor(Qt::white);
}

AlertColorScheme AlertThemePalette::colorScheme() const
{
    const auto rgb = ThemeRGB::fromHex(definition.background);
    if (!rgb) return AlertColorScheme::light;
    // A background at exactly the threshold counts as light.
    return rgb->luminance() < luminanceThreshold ? AlertColorScheme::dark : AlertColorScheme::light;
}

std::optional<QString> AlertThemePalette::hex(const QColor& color)
{
    if (!color.isValid()) return std::nullopt;
    // Extended RGB can lie outside 0 to 1, hence the clamp; a non-finite component becomes 0.
    const QColor rgb = color.toExtendedRgb();
    auto channel = [](float component) {
        const double c = std::isfinite(component) ? std::clamp(double(component), 0.0, 1.0) : 0.0;
        // 0.5 gives 127.5, rounded to 128, written "80".
        return int(std::round(c * 255));
    };
    return QStringLiteral("#%1%2%3")
        .arg(channel(rgb.redF()), 2, 16, QLatin1Char('0'))
        .arg(channel(rgb.greenF()), 2, 16, QLatin1Char('0'))
        .arg(channel(rgb.blueF()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace vantorel
