#pragma once

#include "alert/AlertThemePalette.h"

#include <QColor>
#include <QMargins>
#include <QRectF>

class QPainter;

namespace vantorel {

// How an alert button looks while a custom theme is active: a rounded shape filled with the
// accent (prominent) or the theme background, an accent border that thickens while pressed, and
// dimmed when disabled. No other pressed colour and no animation.
struct AlertThemeButtonStyle {
    static constexpr qreal cornerRadius = 12;

    AlertThemePalette theme;
    bool prominent = false;

    // Space around the label: 22 by 12 for large controls, 14 by 8 otherwise.
    static QMargins padding(bool largeControl);
    QColor textColor() const { return prominent ? theme.accentForeground() : theme.foreground(); }
    QColor fillColor() const { return prominent ? theme.accent() : theme.background(); }
    static qreal borderWidth(bool pressed) { return pressed ? 3 : 1; }
    static qreal opacity(bool enabled) { return enabled ? 1 : 0.55; }

    // Fills and strokes the button's shape in `rect` (the border lies inside the rect).
    void paintBackground(QPainter& painter, const QRectF& rect, bool pressed) const;
};

} // namespace vantorel
