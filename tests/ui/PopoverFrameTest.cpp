/*
 * Tests two static members of PopoverFrame. place returns the top-left corner for a popover of a
 * given size, from the rectangle of the control it opens from, the window's rectangle and the
 * screen's. paint draws the panel for a widget into a painter, leaving a margin of
 * PopoverFrame::shadow around it when composited. The placement cases are a table of anchors,
 * windows and expected points. The drawing test paints into a transparent image and probes single
 * pixels for fill, border, clear corner and shadow.
 */
#include "ui/PopoverFrame.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

TEST(PopoverFrame, OpensUnderItsControlInsideTheWindowAndAlwaysOnTheScreen)
{
    // A 1920×1080 screen with a 32-pixel panel at the bottom; a 360×300 popover.
    const QRect screen(0, 0, 1920, 1048);
    const QSize size(360, 300);
    // The expected points work out as follows. Centred: anchor centre 550 minus half of 360 gives
    // 370, and the top 200 + 30 + 4 gives 234, a 4-pixel gap under the control. Right edge: window
    // right 1100 − 360 = 740. Left edge: the window's left, 100. Off-screen cases: screen right
    // 1920 − 360 = 1560. Above: 900 − 4 − 300 = 596.
    const struct {
        const char* name;
        QRect anchor;
        QRect window;
        QPoint expected;
    } cases[] = {
        { "room everywhere: centred under the control", QRect(500, 200, 100, 30), QRect(100, 100, 1000, 800),
            QPoint(370, 234) },
        { "control at the window's right edge: kept inside the window", QRect(1000, 200, 90, 30),
            QRect(100, 100, 1000, 800), QPoint(740, 234) },
        { "control at the window's left edge", QRect(110, 200, 90, 30), QRect(100, 100, 1000, 800),
            QPoint(100, 234) },
        { "window narrower than the popover: centred, on the screen", QRect(1800, 200, 90, 30),
            QRect(1700, 100, 220, 800), QPoint(1560, 234) },
        { "window past the screen's right edge: the screen wins", QRect(1850, 200, 90, 30),
            QRect(1500, 100, 600, 800), QPoint(1560, 234) },
        { "no room below: above the control", QRect(500, 900, 100, 30), QRect(100, 100, 1000, 900),
            QPoint(370, 596) },
    };
    // SCOPED_TRACE labels any failure inside the loop with the case's name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PopoverFrame::place(c.anchor, size, c.window, screen), c.expected);
    }
    // A screen of its own coordinates, left of the primary one.
    EXPECT_EQ(PopoverFrame::place(QRect(-60, 200, 50, 30), size, QRect(-400, 100, 400, 600), QRect(-1280, 0, 1280, 1024)),
        QPoint(-360, 234));
    // A small screen with room neither below nor above: as low as the screen allows.
    EXPECT_EQ(PopoverFrame::place(QRect(100, 200, 20, 20), size, QRect(), QRect(0, 0, 320, 480)), QPoint(0, 180));
    // Here the 360×700 popover is larger than the 320×480 screen both ways, so it is pinned at the
    // screen's origin. In the case before, 480 − 300 = 180 is the lowest top that still fits.
    EXPECT_EQ(PopoverFrame::place(QRect(10, 10, 20, 20), QSize(360, 700), QRect(), QRect(0, 0, 320, 480)), QPoint(0, 0))
        << "larger than the screen: its top-left corner stays on it";
}

// The panel's border and fill, and outside it the shadow where a compositor shows it, or the
// whole window as the panel without one.
TEST(PopoverFrame, DrawsABorderedPanelAndAShadowOnlyWhereComposited)
{
    QWidget popup;
    popup.resize(200, 120);
    QPalette palette = popup.palette();
    palette.setColor(QPalette::Window, QColor(250, 250, 250));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
    popup.setPalette(palette);
    for (const bool composited : { true, false }) {
        SCOPED_TRACE(composited ? "composited" : "without a compositor");
        // The image starts fully transparent, so any pixel paint leaves alone still reads alpha 0.
        QImage image(popup.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        PopoverFrame::paint(&popup, painter, composited, false);
        painter.end();
        // With a compositor the panel is inset by the shadow margin, so its top border lies at row
        // shadow; without one the border lies at row 0.
        const int edge = composited ? PopoverFrame::shadow : 0;
        EXPECT_EQ(image.pixelColor(100, 60), QColor(250, 250, 250)) << "the panel in the window colour";
        const QColor border = image.pixelColor(100, edge);
        EXPECT_LT(border.lightness(), 240) << "a visible border at the panel's edge";
        if (composited) {
            EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "the window's corner stays clear";
            // Row 120 − edge + 4 is four pixels below the panel's bottom edge, inside the shadow
            // margin.
            EXPECT_GT(image.pixelColor(100, 120 - edge + 4).alpha(), 0) << "a shadow under the panel";
        } else {
            // Column 0 on the middle row lies at the window's very edge, which without a
            // compositor must already be the opaque panel.
            EXPECT_EQ(image.pixelColor(0, 60).alpha(), 255) << "square and opaque to the edge";
        }
    }
}

} // namespace
} // namespace vantorel
