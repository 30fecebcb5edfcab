// An alert on a screen too short for it, pictured into the build folder (tests/alert/screenshots)
// as it opens. The pictures of every tone, surface and theme are the picture program's.
#include "OverlayPictureFixture.h"
#include "support/FullyShown.h"

#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

class OverlayScreenshotTest : public OverlayPictureFixture { };

// The column scrolls, without bars, and every part of the alert can be brought into view: the
// title as it opens, the actions and the footer at the end.
TEST_F(OverlayScreenshotTest, OnASmallScreenTheAlertScrollsToEveryControl)
{
    defaults.setString(QStringLiteral("alertAppearance"), QStringLiteral("light"));
    auto shown = panel(sample(AlertTone::startingNow, AlertPriority::urgent), QSize(640, 520), 1);
    save(picture(*shown), QStringLiteral("640x520"));
    QScrollBar* bar = shown->findChild<QScrollArea*>(QStringLiteral("alertScroll"))->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the alert is taller than the screen";
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(fullyShown(shown->findChild<QWidget*>(QStringLiteral("alertTitle"))));
    bar->setValue(bar->maximum());
    for (const char* name : { "alertTitle", "joinButton", "dismissButton", "snoozeButton", "alertFooter" })
        EXPECT_TRUE(fullyShown(shown->findChild<QWidget*>(QString::fromLatin1(name)))) << name;
}

} // namespace
} // namespace vantorel::test
