/*
 * Checks that MenuArrow::apply makes room for a menu arrow on a tool button and that the arrow is
 * drawn level with the label's line. The helper inkRows scans a grabbed image from a given column
 * rightwards for pixels far from the face colour and returns the first and last rows that hold
 * them. The test runs for the text-beside-icon and text-only styles, compares the size hint before
 * and after apply, then checks that the midpoint of the ink found from the arrow's rectangle sits
 * at the button's middle.
 */
#include "ui/MenuArrow.h"

#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

// The rows of `image` between `left` and its right edge that hold ink: pixels far from the
// button's own face colour.
std::pair<int, int> inkRows(const QImage& image, int left)
{
    // The face colour is sampled at column 2 on the middle row, and every other pixel is compared
    // with it.
    const QColor face = image.pixelColor(2, image.height() / 2);
    // top starts past the last row and bottom at -1, so if no pixel qualifies bottom stays below
    // top, which the test reads as no arrow drawn.
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = left; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The distance sums the three channel differences, from 0 up to 765; black on white
            // gives 765, well over the threshold of 150.
            const int distance = std::abs(c.red() - face.red()) + std::abs(c.green() - face.green())
                + std::abs(c.blue() - face.blue());
            if (distance > 150) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    return { top, bottom };
}

TEST(MenuArrow, TheArrowOfAMenuButtonSitsAfterItsLabelOnTheTextLine)
{
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    for (const Qt::ToolButtonStyle style : { Qt::ToolButtonTextBesideIcon, Qt::ToolButtonTextOnly }) {
        SCOPED_TRACE(int(style));
        QToolButton button;
        button.setText(QStringLiteral("Preview alert"));
        button.setToolButtonStyle(style);
        button.setMenu(&menu);
        button.setPopupMode(QToolButton::InstantPopup);
        // The width is taken before apply so the check below measures only what apply added.
        const int plainWidth = button.sizeHint().width();
        MenuArrow::apply(&button);
        EXPECT_GE(button.sizeHint().width(), plainWidth + MenuArrow::width) << "no room for the arrow";
        // A fixed height of 32 gives a known middle row, 16, to measure the arrow against.
        button.resize(button.sizeHint().width(), 32);
        const QImage image = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect arrow = MenuArrow::arrowRect(button.rect());
        // Scanning starts one column left of the arrow's rectangle, so ink on its left edge is
        // counted too.
        const auto [top, bottom] = inkRows(image, arrow.left() - 1);
        ASSERT_GE(bottom, top) << "no arrow drawn";
        // With a height of 32 the midpoint of the ink rows must lie between 14 and 18.
        EXPECT_LE(std::abs((top + bottom) / 2 - button.height() / 2), 2) << top << ".." << bottom;
    }
}

} // namespace
} // namespace vantorel
