#include "platform/Clock.h"
#include "platform/DesktopPalette.h"
#include "platform/linux/DesktopWindowMaterial.h"
#include "platform/linux/SessionPlatform.h"
#include "support/FakeDisplayPrefs.h"
#include "support/Patience.h"

#include <QApplication>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

TEST(Clock, TimersFireOnceAndCancelWithTheirHandle)
{
    const Clock clock;
    const double start = clock.monotonic();
    int fired = 0, cancelled = 0;
    auto keep = clock.after(0.02, [&] { ++fired; });
    auto drop = clock.after(0.02, [&] { ++cancelled; });
    drop.reset();
    EXPECT_TRUE(test::waitUntil([&] { return fired == 1; }));
    QTest::qWait(50);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_GE(clock.monotonic() - start, 0.02);
}

TEST(Clock, ActionMayDropItsOwnHandle)
{
    const Clock clock;
    std::unique_ptr<Clock::Timer> handle;
    bool ran = false;
    handle = clock.after(0, [&] {
        handle.reset();
        ran = true;
    });
    EXPECT_TRUE(test::waitUntil([&] { return ran; }));
    EXPECT_EQ(handle, nullptr);
}

TEST(DesktopWindowMaterial, WithoutACompositorWindowsStayOpaque)
{
    // The tests run on the offscreen platform: nothing composites there.
    DesktopWindowMaterial material;
    EXPECT_EQ(material.support(), WindowMaterial::Support::opaque);
    QWindow window;
    EXPECT_FALSE(material.setBlurBehind(&window, true));
}

TEST(DisplayPrefs, SignalsOnlyRealChanges)
{
    FakeDisplayPrefs prefs;
    QSignalSpy spy(&prefs, &DisplayPrefs::lowPowerChanged);
    prefs.setLowPower(false);
    EXPECT_EQ(spy.count(), 0);
    prefs.setLowPower(true);
    prefs.setLowPower(true);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().first().toBool(), true);
}

} // namespace
} // namespace vantorel::test

TEST(SessionPlatform, AWaylandSessionWithXWaylandRunsTheApplicationAsAnX11Client)
{
    const struct {
        const char* session;
        QStringList variables;
        QByteArray platform;
    } cases[] = {
        { "GNOME or KDE on Wayland", { "WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "XDG_SESSION_TYPE=wayland" }, "xcb" },
        { "Wayland, session type only", { "XDG_SESSION_TYPE=wayland", "DISPLAY=:1" }, "xcb" },
        { "Wayland without XWayland", { "WAYLAND_DISPLAY=wayland-0" }, "" },
        { "X11", { "DISPLAY=:0", "XDG_SESSION_TYPE=x11" }, "" },
        { "the user's own choice", { "WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "QT_QPA_PLATFORM=wayland" }, "" },
        { "no display at all", {}, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.session);
        QProcessEnvironment environment;
        for (const QString& variable : c.variables)
            environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        EXPECT_EQ(vantorel::SessionPlatform::choose(environment), c.platform);
    }
}

TEST(DesktopPalette, TheApplicationPaletteFollowsTheDesktopsColourSchemeLive)
{
    vantorel::test::FakeDisplayPrefs prefs;
    const QPalette original = QApplication::palette();
    const bool startedDark = vantorel::DesktopPalette::isDark(original);
    {
        vantorel::DesktopPalette follower(prefs);
        // A light desktop keeps Qt's palette when it is light already.
        EXPECT_EQ(vantorel::DesktopPalette::isDark(QApplication::palette()), false);
        if (!startedDark) {
            EXPECT_EQ(QApplication::palette(), original);
        }

        QWidget window; // a window that exists before the switch follows it too
        prefs.setDarkAppearance(true);
        QCoreApplication::processEvents();
        EXPECT_TRUE(vantorel::DesktopPalette::isDark(QApplication::palette()));
        EXPECT_TRUE(vantorel::DesktopPalette::isDark(window.palette()));
        EXPECT_LT(window.palette().color(QPalette::Base).lightnessF(), 0.5);
        EXPECT_GT(window.palette().color(QPalette::WindowText).lightnessF(), 0.5);

        prefs.setDarkAppearance(false);
        QCoreApplication::processEvents();
        EXPECT_FALSE(vantorel::DesktopPalette::isDark(window.palette()));
    }
    EXPECT_EQ(QApplication::palette(), original);
}

// A palette the application is given by a platform theme (qt6ct's dark scheme, say) is kept
// where the desktop says nothing of its colour scheme, and the desktop's appearance is taken from
// it; a desktop that says light or dark still decides. An edit of the theme's colours while the
// application runs is followed the same way.
TEST(DesktopPalette, APlatformThemesPaletteIsKeptWhereTheDesktopSaysNothing)
{
    const QPalette original = QApplication::palette();
    QPalette themeDark(QColor(60, 50, 50), QColor(34, 32, 32));
    themeDark.setColor(QPalette::Highlight, QColor(255, 215, 0));
    QPalette themeLight(QColor(250, 250, 240), QColor(255, 255, 250));
    themeLight.setColor(QPalette::Highlight, QColor(255, 215, 0));
    QApplication::setPalette(themeDark);
    const QPalette given = QApplication::palette();
    {
        vantorel::test::FakeDisplayPrefs prefs;
        QSignalSpy turned(&prefs, &vantorel::DisplayPrefs::darkAppearanceChanged);
        vantorel::DesktopPalette follower(prefs);
        QWidget window;
        EXPECT_EQ(QApplication::palette(), given) << "the theme's own palette, not a light one of ours";
        EXPECT_TRUE(prefs.darkAppearance());

        prefs.setDarkAppearance(false); // the desktop says light
        QCoreApplication::processEvents();
        EXPECT_FALSE(vantorel::DesktopPalette::isDark(window.palette()));
        prefs.setDarkAppearance(true); // and dark: the theme's palette is dark already
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::palette(), given);
        prefs.setDarkAppearanceUnstated();
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::palette(), given);

        // The user switches the theme to a light scheme while the application runs.
        turned.clear();
        QApplication::setPalette(themeLight);
        QCoreApplication::processEvents();
        EXPECT_FALSE(prefs.darkAppearance());
        EXPECT_EQ(turned.size(), 1);
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(255, 255, 250));
        EXPECT_EQ(window.palette().color(QPalette::Highlight), QColor(255, 215, 0));
        // Where the desktop says dark, a light theme palette gives way to the dark one of ours,
        // and comes back when it says nothing again.
        prefs.setDarkAppearance(true);
        QCoreApplication::processEvents();
        EXPECT_TRUE(vantorel::DesktopPalette::isDark(window.palette()));
        prefs.setDarkAppearanceUnstated();
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(255, 255, 250));
    }
    QApplication::setPalette(original);
}
