#include "calendar/EdsCalendarStore.h"
#include "support/ChildTest.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vantorel;

// The desktop calendar service is started only where the user has it: a desktop that runs it,
// or a user whose sources folder holds a calendar. Each case runs in a session bus of its own,
// where the service can be started but nothing has started it yet.

namespace {

const char* const caseVariable = "VANTOREL_TEST_SERVICE_START";
const QString registryName = QStringLiteral("org.gnome.evolution.dataserver.Sources5");

bool registryRuns()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(registryName).value();
}

QStringList titles(EdsCalendarStore& store)
{
    QStringList out;
    for (const auto& c : store.calendars(CalendarEntityType::event))
        out.append(c.title);
    return out;
}

} // namespace

// The half that runs inside the session prepared by the test below.
TEST(DesktopServiceStartChild, InItsOwnSession)
{
    const QByteArray which = qgetenv(caseVariable);
    if (which.isEmpty())
        GTEST_SKIP()
            << "runs only inside the sessions that DesktopServiceStart.OnlyWhereTheUserHasIt prepares";
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    ASSERT_FALSE(registryRuns());

    if (which == "own-sources") {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/evolution/sources");
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/kept-calendar.source"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Data Source]\nDisplayName=Kept\nEnabled=true\nParent=local-stub\n\n"
                   "[Calendar]\nBackendName=local\n");
        file.close();
        EdsCalendarStore store;
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return store.isSettled() && titles(store).contains("Kept"); }, 30'000))
            << titles(store).join(", ").toStdString();
        EXPECT_TRUE(registryRuns());
        return;
    }

    // Nobody uses the service: no calendars, nothing to complain of, and the service left alone.
    EdsCalendarStore store;
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.isSettled(); }, 10'000));
    EXPECT_TRUE(titles(store).isEmpty());
    EXPECT_EQ(store.unavailableReason(), std::nullopt);
    EXPECT_EQ(store.authorizationStatus(CalendarEntityType::event), CalendarAuthorizationStatus::fullAccess);
    QTest::qWait(500);
    EXPECT_FALSE(registryRuns());

    // Something else starts it (the desktop's calendar application): its calendars come in.
    QDBusConnection::sessionBus().interface()->startService(registryName);
    EXPECT_TRUE(QTest::qWaitFor([&] { return store.isSettled() && !titles(store).isEmpty(); }, 30'000));
}

TEST(DesktopServiceStart, OnlyWhereTheUserHasIt)
{
    const QString session = QStandardPaths::findExecutable("dbus-run-session");
    if (session.isEmpty()) GTEST_SKIP() << "needs dbus-run-session";
    if (!QFile::exists("/usr/share/dbus-1/services/org.gnome.evolution.dataserver.Sources5.service"))
        GTEST_SKIP() << "the desktop calendar service is not installed";

    for (const char* which : { "unused", "own-sources" }) {
        SCOPED_TRACE(which);
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("HOME", home.path());
        environment.insert("XDG_CONFIG_HOME", home.path() + "/config");
        environment.insert("XDG_DATA_HOME", home.path() + "/data");
        environment.insert("XDG_CACHE_HOME", home.path() + "/cache");
        environment.insert("XDG_RUNTIME_DIR", home.path());
        environment.insert("GSETTINGS_BACKEND", "memory");
        environment.insert(caseVariable, which);

        EXPECT_TRUE(test::childPasses(session,
            { "--", QCoreApplication::applicationFilePath(), "--gtest_filter=DesktopServiceStartChild.*" },
            environment));
    }
}
