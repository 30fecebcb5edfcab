#include "app/VantorelApp.h"
#include "platform/SingleInstance.h"
#include "platform/UserDefaults.h"
#include "support/FakeClock.h"
#include "support/FakeDesktopWindows.h"
#include "support/FakeDisplayPrefs.h"
#include "support/FakeScreens.h"
#include "support/FakeSoundDevice.h"
#include "support/FakeUrlOpener.h"
#include "support/FakeWindowMaterial.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {

// The application started inside the test's process, with its settings, runtime folder and
// buses inside a temporary folder and doubles of the desktop, so that it reaches nothing of the
// machine's.
class StartedApplication : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        for (const char* folder : { "config", "data", "cache", "runtime", "calendars" })
            QDir(m_home.path()).mkpath(folder);
        QFile::setPermissions(m_home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath("data").toUtf8());
        qputenv("XDG_CACHE_HOME", m_home.filePath("cache").toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_home.filePath("runtime").toUtf8());
        qputenv("VANTOREL_CALENDAR_DIR", m_home.filePath("calendars").toUtf8());
        qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + m_home.filePath("no-session-bus")).toUtf8());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + m_home.filePath("no-system-bus")).toUtf8());
    }

    AlertOverlay::Services desktop()
    {
        return { .screens = m_screens,
            .windows = m_windows,
            .opener = m_opener,
            .prefs = m_prefs,
            .material = m_material,
            .sound = m_sound };
    }

    QTemporaryDir m_home;
    test::FakeScreens m_screens;
    test::FakeDesktopWindows m_windows;
    test::FakeUrlOpener m_opener;
    test::FakeDisplayPrefs m_prefs;
    test::FakeWindowMaterial m_material;
    test::FakeClock m_clock;
    test::FakeSoundDevice m_sound { &m_clock };
};

} // namespace

TEST_F(StartedApplication, WithoutATrayTheMainWindowIsRequestedAtStartAndOnEveryBareLaunch)
{
    const struct {
        const char* desktop;
        bool trayAvailable;
        int requestsAtStart;
    } cases[] = {
        { "no tray host", false, 1 },
        { "a tray host", true, 0 },
    };
    // One settings store for both launches, as the user's file would be.
    UserDefaults defaults { QString() };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop);
        VantorelApp app(defaults, [this] { return desktop(); });
        app.setTrayAvailability([&c] { return c.trayAvailable; });
        QSignalSpy requested(&app, &VantorelApp::mainWindowRequested);
        ASSERT_TRUE(app.start({}));
        EXPECT_EQ(requested.size(), c.requestsAtStart);

        // A second launch without arguments asks for the window; one with a link does not.
        SingleInstance second;
        ASSERT_EQ(second.forwardToRunning({}), SingleInstance::Handover::taken);
        // Possibly already while the launch waited for the answer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return requested.size() == c.requestsAtStart + 1; }, 3000));
        EXPECT_EQ(requested.size(), c.requestsAtStart + 1);
        SingleInstance third;
        ASSERT_EQ(third.forwardToRunning({ "vantorel://auth?state=s&code=c" }), SingleInstance::Handover::taken);
        QTest::qWait(300);
        EXPECT_EQ(requested.size(), c.requestsAtStart + 1);
    }
}
