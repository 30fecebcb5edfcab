#pragma once

#include "alert/AlertColorScheme.h"
#include "engine/AlertThemeDefinition.h"

#include <QColor>
#include <QMetaType>
#include <optional>

namespace vantorel {

// The colours an alert draws a custom theme with, derived on demand from its definition.
struct AlertThemePalette {
    // Accents above this luminance get black text; backgrounds below it are dark.
    static constexpr double luminanceThreshold = 0.179;

    AlertThemeDefinition definition;

    QColor background() const { return color(definition.background); }
    QColor foreground() const { return color(definition.text); }
    QColor accent() const { return color(definition.accent); }
    // Black or white, whichever reads on the accent; black when the accent does not parse.
    QColor accentForeground() const;
    // Dark for a dark background; light when it does not parse.
    AlertColorScheme colorScheme() const;

    // `color` as "#RRGGBB" (components clamped to 0...1, rounded half away from zero); none for a
    // colour without an sRGB form.
    static std::optional<QString> hex(const QColor& color);

    bool operator==(const AlertThemePalette&) const = default;

private:
    // An unparsable colour draws as the primary text colour.
    static QColor color(const QString& text);
};

} // namespace vantorel

Q_DECLARE_METATYPE(vantorel::AlertThemePalette)
