#include "platform/Clock.h"
#include "platform/linux/DesktopWindowMaterial.h"
#include "support/FakeDisplayPrefs.h"

#include <QSignalSpy>
#include <QWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

TEST(Clock, TimersFireOnceAndCancelWithTheirHandle)
{
    const Clock& clock = Clock::standard();
    const double start = clock.monotonic();
    int fired = 0, cancelled = 0;
    auto keep = clock.after(0.02, [&] { ++fired; });
    auto drop = clock.after(0.02, [&] { ++cancelled; });
    drop.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired == 1; }, 2000));
    QTest::qWait(50);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_GE(clock.monotonic() - start, 0.02);
}

TEST(Clock, ActionMayDropItsOwnHandle)
{
    const Clock& clock = Clock::standard();
    std::unique_ptr<Clock::Timer> handle;
    bool ran = false;
    handle = clock.after(0, [&] {
        handle.reset();
        ran = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 2000));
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
