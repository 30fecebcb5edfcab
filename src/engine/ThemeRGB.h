#pragma once

#include <QString>
#include <optional>

namespace vantorel {

// An opaque colour read from "#RRGGBB", channels 0...1.
struct ThemeRGB {
    double red = 0;
    double green = 0;
    double blue = 0;

    // None unless the text is exactly "#" and six hexadecimal digits.
    static std::optional<ThemeRGB> fromHex(const QString& text);

    // Relative luminance (sRGB), 0 for black to 1 for white.
    double luminance() const;
    // Contrast ratio between two colours, 1 to 21, symmetric.
    double contrast(const ThemeRGB& other) const;

    bool operator==(const ThemeRGB&) const = default;
};

} // namespace vantorel
