/*
 * Colour arithmetic for theme colours. It parses '#RRGGBB' into channels from 0 to 1 and computes
 * sRGB relative luminance and contrast ratio. readableAgainst builds on mixed and contrast, moving
 * a colour towards black or white in hundredths until it reaches a required contrast.
 */
#include "engine/ThemeRGB.h"


#include <algorithm>
#include <cmath>

namespace vantorel {

std::optional<ThemeRGB> ThemeRGB::fromHex(const QString& text)
{
    // Seven code units of which six are hex digits is exactly seven characters; anything else fails.
    if (text.size() != 7 || text[0] != u'#')
        return std::nullopt;
    unsigned value = 0;
    for (qsizetype i = 1; i < 7; ++i) {
        const QChar c = text[i];
        unsigned digit;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - '0';
        else if (c >= u'a' && c <= u'f')
            digit = c.unicode() - 'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c.unicode() - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    // '#FF8000' accumulates to 0xFF8000, which splits into 1, 128/255 (about 0.502) and 0.
    return ThemeRGB { ((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0 };
}

double ThemeRGB::luminance() const
{
    // Undoes the sRGB transfer curve: linear below 0.04045, a 2.4 power above it.
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

double ThemeRGB::contrast(const ThemeRGB& other) const
{
    const double a = luminance();
    const double b = other.luminance();
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

ThemeRGB ThemeRGB::mixed(const ThemeRGB& other, double share) const
{
    const auto channel = [share](double x, double y) { return x + (y - x) * share; };
    return ThemeRGB { channel(red, other.red), channel(green, other.green), channel(blue, other.blue) };
}

ThemeRGB ThemeRGB::readableAgainst(const ThemeRGB& other, double minimum) const
{
    if (contrast(other) >= minimum) return *this;
    // Black or white always reads best; the smallest step towards it that is enough.
    const ThemeRGB end = other.luminance() > luminance() ? ThemeRGB { 0, 0, 0 } : ThemeRGB { 1, 1, 1 };
    for (int step = 1; step < 100; ++step) {
        const ThemeRGB candidate = mixed(end, step / 100.0);
        if (candidate.contrast(other) >= minimum) return candidate;
    }
    // Even 99 hundredths fell short, so the pure end colour is returned.
    return end;
}

} // namespace vantorel
