#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;
class QWidget;

namespace vantorel {

// The look and the place of a small window that opens from a control. It is a panel in the
// window colour with a border, as the desktop frames its menus: rounded and with a soft shadow
// where a compositor can show what lies outside the panel, square without one (the corners would
// turn black). It opens under its control, inside the control's window where it fits there, and
// always on the control's screen.
class PopoverFrame {
public:
    static constexpr int radius = 10;
    static constexpr int shadow = 16;
    static constexpr int gap = 4;

    // Space kept around the content: the shadow where one is drawn, the border, and padding.
    static QMargins margins(bool composited, int padding);
    // Makes `popup` frameless, and see-through around its panel when `composited`. Call before it
    // is first shown.
    static void prepare(QWidget* popup, bool composited);
    // Draws the panel (and its shadow) over the whole of `popup`.
    static void paint(QWidget* popup, QPainter& painter, bool composited, bool increasedContrast);

    // Where a panel of `size` goes for a control at `anchor` (both in global coordinates): centred
    // under the control, or above it when the screen has no room below; moved inside `window`
    // where it fits there, and always inside `screen`.
    static QPoint place(const QRect& anchor, const QSize& size, const QRect& window, const QRect& screen);
};

} // namespace vantorel
