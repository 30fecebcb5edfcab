#include "app/AutomationClient.h"
#include "app/AutomationService.h"
#include "app/CustomReminder.h"
#include "platform/SettingsKeys.h"
#include "platform/SingleInstance.h"
#include "platform/UserDefaults.h"
#include "support/FakeClock.h"
#include "support/Patience.h"
#include "support/PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <functional>
#include <gtest/gtest.h>

using namespace vantorel;
using vantorel::test::FakeClock;
using vantorel::test::PrivateBus;

namespace {

TimePoint wallNow()
{
    return TimePoints::fromUnix(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
}

// Keeps what the actions change in a settings file, as the application does.
class StoringTarget : public QObject, public AutomationTarget {
public:
    explicit StoringTarget(const QString& file)
        : settings(file)
    {
    }

    std::expected<std::optional<TimePoint>, ChangeError> pauseAlerts(qint64 minutes) override
    {
        if (minutes < 1) {
            settings.remove(UserSettings::pausedUntil);
            return std::nullopt;
        }
        const TimePoint until = wallNow() + double(minutes) * 60;
        settings.set(UserSettings::pausedUntil, until);
        return until;
    }
    std::expected<void, ChangeError> addReminder(const QString& title, TimePoint date) override
    {
        auto list = CustomReminder::decodeList(settings.value(UserSettings::customReminders))
                        .value_or(CustomReminder::StoredList {});
        list.reminders.append(
            CustomReminder { .id = QUuid::createUuid().toString(), .title = title, .date = date });
        settings.set(
            UserSettings::customReminders, CustomReminder::encodeList(list.reminders, list.unreadable));
        return {};
    }

    UserDefaults settings;
};

// Stands in for the application on the bus: hands each call to the automation service, in the
// order they came, but stops at the first change it is asked for, as an application whose main
// thread is held up elsewhere does. Then, after a while, it goes on, or it ends without answering
// (`end`), having made the change or not (`changeBeforeEnd`).
class StallingApplication : public QDBusVirtualObject {
public:
    StallingApplication(AutomationService& service, StoringTarget& target)
        : m_service(service)
        , m_target(target)
    {
    }

    int stallMs = 0;
    bool end = false;
    std::function<void()> changeBeforeEnd;

    bool stalled() const { return m_stalled; }
    // Stops again at the next change.
    void stallAgain() { m_stallOver = false; }
    // Leaves the bus as a process that ends does: the connection closes with its last copy.
    void endNow()
    {
        const QString name = std::exchange(m_connection, QDBusConnection(QString())).name();
        QDBusConnection::disconnectFromBus(name);
    }

    bool claim(QDBusConnection connection)
    {
        m_connection = connection;
        return connection.registerVirtualObject(
                   AutomationService::objectPath, this, QDBusConnection::SingleNode)
            && connection.registerService(AutomationService::serviceName);
    }

    QString introspect(const QString& path) const override { return m_service.introspect(path); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const bool change = message.interface() == AutomationService::interfaceName;
        if (m_stalled || (change && stallMs > 0 && !m_stallOver)) {
            if (!m_stalled) QTimer::singleShot(stallMs, &m_timers, [this] { goOn(); });
            m_stalled = true;
            m_waiting.append(message);
            return true;
        }
        return m_service.handleMessage(message, connection);
    }

private:
    void goOn()
    {
        m_stalled = false;
        m_stallOver = true;
        if (end) {
            if (changeBeforeEnd) changeBeforeEnd();
            endNow();
            return;
        }
        for (const QDBusMessage& message : std::exchange(m_waiting, {}))
            m_service.handleMessage(message, m_connection);
    }

    AutomationService& m_service;
    StoringTarget& m_target;
    QDBusConnection m_connection { QString() };
    QList<QDBusMessage> m_waiting;
    bool m_stalled = false;
    bool m_stallOver = false;
    QObject m_timers;
};

struct CommandTimeout : ::testing::Test {
    PrivateBus bus;
    QTemporaryDir home;
    QString folder = home.filePath("vantorel");
    FakeClock clock { wallNow() };
    AlertIntentRuntime runtime;
    std::unique_ptr<StoringTarget> target;
    std::unique_ptr<AutomationService> service;
    std::unique_ptr<StallingApplication> application;
    QDBusConnection client { QString() };
    const QString inAnHour = QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate);

    void SetUp() override
    {
        if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon could not start";
        ASSERT_TRUE(QDir().mkpath(folder));
        target = std::make_unique<StoringTarget>(folder + "/settings.json");
        runtime.set(target.get(), target.get());
        service = std::make_unique<AutomationService>(runtime, clock, folder);
        application = std::make_unique<StallingApplication>(*service, *target);
        ASSERT_TRUE(application->claim(bus.connection(QStringLiteral("stalling-application"))));
        client = bus.connection(QStringLiteral("command"));
        ASSERT_TRUE(client.isConnected());
    }

    struct Said {
        int status = -1;
        QString out;
        QString err;
    };

    Said run(const CommandLine::Command& command, int recoveryMs = test::patienceMs)
    {
        Said said;
        QTextStream out(&said.out);
        QTextStream err(&said.err);
        AutomationClient verbs({ .bus = client,
            .startApplication = [] { return false; },
            .callTimeoutMs = 300,
            .recoveryTimeoutMs = recoveryMs,
            .settingsFolder = folder });
        said.status = verbs.run(command, out, err);
        out.flush();
        err.flush();
        return said;
    }

    qsizetype reminders() const
    {
        const UserDefaults stored(folder + "/settings.json", UserDefaults::ReadOnly {});
        const auto list = CustomReminder::decodeList(stored.value(UserSettings::customReminders));
        return list ? list->reminders.size() : 0;
    }
};

// A change whose call got no answer in time, made once the application went on: the command says
// it was made, and whatever it advises, followed, never makes it twice.
TEST_F(CommandTimeout, AChangeThatTimedOutAndThenLandedIsNotDoubled)
{
    application->stallMs = 1500;
    const CommandLine::Remind remind { QStringLiteral("  Stretch "), inAnHour };
    const Said first = run(remind);
    // Whatever it asks the user to do again, done in a moment, once the application goes on.
    if (first.err.contains(QStringLiteral("try again"))
        || first.err.contains(QStringLiteral("add it again"))) {
        ASSERT_TRUE(test::waitUntil([&] { return !application->stalled(); }));
        run(remind);
    }
    EXPECT_EQ(reminders(), 1) << first.err.toStdString();
    EXPECT_EQ(first.status, CommandLine::success) << first.err.toStdString();
    EXPECT_TRUE(first.out.startsWith(QStringLiteral("Reminder \"Stretch\" added for ")))
        << first.out.toStdString();
    EXPECT_TRUE(first.err.isEmpty()) << first.err.toStdString();

    // A pause that arrived late is said with its end.
    application->stallAgain();
    const Said pause = run(CommandLine::Pause { 5 });
    EXPECT_EQ(pause.status, CommandLine::success) << pause.err.toStdString();
    EXPECT_TRUE(pause.out.startsWith(QStringLiteral("Alerts paused until "))) << pause.out.toStdString();
    EXPECT_TRUE(target->settings.contains(UserSettings::pausedUntil));
}

// Still no answer once the command stops waiting: the change may still be made, and the command
// says so and where to see it, never that it failed and should be made again.
TEST_F(CommandTimeout, AChangeStillUnansweredIsSaidToBeStillPossible)
{
    application->stallMs = 4000;
    const Said said = run(CommandLine::Remind { QStringLiteral("Stretch"), inAnHour }, 1700);
    EXPECT_EQ(said.status, CommandLine::actionFailed);
    EXPECT_EQ(said.err,
        QStringLiteral(
            "vantorel: Vantorel has not answered in 2 seconds; the reminder may "
            "still be added once it goes on: look on Vantorel's Reminders page before you add it again.\n"));
    EXPECT_FALSE(said.err.contains(QStringLiteral("busy"))) << said.err.toStdString();
    // It does go on.
    EXPECT_TRUE(test::waitUntil([&] { return reminders() == 1; }));
}

// A pause stored before, longer than the one asked for, is no sign that the one asked for was
// made: an application that ended before it came to the call is said not to have paused.
TEST_F(CommandTimeout, ALongerPauseStoredBeforeIsNotTakenForTheOneAsked)
{
    ASSERT_TRUE(target->pauseAlerts(120));
    application->stallMs = 200;
    application->end = true;
    const Said said = run(CommandLine::Pause { 5 });
    EXPECT_EQ(said.status, CommandLine::actionFailed);
    EXPECT_EQ(said.err,
        QStringLiteral("vantorel: Vantorel ended before it answered, and did not pause alerts; open it, "
                       "then try again.\n"));
    EXPECT_TRUE(said.out.isEmpty()) << said.out.toStdString();
}

// An application that ends while a change waits for its answer is said to have ended, with what
// became of the change: what it stored before it ended is there, and what it did not is not.
TEST_F(CommandTimeout, AnApplicationThatEndsDuringACallIsSaidToHaveEnded)
{
    const struct {
        const char* name;
        bool storedFirst;
        int status;
        QString err;
        QString out;
    } cases[] = {
        { "ended before the change", false, CommandLine::actionFailed,
            QStringLiteral("vantorel: Vantorel ended before it answered, and did not add the reminder; open "
                           "it, then try again.\n"),
            QString() },
        { "ended after the change", true, CommandLine::success,
            QStringLiteral("vantorel: Vantorel ended before it answered, after the reminder was added; open "
                           "it again.\n"),
            QStringLiteral("Reminder \"Stretch\" added for ") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!client.interface()->isServiceRegistered(AutomationService::serviceName)) {
            application = std::make_unique<StallingApplication>(*service, *target);
            ASSERT_TRUE(application->claim(bus.connection(QStringLiteral("stalling-application-") + c.name)));
        }
        application->stallMs = 200;
        application->end = true;
        if (c.storedFirst)
            application->changeBeforeEnd
                = [&] { target->addReminder(QStringLiteral("Stretch"), *AlertIntents::parseWhen(inAnHour)); };
        const qsizetype before = reminders();
        // Long enough that only the end, not the time, stops the call.
        QString printed;
        QString said;
        QTextStream out(&said);
        QTextStream err(&printed);
        AutomationClient verbs(
            { .bus = client, .startApplication = [] { return false; }, .settingsFolder = folder });
        const int status = verbs.run(CommandLine::Remind { QStringLiteral("Stretch"), inAnHour }, out, err);
        out.flush();
        err.flush();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(printed, c.err);
        EXPECT_TRUE(said.startsWith(c.out)) << said.toStdString();
        EXPECT_FALSE(printed.contains(QStringLiteral("busy")));
        EXPECT_EQ(reminders(), before + (c.storedFirst ? 1 : 0));
    }
}

// Settings another process holds, with nobody on this bus nor on this session's launch socket:
// said at once, and nothing is started.
TEST_F(CommandTimeout, SettingsHeldElsewhereAreSaidAtOnce)
{
    application->endNow();
    ASSERT_TRUE(test::waitUntil(
        [&] { return !client.interface()->isServiceRegistered(AutomationService::serviceName); }));
    const QString socket = home.filePath("session.socket");
    std::optional<SingleInstance> elsewhere(std::in_place, home.filePath("elsewhere.socket"));
    ASSERT_EQ(elsewhere->holdFolder(folder), SingleInstance::FolderHold::held);

    bool started = false;
    const auto command = [&] {
        QString printed;
        QString said;
        QTextStream out(&said);
        QTextStream err(&printed);
        AutomationClient verbs({ .bus = client,
            .startApplication = [&] { return started = true; },
            .startTimeoutMs = 300,
            .settingsFolder = folder,
            .launchSocket = socket });
        const int status = verbs.run(CommandLine::Pause { 5 }, out, err);
        err.flush();
        return std::pair { status, printed };
    };
    const auto [status, printed] = command();
    EXPECT_EQ(status, CommandLine::actionFailed);
    EXPECT_EQ(printed,
        QStringLiteral("vantorel: Vantorel already runs with the settings in %1, but elsewhere: in another "
                       "session or on another bus, out of this command's reach. Run the command there; "
                       "nothing was changed.\n")
            .arg(folder));
    EXPECT_FALSE(started);

    // One of this session that holds them and listens, but has not taken its name yet, is
    // waited for rather than said to be elsewhere (a launch beside it hands over to it).
    SingleInstance starting(socket);
    ASSERT_TRUE(starting.listen());
    const auto [waited, said] = command();
    EXPECT_FALSE(said.contains(QStringLiteral("elsewhere"))) << said.toStdString();
    EXPECT_TRUE(started);

    // Once the folder is let go, a command starts the application as before.
    elsewhere.reset();
    started = false;
    const auto [free, freeSaid] = command();
    EXPECT_TRUE(started);
    EXPECT_EQ(free, CommandLine::actionFailed);
}

} // namespace
