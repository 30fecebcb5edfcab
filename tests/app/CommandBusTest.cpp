#include "app/AutomationService.h"
#include "support/FakeClock.h"
#include "support/Patience.h"
#include "support/PrivateBus.h"
#include "support/XvfbDisplay.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utility>

using namespace vantorel;
using vantorel::test::PrivateBus;

namespace {

// The processes whose environment holds `mark`: those a command started, and whatever they
// started in turn, wherever they were moved since.
QList<pid_t> processesMarked(const QByteArray& mark)
{
    QList<pid_t> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number || pid == ::getpid()) continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(mark))
            found.append(pid);
    }
    return found;
}

QString commandOf(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/comm").arg(pid));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// Ends whatever a command left that holds `mark`, each by its process id, and names what it was.
QStringList endLeftovers(const QByteArray& mark)
{
    QStringList named;
    for (const pid_t pid : processesMarked(mark)) {
        named.append(commandOf(pid));
        ::kill(pid, SIGKILL);
    }
    return named;
}

// The environment of a command run from a terminal that lost the bus's address: its own folders,
// and a mark to find whatever it leaves behind.
QProcessEnvironment withoutBusAddress(const QString& home, const QByteArray& mark)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const std::pair<const char*, const char*> folders[] = { { "XDG_CONFIG_HOME", "config" },
        { "XDG_DATA_HOME", "data" }, { "XDG_CACHE_HOME", "cache" }, { "XDG_RUNTIME_DIR", "runtime" } };
    for (const auto& [variable, folder] : folders) {
        QDir(home).mkpath(QLatin1String(folder));
        environment.insert(QLatin1String(variable), home + u'/' + QLatin1String(folder));
    }
    QFile::setPermissions(home + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), "unix:path=" + home + "/no-system-bus");
    const qsizetype equals = mark.indexOf('=');
    environment.insert(QString::fromUtf8(mark.left(equals)), QString::fromUtf8(mark.mid(equals + 1)));
    return environment;
}

struct Ran {
    int status = -1;
    QString err;
    QString out;
};

// Runs the built binary, in `folder` when one is given, serving this thread's events meanwhile.
Ran runCommand(const QProcessEnvironment& environment, const QStringList& arguments, const QString& folder = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty()) process.setWorkingDirectory(folder);
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(QStringLiteral(VANTOREL_EXECUTABLE), arguments);
    if (!finished.wait(2 * test::patienceMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromUtf8(process.readAllStandardError()),
        QString::fromUtf8(process.readAllStandardOutput()) };
}

// Runs `vantorel pause 5` as from a terminal that lost the bus's address, in its own folders in
// `home` and with `variable` set to `value`: what it printed, and what it left running (ended now).
std::pair<Ran, QStringList> pauseWith(const QString& home, const QString& variable, const QString& value)
{
    const QByteArray mark = "VANTOREL_COMMAND_TEST=" + QFile::encodeName(home);
    QProcessEnvironment environment = withoutBusAddress(home, mark);
    environment.insert(variable, value);
    const Ran pause = runCommand(environment, { "pause", "5" });
    return { pause, endLeftovers(mark) };
}

// With a display but no bus address and no bus in the runtime folder, a command starts no bus of
// its own (through the display) and no application on one: it says that no session bus is known,
// and leaves no process behind.
TEST(CommandBus, NoBusAddressWithADisplayStartsNothing)
{
    test::XvfbDisplay display;
    if (!display.isRunning()) GTEST_SKIP() << "Xvfb could not start: " << display.failure().toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto [pause, left] = pauseWith(home.path(), QStringLiteral("DISPLAY"), display.name());
    EXPECT_EQ(pause.status, 1);
    EXPECT_TRUE(pause.err.startsWith(
        QStringLiteral("vantorel: cannot reach the session bus (no address: "
                       "DBUS_SESSION_BUS_ADDRESS is not set, and there is no bus of yours at "
                       "$XDG_RUNTIME_DIR/bus)")))
        << pause.err.toStdString();
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

// A relative XDG_RUNTIME_DIR is no runtime folder, and a bus under it is not looked for: the command
// says that the variable is ignored and why, not that there is no bus where the user put one.
TEST(CommandBus, ARelativeRuntimeFolderIsSaidToBeIgnored)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray mark = "VANTOREL_COMMAND_TEST=" + QFile::encodeName(home.path());
    QProcessEnvironment environment = withoutBusAddress(home.path(), mark);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("runtime"));
    PrivateBus bus(QStringLiteral("unix:path=") + home.path() + "/runtime/bus");
    if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon could not start";

    const Ran pause = runCommand(environment, { "pause", "5" }, home.path());
    EXPECT_EQ(pause.status, 1);
    EXPECT_EQ(pause.err,
        QStringLiteral("vantorel: cannot reach the session bus (no address: DBUS_SESSION_BUS_ADDRESS is not set, "
                       "and XDG_RUNTIME_DIR (runtime) is not an absolute path: it is ignored, as the XDG base "
                       "directory rules have it, and no bus is looked for under it); run the command in your "
                       "desktop session, where DBUS_SESSION_BUS_ADDRESS names the session's bus.\n"));
    const QStringList left = endLeftovers(mark);
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

// Holds the application's name on a bus, answering as the application does, with a target that
// only counts.
class CountingTarget : public QObject, public AutomationTarget {
public:
    QList<qint64> pauses;
    std::expected<std::optional<TimePoint>, ChangeError> pauseAlerts(qint64 minutes) override
    {
        pauses.append(minutes);
        return TimePoint(900'000'000);
    }
    std::expected<void, ChangeError> addReminder(const QString&, TimePoint) override { return {}; }
};

// Without an address, the user's bus in the runtime folder is the session's: the command reaches
// Vantorel there.
TEST(CommandBus, TheUsersBusInTheRuntimeFolderIsFound)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray mark = "VANTOREL_COMMAND_TEST=" + QFile::encodeName(home.path());
    const QProcessEnvironment environment = withoutBusAddress(home.path(), mark);
    PrivateBus bus(QStringLiteral("unix:path=") + home.path() + "/runtime/bus");
    if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon could not start";

    CountingTarget target;
    AlertIntentRuntime runtime;
    runtime.set(&target, &target);
    test::FakeClock clock;
    AutomationService service(runtime, clock, home.path() + "/config/vantorel");
    ASSERT_TRUE(service.claim(bus.connection(QStringLiteral("runtime-folder-application"))));

    const Ran pause = runCommand(environment, { "pause", "5" });
    EXPECT_EQ(pause.status, 0) << pause.err.toStdString();
    EXPECT_TRUE(pause.out.startsWith(QStringLiteral("Alerts paused until "))) << pause.out.toStdString();
    EXPECT_EQ(target.pauses, QList<qint64> { 5 });
    const QStringList left = endLeftovers(mark);
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

} // namespace

namespace {

// When the bus starts Vantorel for a command and what it started does not run (it dies at once,
// as the binary does where the bus's environment holds no display; it ends at once; it cannot be
// run), the command says that the bus could not start it, with the bus's reason and what helps:
// never that a Vantorel runs that did not answer.
TEST(CommandBus, AStartTheBusCouldNotMakeIsSaidWithItsReason)
{
    const QString helps = QStringLiteral("start Vantorel from your desktop's menu, or pass your display to "
                                         "the bus's activation environment (run "
                                         "\"dbus-update-activation-environment DISPLAY XAUTHORITY "
                                         "WAYLAND_DISPLAY\" in your session), then try "
                                         "again.\n");
    const struct {
        const char* name;
        QByteArray script; // what the service file runs; none: a program that is not there
        QString error;
        QString advice;
    } cases[] = {
        { "dies at once", "#!/bin/sh\nkill -ABRT $$\n", "org.freedesktop.DBus.Error.Spawn.ChildSignaled",
            helps },
        { "ends at once", "#!/bin/sh\nexit 1\n", "org.freedesktop.DBus.Error.Spawn.ChildExited", helps },
        { "cannot be run", {}, "org.freedesktop.DBus.Error.Spawn.ExecFailed",
            QStringLiteral("start Vantorel from your desktop's menu, then try again.\n") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString program = home.filePath("vantorel-stand-in");
        if (!c.script.isEmpty()) {
            QFile script(program);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write(c.script);
            script.close();
            ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        ASSERT_TRUE(QDir(home.path()).mkpath("services"));
        QFile service(home.filePath("services/org.vantorel.Vantorel.service"));
        ASSERT_TRUE(service.open(QIODevice::WriteOnly));
        service.write(
            "[D-BUS Service]\nName=org.vantorel.Vantorel\nExec=" + QFile::encodeName(program) + "\n");
        service.close();
        PrivateBus bus({}, home.filePath("services"));
        if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon could not start";

        const auto [pause, left]
            = pauseWith(home.path(), QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        EXPECT_EQ(pause.status, 1);
        EXPECT_TRUE(
            pause.err.startsWith("vantorel: the session bus could not start Vantorel (" + c.error + ": "))
            << pause.err.toStdString();
        EXPECT_TRUE(pause.err.endsWith("); " + c.advice)) << pause.err.toStdString();
        EXPECT_EQ(pause.err.count(u'\n'), 1) << pause.err.toStdString();
        EXPECT_TRUE(pause.out.isEmpty()) << pause.out.toStdString();
        EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
    }
}

} // namespace

namespace {

// Holds the application's name and answers its folder, and every action with `error`; lets the
// name go first when `leaves`, so that the bus has nobody to give the action to.
class AnsweringWithAnError : public QDBusVirtualObject {
public:
    QString folder;
    QString error;
    bool leaves = false;
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != u"org.freedesktop.DBus.Properties") {
            connection.send(message.createErrorReply(error, QStringLiteral("It went wrong here.")));
            return true;
        }
        if (leaves) QDBusConnection(connection).unregisterService(AutomationService::serviceName);
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(folder))));
        return true;
    }
};

// Only the bus says that it could not start Vantorel: an error that the running application
// answers with, whatever its name, or one the bus sends for another reason, is never said to be a
// start that failed.
TEST(CommandBus, OnlyTheBusFailingToStartVantorelIsSaidToBeAFailedStart)
{
    const struct {
        const char* name;
        QString error;
        bool leaves;
        QString said;
    } cases[] = {
        { "the application's own error", "org.freedesktop.DBus.Error.Failed", false,
            "vantorel: Vantorel is running but did not answer (org.freedesktop.DBus.Error.Failed); try again in a "
            "moment.\n" },
        { "the application's error named as a failed start", "org.freedesktop.DBus.Error.Spawn.ChildExited", false,
            "vantorel: Vantorel is running but did not answer (org.freedesktop.DBus.Error.Spawn.ChildExited); try "
            "again in a moment.\n" },
        { "the bus's error for a name that went", "org.freedesktop.DBus.Error.Failed", true,
            "vantorel: Vantorel ended before it answered; open it, then try again.\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        // No service files: the bus starts nothing in the place of a name that went.
        ASSERT_TRUE(QDir(home.path()).mkpath("services"));
        PrivateBus bus({}, home.filePath("services"));
        if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon could not start";
        AnsweringWithAnError standIn;
        standIn.folder = home.path() + "/config/vantorel";
        standIn.error = c.error;
        standIn.leaves = c.leaves;
        QDBusConnection application = bus.connection(QStringLiteral("stand-in"));
        ASSERT_TRUE(application.registerVirtualObject(AutomationService::objectPath, &standIn, QDBusConnection::SingleNode));
        ASSERT_TRUE(application.registerService(AutomationService::serviceName));

        const auto [pause, left] = pauseWith(home.path(), QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        EXPECT_EQ(pause.status, 1);
        EXPECT_EQ(pause.err, c.said);
        EXPECT_TRUE(pause.out.isEmpty()) << pause.out.toStdString();
        EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
        application.unregisterObject(AutomationService::objectPath);
    }
}

} // namespace
