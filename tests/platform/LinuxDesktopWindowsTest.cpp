#include "platform/linux/LinuxDesktopWindows.h"
#include "platform/linux/QtScreens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

TEST(QtScreensTest, ListsThePrimaryScreenFirstByName)
{
    QtScreens screens;
    const QList<ScreenInfo> list = screens.screens();
    ASSERT_EQ(list.size(), QGuiApplication::screens().size());
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.first().name, QGuiApplication::primaryScreen()->name());
    EXPECT_EQ(list.first().frame, QGuiApplication::primaryScreen()->geometry());
    EXPECT_EQ(QtScreens::screenNamed(list.first().name), QGuiApplication::primaryScreen());
    EXPECT_EQ(QtScreens::screenNamed(QStringLiteral("no such screen")), nullptr);
}

TEST(LinuxDesktopWindowsTest, APanelCoversItsScreenWithoutAWindowManagerToAsk)
{
    LinuxDesktopWindows windows;
    QtScreens screens;
    const ScreenInfo screen = screens.screens().first();
    QWidget panel(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    windows.presentPanel(&panel, screen);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.isFullScreen());
    EXPECT_EQ(panel.geometry(), screen.frame);
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    // Only X11 says which application is in front; elsewhere nothing is recorded or handed back.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        EXPECT_FALSE(windows.frontmostApplication());
        windows.activate({ .window = 42, .processId = 1 });
    }
}

} // namespace
} // namespace vantorel
