/*
 * A push button that draws its style's bevel and then a rounded swatch of the stored colour.
 * setColor repaints only when the colour actually changes, and it puts the colour's upper-case hex
 * code in the accessible description.
 */
#include "settings/ColorWell.h"

#include "ui/KitLook.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace vantorel {

ColorWell::ColorWell(const QString& name, QWidget* parent)
    : QPushButton(parent)
{
    setAccessibleName(name);
    setToolTip(name);
}

void ColorWell::setColor(const QColor& color)
{
    if (m_color == color) return;
    m_color = color;
    setAccessibleDescription(color.name(QColor::HexRgb).toUpper());
    update();
}

QSize ColorWell::sizeHint() const
{
    // With the 5-pixel inset in paintEvent, this size leaves a 34 by 14 swatch.
    return { 44, 24 };
}

void ColorWell::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    // The swatch inside the button's frame, outlined so that a colour like the window's still shows.
    const QRectF swatch = QRectF(rect()).adjusted(5, 5, -5, -5);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(KitLook::separator(palette()), 1));
    painter.setBrush(m_color);
    painter.drawRoundedRect(swatch, 3, 3);
}

} // namespace vantorel
