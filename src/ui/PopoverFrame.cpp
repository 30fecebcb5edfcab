#include "ui/PopoverFrame.h"

#include "ui/KitLook.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>

namespace vantorel {

namespace {

// Keeps [start, start + length) inside [low, high): at the low end when it cannot fit.
int inside(int start, int length, int low, int high)
{
    return std::max(low, std::min(start, high - length));
}

} // namespace

QMargins PopoverFrame::margins(bool composited, int padding)
{
    const int edge = (composited ? shadow : 0) + 1 + padding;
    return { edge, edge, edge, edge };
}

void PopoverFrame::prepare(QWidget* popup, bool composited)
{
    popup->setWindowFlag(Qt::FramelessWindowHint, true);
    // The shadow is ours; a second one from the window system would sit around the margins.
    popup->setWindowFlag(Qt::NoDropShadowWindowHint, composited);
    popup->setAttribute(Qt::WA_TranslucentBackground, composited);
    popup->setAutoFillBackground(!composited);
}

void PopoverFrame::paint(QWidget* popup, QPainter& painter, bool composited, bool increasedContrast)
{
    const QPalette& palette = popup->palette();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor line = KitLook::separator(palette);
    line.setAlphaF(float(std::min(1.0, line.alphaF() * KitLook::borderOpacity(increasedContrast) * 1.6)));
    if (!composited) {
        painter.fillRect(popup->rect(), palette.color(QPalette::Window));
        painter.setPen(QPen(line, 1));
        painter.drawRect(QRectF(popup->rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        painter.restore();
        return;
    }
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(popup->rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRectF panel = QRectF(popup->rect()).adjusted(shadow, shadow, -shadow, -shadow);
    // A soft shadow, a little below the panel: rings that fade outwards.
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    const qreal strongest = dark ? 0.32 : 0.14;
    painter.setPen(Qt::NoPen);
    for (int ring = shadow; ring > 0; --ring) {
        const qreal t = 1.0 - qreal(ring) / shadow;
        painter.setBrush(QColor::fromRgbF(0, 0, 0, float(strongest * t * t / 4)));
        const QRectF r = panel.adjusted(-ring, -ring + 3, ring, ring + 3);
        painter.drawRoundedRect(r, radius + ring, radius + ring);
    }
    QPainterPath shape;
    shape.addRoundedRect(panel, radius, radius);
    painter.fillPath(shape, palette.color(QPalette::Window));
    painter.setPen(QPen(line, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.restore();
}

QPoint PopoverFrame::place(const QRect& anchor, const QSize& size, const QRect& window, const QRect& screen)
{
    int x = anchor.center().x() + 1 - size.width() / 2;
    // Inside the window when it is wide enough, and on the screen in any case.
    if (window.isValid() && size.width() <= window.width())
        x = inside(x, size.width(), window.left(), window.right() + 1);
    x = inside(x, size.width(), screen.left(), screen.right() + 1);

    int y = anchor.bottom() + 1 + gap;
    if (y + size.height() > screen.bottom() + 1) {
        const int above = anchor.top() - gap - size.height();
        // Above the control where that fits; else as low as the screen allows.
        y = above >= screen.top() ? above : inside(y, size.height(), screen.top(), screen.bottom() + 1);
    }
    return { x, y };
}

} // namespace vantorel
