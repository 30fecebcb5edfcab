/*
 * Checks that WindowFit::fitted places a window's content rectangle so that the content plus its
 * title-bar margins sit inside a screen's free area. It moves the window where moving is enough
 * and shrinks it down to its minimum size where it is not. The table shows that a minimum taller
 * than the room still wins, and that only the screen's own free height caps it.
 */
#include "ui/WindowFit.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

// Each case runs on a 1366×768 screen whose free area spans y 32 to 768 (736 pixels). For the
// shrink case, 800 + 30 exceeds 736, so the content becomes 736 − 30 = 706 tall and starts at 32 +
// 30 = 62.
TEST(WindowFit, AWindowIsShrunkAndMovedIntoTheFreeAreaOfItsScreen)
{
    // A 1366×768 screen with a 32-pixel panel at the top; title bars of 30 pixels.
    const QRect available(0, 32, 1366, 736);
    const QMargins title(0, 30, 0, 0);
    const struct {
        const char* name;
        QRect content;
        QSize minimum;
        QRect expected;
    } cases[] = {
        { "fits: kept as it is", QRect(100, 100, 860, 600), QSize(760, 540), QRect(100, 100, 860, 600) },
        { "reaches below the bottom: moved up", QRect(100, 300, 860, 600), QSize(760, 540),
            QRect(100, 168, 860, 600) },
        { "taller than the free area: shrunk, title bar below the panel", QRect(100, 100, 860, 800),
            QSize(760, 540), QRect(100, 62, 860, 706) },
        { "wider and off the right edge", QRect(900, 100, 1600, 600), QSize(760, 540), QRect(0, 100, 1366, 600) },
        { "above the panel: moved down", QRect(10, 0, 600, 400), QSize(), QRect(10, 62, 600, 400) },
        { "minimum larger than the room: kept while the screen allows", QRect(0, 62, 800, 800), QSize(800, 720),
            QRect(0, 62, 800, 720) },
        { "minimum larger than the screen: the screen", QRect(0, 62, 800, 900), QSize(800, 900),
            QRect(0, 62, 800, 736) },
    };
    for (const auto& c : cases) {
        // Labels a failing EXPECT_EQ with the case name, since all cases share one assertion line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowFit::fitted(c.content, c.minimum, title, available), c.expected);
    }
}

// The free area starts at x 1920, so the result must be clamped to this screen's edges, not to the
// origin.
TEST(WindowFit, ASecondScreenUsesItsOwnCoordinates)
{
    const QRect right(1920, 0, 1280, 1024);
    // Worked example: the right edge is 2800 + 860 = 3660, past 3200, so x becomes 3200 − 860 =
    // 2340. The bottom is 600 + 680 = 1280, past 1024, so y becomes 1024 − 680 = 344.
    EXPECT_EQ(WindowFit::fitted(QRect(2800, 600, 860, 680), QSize(), QMargins(0, 30, 0, 0), right),
        QRect(2340, 344, 860, 680));
}

} // namespace
} // namespace vantorel
