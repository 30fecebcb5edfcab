#include "app/VantorelApp.h"
#include "platform/SingleInstance.h"
#include "platform/UserDefaults.h"
#include "support/FakeCrashReporter.h"
#include "support/ModelHarness.h"
#include "support/Patience.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {

// The application started inside the test's process, with its settings, runtime folder and
// buses inside a temporary folder and doubles of the desktop, so that it reaches nothing of the
// machine's.
class StartedApplication : public test::ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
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

    QTemporaryDir m_home;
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
    // The fixture's one settings store serves both launches, as the user's file would.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop);
        test::FakeCrashReporter reporter;
        VantorelApp app(defaults, reporter, DesktopNames(DesktopNames::Desktop::other), [this] { return desktopServices(); });
        app.setTrayAvailability([&c] { return c.trayAvailable; });
        QSignalSpy requested(&app, &VantorelApp::mainWindowRequested);
        ASSERT_TRUE(app.start({}));
        EXPECT_EQ(requested.size(), c.requestsAtStart);
        // No address for reports is configured: the reporter the application was given is closed.
        EXPECT_TRUE(reporter.starts.isEmpty());
        EXPECT_EQ(reporter.closes, 1);

        // A second launch without arguments asks for the window; one with a link does not.
        SingleInstance second;
        ASSERT_EQ(second.forwardToRunning({}), SingleInstance::Handover::taken);
        // Possibly already while the launch waited for the answer.
        ASSERT_TRUE(
            test::waitUntil([&] { return requested.size() == c.requestsAtStart + 1; }));
        EXPECT_EQ(requested.size(), c.requestsAtStart + 1);
        SingleInstance third;
        ASSERT_EQ(third.forwardToRunning({ "vantorel://auth?state=s&code=c" }), SingleInstance::Handover::taken);
        QTest::qWait(300);
        EXPECT_EQ(requested.size(), c.requestsAtStart + 1);
    }
}
