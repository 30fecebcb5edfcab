/*
 * Button padding, and the painting of its rounded fill and accent border.
 */
#include "alert/AlertThemeButtonStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace vantorel {

QMargins AlertThemeButtonStyle::padding(bool largeControl)
{
    return largeControl ? QMargins(22, 12, 22, 12) : QMargins(14, 8, 14, 8);
}

void AlertThemeButtonStyle::paintBackground(QPainter& painter, const QRectF& rect, bool pressed) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, cornerRadius, cornerRadius);
    painter.fillPath(shape, fillColor());
    const qreal width = borderWidth(pressed);
    // Insetting by half the pen width keeps the stroke inside `rect`; pressed, 3 wide, the path
    // shrinks by 1.5 and its radius drops to 10.5 to follow the outer curve.
    const qreal inset = width / 2;
    QPainterPath border;
    border.addRoundedRect(
        rect.adjusted(inset, inset, -inset, -inset), cornerRadius - inset, cornerRadius - inset);
    painter.strokePath(border, QPen(theme.accent(), width));
    painter.restore();
}

} // namespace vantorel
