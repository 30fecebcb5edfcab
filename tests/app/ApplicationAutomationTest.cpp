#include "app/AutomationService.h"
#include "engine/TimePoint.h"
#include "platform/UserDefaults.h"
#include "support/ApplicationEnvironment.h"
#include "support/PrivateBus.h"
#include "support/Processes.h"
#include "support/SmallDisk.h"

#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using namespace vantorel;
using vantorel::test::PrivateBus;

namespace {

// The built binary's commands against the built application, both on a bus of the test's own,
// with settings and runtime folders inside one temporary folder.
class ApplicationAutomation : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon could not start";
        ASSERT_TRUE(home.isValid());
        for (const char* folder : { "config", "data", "cache", "runtime", "calendars" })
            ASSERT_TRUE(QDir(home.path()).mkpath(QLatin1String(folder)));
        QFile::setPermissions(home.path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment = test::applicationEnvironment(home.path(), bus.address());
        watcher = bus.connection(QStringLiteral("watcher"));
    }

    void TearDown() override { endApplication(); }

    // The application a command started runs on its own: end it by its process id.
    void endApplication()
    {
        if (!watcher.isConnected()) return;
        const auto pid = watcher.interface()->servicePid(AutomationService::serviceName);
        if (!pid.isValid() || pid.value() == 0) return;
        ::kill(pid_t(pid.value()), SIGTERM);
        // Until the process is gone, not only its name: it saves what it holds on its way out.
        for (int i = 0; i < 150 && !test::processEnded(pid.value()); ++i)
            QThread::msleep(100);
    }

    struct Result {
        int status = -1;
        QString err;
        QString out;
    };

    Result run(const QStringList& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VANTOREL_EXECUTABLE), arguments);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError()).trimmed(),
            QString::fromUtf8(process.readAllStandardOutput()).trimmed() };
    }

    UserDefaults settings() const { return UserDefaults(home.path() + "/config/vantorel/settings.json"); }

    PrivateBus bus;
    QTemporaryDir home;
    QProcessEnvironment environment;
    QDBusConnection watcher { QString() };
};

TEST_F(ApplicationAutomation, CommandsStartTheApplicationAndChangeItsPause)
{
    ASSERT_FALSE(watcher.interface()->isServiceRegistered(AutomationService::serviceName));
    const double before = TimePoints::fromUnix(double(QDateTime::currentSecsSinceEpoch()));

    // Not running: the command starts it and waits for its name.
    const Result pause = run({ "pause", "30" });
    ASSERT_EQ(pause.status, 0) << pause.err.toStdString();
    ASSERT_TRUE(watcher.interface()->isServiceRegistered(AutomationService::serviceName));
    const auto until = settings().number(QStringLiteral("pausedUntil"));
    ASSERT_TRUE(until);
    EXPECT_GE(*until, before + 1800 - 1);
    EXPECT_LE(*until, before + 1800 + 120);

    const Result tooLong = run({ "pause", "1441" });
    EXPECT_EQ(tooLong.status, 2);
    EXPECT_TRUE(tooLong.err.startsWith(QStringLiteral("vantorel: pause \"1441\": MINUTES is a whole number from 1 to 1440")))
        << tooLong.err.toStdString();
    EXPECT_EQ(settings().number(QStringLiteral("pausedUntil")), until);

    const Result resume = run({ "resume" });
    EXPECT_EQ(resume.status, 0) << resume.err.toStdString();
    EXPECT_FALSE(settings().contains(QStringLiteral("pausedUntil")));

    const QString inAnHour = QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate);
    const Result remind = run({ "remind", "Stretch", "--at", inAnHour });
    EXPECT_EQ(remind.status, 0) << remind.err.toStdString();
    EXPECT_TRUE(settings().data(QStringLiteral("customReminders")).value_or(QByteArray()).contains("Stretch"));

    // An unknown option is refused also while an instance runs, and leaves it running.
    const Result unknown = run({ "--frobnicate" });
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.startsWith(QStringLiteral("vantorel: unknown option \"--frobnicate\"")));
    EXPECT_TRUE(watcher.interface()->isServiceRegistered(AutomationService::serviceName));
}

// With the settings on a full disk, a reminder or a pause that cannot be saved is a failure with
// the system's reason, and a restart would find exactly what the disk held before.
TEST_F(ApplicationAutomation, ACommandWhoseChangeCannotBeSavedFailsWithTheReason)
{
    test::SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    environment.insert("XDG_CONFIG_HOME", disk.filePath(QString()));
    const QString path = disk.filePath(QStringLiteral("vantorel/settings.json"));

    const Result first = run({ "pause", "30" });
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.startsWith(QStringLiteral("Alerts paused until "))) << first.out.toStdString();
    const auto until = UserDefaults(path).number(QStringLiteral("pausedUntil"));
    ASSERT_TRUE(until);
    ASSERT_TRUE(disk.fill());

    const QString inAnHour = QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate);
    const Result remind = run({ "remind", "New", "--at", inAnHour });
    EXPECT_EQ(remind.status, 1);
    EXPECT_TRUE(remind.err.startsWith(QStringLiteral("vantorel: Vantorel couldn\u2019t save this change: "))) << remind.err.toStdString();
    EXPECT_TRUE(remind.err.contains(QStringLiteral("No space left on device"))) << remind.err.toStdString();
    EXPECT_TRUE(remind.out.isEmpty());

    const Result pause = run({ "pause", "5" });
    EXPECT_EQ(pause.status, 1);
    EXPECT_TRUE(pause.err.contains(QStringLiteral("No space left on device"))) << pause.err.toStdString();
    const Result resume = run({ "resume" });
    EXPECT_EQ(resume.status, 1);

    const UserDefaults stored(path);
    EXPECT_FALSE(stored.data(QStringLiteral("customReminders")).value_or(QByteArray()).contains("New"));
    EXPECT_EQ(stored.number(QStringLiteral("pausedUntil")), until);
    // Before the disk goes: an application still running would write into the folder it leaves.
    endApplication();
}

// A stored reminder list that cannot be read is kept aside, as it was stored, by the command that
// saves a new list, never replaced by a list of one.
TEST_F(ApplicationAutomation, AReminderListThatCannotBeReadIsKeptAsideNotOverwritten)
{
    const QString path = home.path() + "/config/vantorel/settings.json";
    ASSERT_TRUE(QDir().mkpath(home.path() + "/config/vantorel"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"version":1,"values":{"customReminders":{"t":"data","v":"eyJhIjoxfQ=="}}})");
    file.close();

    const QString inAnHour = QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate);
    const Result remind = run({ "remind", "New", "--at", inAnHour });
    ASSERT_EQ(remind.status, 0) << remind.err.toStdString();

    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray content = saved.readAll();
    EXPECT_TRUE(content.contains(R"({"t":"data","v":"eyJhIjoxfQ=="})")) << content.toStdString();
    const UserDefaults stored(path);
    ASSERT_EQ(stored.keptAsideKeys().size(), 1);
    EXPECT_TRUE(stored.keptAsideKeys().first().startsWith(QStringLiteral("customReminders.unreadable-")));
    EXPECT_TRUE(stored.data(QStringLiteral("customReminders")).value_or(QByteArray()).contains("New"));
}

} // namespace
