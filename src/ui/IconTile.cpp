/*
 * Paints an icon tile: a rounded square in the tile's colour, with a vertical gradient, and the
 * symbol's white pixmap centred on it. The widget's fixed size is the tile size rounded up.
 * setSymbol repaints only when the symbol or colour actually changes.
 */
#include "ui/IconTile.h"

#include "ui/Symbol.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace vantorel {

IconTile::IconTile(QString symbol, QColor color, qreal size, QWidget* parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_color(std::move(color))
    , m_size(size)
{
    // Rounding up lets a fractional size fit whole. For example, 30.5 gives a 31-pixel widget.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
}

void IconTile::setSymbol(const QString& symbol, const QColor& color)
{
    if (symbol == m_symbol && color == m_color) return;
    m_symbol = symbol;
    m_color = color;
    update();
}

QSize IconTile::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return { side, side };
}

void IconTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The tile is centred in the widget. With a size of 30.5 in a 31-pixel widget, it starts at
    // 0.25.
    const QRectF tile((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    QPainterPath shape;
    shape.addRoundedRect(tile, cornerRadius(), cornerRadius());
    // The standard gradient: a little lighter at the top, a little darker at the bottom.
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, m_color.lighter(112));
    fill.setColorAt(1, m_color.darker(108));
    painter.fillPath(shape, fill);
    // At the default size of 30, the point size is 14.4, so the glyph is 19.2 pixels.
    const qreal glyph = symbolPointSize() * 4.0 / 3.0; // points to pixels at 96 dpi
    const QPixmap image = Symbol::pixmap(m_symbol, glyph, Qt::white, devicePixelRatioF());
    if (!image.isNull()) {
        // Offsets by half the glyph size, so a glyph-sized square sits centred on the tile.
        const QPointF origin = tile.center() - QPointF(glyph / 2, glyph / 2);
        painter.drawPixmap(origin, image);
    }
}

} // namespace vantorel
