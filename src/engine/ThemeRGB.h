#pragma once

#include <QString>
#include <optional>

namespace vantorel {

// An opaque colour read from "#RRGGBB", channels 0...1.
struct ThemeRGB {
    double red = 0;
    double green = 0;
    double blue = 0;

    // Small text reads at this contrast or more on what it is drawn on (WCAG AA).
    static constexpr double textContrast = 4.5;

    // None unless the text is exactly "#" and six hexadecimal digits.
    static std::optional<ThemeRGB> fromHex(const QString& text);

    // Relative luminance (sRGB), 0 for black to 1 for white.
    double luminance() const;
    // Contrast ratio between two colours, 1 to 21, symmetric.
    double contrast(const ThemeRGB& other) const;

    // This colour moved `share` (0...1) of the way to `other`; also what `other` drawn at that
    // opacity over this colour shows.
    ThemeRGB mixed(const ThemeRGB& other, double share) const;
    // This colour deepened towards black (beside a lighter `other`) or lightened towards white
    // (beside a darker one) just as far as it needs to reach `minimum` contrast with `other`, to
    // a hundredth of the way; itself when it already does. The hue stays.
    ThemeRGB readableAgainst(const ThemeRGB& other, double minimum) const;

    bool operator==(const ThemeRGB&) const = default;
};

} // namespace vantorel
