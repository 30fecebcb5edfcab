#include "engine/DeliveryLedger.h"
#include "engine/TimePoint.h"
#include "platform/SingleInstance.h"
#include "platform/UserDefaults.h"
#include "support/ApplicationEnvironment.h"
#include "support/Patience.h"
#include "support/PrivateBus.h"
#include "support/Unprivileged.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantorel;

namespace {

// The built application, run offscreen over a calendar folder of its own, with its settings,
// runtime folder and buses all inside one temporary folder.
class RunningApplication {
public:
    // No desktop services unless a session bus of the test's own is given: nothing leaves the test.
    explicit RunningApplication(const QString& home, const QString& sessionBus = QString())
        : m_home(home)
        , m_environment(test::applicationEnvironment(
              home, sessionBus.isEmpty() ? "unix:path=" + home + "/no-session-bus" : sessionBus))
    {
    }

    // Changed before `start`: another settings or runtime folder than the home's.
    QProcessEnvironment& environment() { return m_environment; }
    // Changed before `start`: the folder it runs in.
    void setWorkingDirectory(const QString& folder) { m_process.setWorkingDirectory(folder); }

    void start(const QStringList& arguments = {})
    {
        m_process.setProcessEnvironment(m_environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral(VANTOREL_EXECUTABLE), arguments);
        ASSERT_TRUE(m_process.waitForStarted(10000));
    }

    // SIGTERM, as the session does at logout; true when the process then ended by itself.
    bool terminate()
    {
        m_process.terminate();
        return m_process.waitForFinished(15000) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }

    void kill()
    {
        m_process.kill(); // SIGKILL: nothing is saved on the way out
        m_process.waitForFinished(10000);
    }

    ~RunningApplication()
    {
        if (m_process.state() != QProcess::NotRunning) kill();
    }

    bool running() const { return m_process.state() == QProcess::Running; }
    bool waitForExit(int ms) { return m_process.waitForFinished(ms); }
    int exitCode() const { return m_process.exitCode(); }

    std::optional<DeliveryLedger> ledger() const
    {
        const UserDefaults settings(m_home + "/config/vantorel/settings.json");
        const auto data = settings.data(QStringLiteral("deliveryLedger"));
        return data ? DeliveryLedger::decode(*data) : std::nullopt;
    }

    // The first saved ledger for which `done` holds, waiting up to `seconds`.
    template <typename Predicate>
    std::optional<DeliveryLedger> waitForLedger(Predicate done, int seconds) const
    {
        const QDateTime deadline = QDateTime::currentDateTimeUtc().addSecs(seconds);
        while (QDateTime::currentDateTimeUtc() < deadline && running()) {
            if (auto ledger = this->ledger(); ledger && done(*ledger)) return ledger;
            QThread::msleep(100);
        }
        return std::nullopt;
    }

private:
    QString m_home;
    QProcessEnvironment m_environment;
    QProcess m_process;
};

// A home with the runtime folder private, as the desktop makes it: else Qt falls back to the
// user's shared runtime folder, where the sockets of other tests running at the same time lie.
void makeRuntimeFolder(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void makeHome(const QString& home)
{
    ASSERT_TRUE(QDir().mkpath(home + "/calendars/work"));
    makeRuntimeFolder(home + "/runtime");
}

// Whether the launch socket appears in the home's runtime folder within a minute.
bool socketMade(const QString& home)
{
    return QTest::qWaitFor([&] { return QFileInfo::exists(home + "/runtime/vantorel.socket"); }, 60000);
}

// Runs `vantorel remind TITLE --at` an hour from now in `environment`: its exit status, and what
// it printed on standard error.
std::pair<int, QString> remindInAnHour(const QProcessEnvironment& environment, const QString& title)
{
    QProcess remind;
    remind.setProcessEnvironment(environment);
    const QString when = QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate);
    remind.start(QStringLiteral(VANTOREL_EXECUTABLE), { "remind", title, "--at", when });
    if (!remind.waitForFinished(60000)) return { -1, QStringLiteral("kept running") };
    return { remind.exitCode(), QString::fromUtf8(remind.readAllStandardError()) };
}

// Whether the settings at `path` hold a reminder titled `title`.
bool holdsReminder(const QString& path, const QByteArray& title)
{
    const UserDefaults settings(path);
    return settings.data(QStringLiteral("customReminders")).value_or(QByteArray()).contains(title);
}

// The temporary files that a write of the settings left: hidden, named after what they replace.
QStringList temporaryFiles(const QString& folder)
{
    QStringList found;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (name.startsWith(u'.')) found.append(name);
    return found;
}

const char* const writerVariable = "VANTOREL_TEST_KILLED_WRITER";

QString stamp(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

void writeEvent(const QString& path, const QString& uid, const QDateTime& start)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\n"
                       "UID:%1\r\nSUMMARY:%1\r\nDTSTART:%2\r\nDTEND:%3\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
            .arg(uid, stamp(start), stamp(start.addSecs(1800)))
            .toUtf8());
}

std::optional<TimePoint> firedAt(const DeliveryLedger& ledger, const QString& id)
{
    for (auto it = ledger.fired.cbegin(); it != ledger.fired.cend(); ++it)
        if (it.key().startsWith(id + u'|')) return it.value();
    return std::nullopt;
}

} // namespace

TEST(ApplicationRestart, AnAlertStagedBeforeAKillDoesNotFireAgain)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir().mkpath(home.path() + "/calendars/work"));
    ASSERT_TRUE(QDir().mkpath(home.path() + "/runtime"));
    QFile::setPermissions(
        home.path() + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Started a little while ago, well inside the grace: due at the first tick after the read.
    writeEvent(home.path() + "/calendars/work/review.ics", "Review", now.addSecs(-20));

    const QString review = QStringLiteral("apple:work/review.ics");
    std::optional<TimePoint> firstFiring;
    {
        RunningApplication application(home.path());
        application.start();
        const auto staged = application.waitForLedger(
            [&](const DeliveryLedger& ledger) { return firedAt(ledger, review).has_value(); }, 60);
        ASSERT_TRUE(staged) << "the alert was never staged";
        firstFiring = firedAt(*staged, review);
        ASSERT_EQ(staged->pending.size(), 1);
        application.kill();
    }

    // A second event, due shortly after the restart, shows when the new process has ticked past it.
    writeEvent(home.path() + "/calendars/work/sync.ics", "Sync", QDateTime::currentDateTimeUtc().addSecs(3));
    RunningApplication application(home.path());
    application.start();
    const auto later = application.waitForLedger(
        [](const DeliveryLedger& ledger) {
            return firedAt(ledger, QStringLiteral("apple:work/sync.ics")).has_value();
        },
        60);
    ASSERT_TRUE(later) << "the restarted application never staged the second event";
    EXPECT_EQ(firedAt(*later, review), firstFiring);
    // The unanswered alert waits once, not twice.
    int reviews = 0;
    for (const auto& pending : later->pending)
        reviews += pending.id == review;
    EXPECT_EQ(reviews, 1);
}

TEST(ApplicationRestart, ASecondLaunchLeavesAtOnceAndTerminationEndsTheFirstCleanly)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir().mkpath(home.path() + "/calendars/work"));
    ASSERT_TRUE(QDir().mkpath(home.path() + "/runtime"));
    // Private, or Qt falls back to the user's shared runtime folder and the instance's socket
    // there meets those of other tests running at the same time.
    QFile::setPermissions(
        home.path() + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    writeEvent(
        home.path() + "/calendars/work/review.ics", "Review", QDateTime::currentDateTimeUtc().addSecs(-20));

    RunningApplication first(home.path());
    first.start();
    ASSERT_TRUE(
        first.waitForLedger([](const DeliveryLedger& ledger) { return !ledger.pending.isEmpty(); }, 60));

    RunningApplication second(home.path());
    second.start({ QStringLiteral("vantorel://elsewhere") });
    ASSERT_TRUE(second.waitForExit(15000)) << "a second instance kept running";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(first.running());

    EXPECT_TRUE(first.terminate());
    // The ledger survives the way out.
    const auto saved = first.ledger();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->pending.size(), 1);
}

// A running application whose launch socket a cleaner removed stays the only one: a later launch
// hands over to it (its socket is made again) instead of running beside it and saving the settings
// from a memory of its own, and what the command line adds afterwards stays.
TEST(ApplicationRestart, WithItsSocketRemovedTheApplicationStaysTheOnlyOneAndKeepsWhatItIsGiven)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    makeHome(home.path());
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    RunningApplication first(home.path(), bus.address());
    first.start();
    const QString socket = home.path() + "/runtime/vantorel.socket";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 60000));

    for (const bool waitForIt : { false, true }) {
        SCOPED_TRACE(waitForIt ? "socket made again before the launch" : "launched at once");
        // A launch may have been handed over on the bus before the socket it removed was made
        // again: the socket must be back all the same.
        ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(socket); }));
        ASSERT_TRUE(QFile::remove(socket));
        if (waitForIt) {
            ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(socket); }));
        }
        RunningApplication second(home.path(), bus.address());
        second.start();
        ASSERT_TRUE(second.waitForExit(60000)) << "a second instance kept running";
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_TRUE(first.running());
    }

    const auto [status, printed] = remindInAnHour(test::applicationEnvironment(home.path(), bus.address()), "Call the bank");
    ASSERT_EQ(status, 0) << printed.toStdString();

    const QString settings = home.path() + "/config/vantorel/settings.json";
    EXPECT_TRUE(holdsReminder(settings, "Call the bank"));
    EXPECT_TRUE(first.terminate());
    EXPECT_TRUE(holdsReminder(settings, "Call the bank"));
}

// A relative XDG_RUNTIME_DIR is no runtime folder (the XDG base directory rules ignore it): the
// application runs as without one, makes its launch socket, and a link handed to it by a later
// launch from the same place is taken.
TEST(ApplicationRestart, WithARelativeRuntimeFolderALinkIsHandedOver)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    makeHome(home.path());
    // The temporary folder the runtime folder falls back to is the home's, away from other tests.
    makeRuntimeFolder(home.path() + "/tmp");
    const auto relative = [&](RunningApplication& application) {
        application.environment().insert("XDG_RUNTIME_DIR", "runtime");
        application.environment().insert("TMPDIR", home.path() + "/tmp");
        application.setWorkingDirectory(home.path());
    };
    RunningApplication first(home.path());
    relative(first);
    first.start();
    const auto socketMadeUnder = [](const QString& folder) {
        QDirIterator found(folder, { QStringLiteral("vantorel.socket") }, QDir::System | QDir::Hidden,
            QDirIterator::Subdirectories);
        return found.hasNext();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return socketMadeUnder(home.path()); }, 60000)) << "no launch socket";

    RunningApplication second(home.path());
    relative(second);
    second.start({ QStringLiteral("vantorel://elsewhere") });
    ASSERT_TRUE(second.waitForExit(60000)) << "a second instance kept running";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(first.terminate());
}

// Where the runtime folder's path leaves no room for the launch socket, a later launch hands its
// link over on the session bus; without a bus it says why it cannot reach the running one, and what
// helps.
TEST(ApplicationRestart, WhereNoLaunchSocketCanBeMadeALaunchHandsOverOnTheBusOrSaysWhy)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    makeHome(home.path());
    const QString runtime = home.path() + "/runtime-" + QString(100, u'r');
    makeRuntimeFolder(runtime);
    const QString settings = home.path() + "/config/vantorel";
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection watcher = bus.connection(QStringLiteral("watcher"));

    for (const bool onTheBus : { true, false }) {
        SCOPED_TRACE(onTheBus ? "on the session bus" : "without a session bus");
        RunningApplication first(home.path(), onTheBus ? bus.address() : QString());
        first.environment().insert("XDG_RUNTIME_DIR", runtime);
        first.start();
        ASSERT_TRUE(test::waitUntil([&] {
            return onTheBus ? watcher.interface()->isServiceRegistered(QStringLiteral("org.vantorel.Vantorel")).value()
                            : SingleInstance::heldByAnother(settings);
        })) << "the first never ran";

        QProcess launch;
        launch.setProcessEnvironment(first.environment());
        launch.start(QStringLiteral(VANTOREL_EXECUTABLE), { QStringLiteral("vantorel://new-reminder") });
        ASSERT_TRUE(launch.waitForFinished(60000)) << "the launch kept running";
        const QString printed = QString::fromUtf8(launch.readAllStandardError());
        if (onTheBus) {
            EXPECT_EQ(launch.exitCode(), 0) << printed.toStdString();
        } else {
            EXPECT_EQ(launch.exitCode(), 1);
            EXPECT_TRUE(printed.split(u'\n').contains(
                "vantorel: Vantorel is already running but could not be reached: its launch socket " + runtime
                + "/vantorel.socket cannot be made (its path is longer than 107 bytes), and it took nothing on the "
                  "session bus; this launch handed nothing over. Quit Vantorel, then start it with a shorter "
                  "XDG_RUNTIME_DIR or on your session's bus."))
                << printed.toStdString();
        }
        EXPECT_TRUE(first.running());
        EXPECT_TRUE(first.terminate());
    }
}

// A launch or a command with other settings than the Vantorel running in the session never lands
// in that one's settings: it says where that one runs and ends, with the running one's socket
// reached, with a runtime folder of its own, or as a command over the bus.
TEST(ApplicationRestart, ALaunchWithOtherSettingsInTheSessionSaysWhereVantorelRunsAndLeavesItAlone)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    makeHome(home.path());
    makeRuntimeFolder(home.path() + "/other-runtime");
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection watcher = bus.connection(QStringLiteral("watcher"));
    RunningApplication first(home.path(), bus.address());
    first.start();
    ASSERT_TRUE(socketMade(home.path()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return watcher.interface()->isServiceRegistered(QStringLiteral("org.vantorel.Vantorel")).value(); }, 60000));

    const QString said = "vantorel: Vantorel already runs in this session with the settings in " + home.path()
        + "/config/vantorel.\n";
    QProcessEnvironment elsewhere = test::applicationEnvironment(home.path(), bus.address());
    elsewhere.insert("XDG_CONFIG_HOME", home.path() + "/other-config");
    const struct {
        const char* name;
        QString runtime;
        QStringList arguments;
    } launches[] = {
        { "a launch that reaches the socket", home.path() + "/runtime", {} },
        { "a launch with a link", home.path() + "/runtime", { "vantorel://new-reminder" } },
        { "a launch with a runtime folder of its own", home.path() + "/other-runtime", {} },
    };
    for (const auto& c : launches) {
        SCOPED_TRACE(c.name);
        QProcess launch;
        QProcessEnvironment environment = elsewhere;
        environment.insert("XDG_RUNTIME_DIR", c.runtime);
        launch.setProcessEnvironment(environment);
        launch.start(QStringLiteral(VANTOREL_EXECUTABLE), c.arguments);
        ASSERT_TRUE(launch.waitForFinished(60000)) << "the launch kept running";
        EXPECT_EQ(launch.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(launch.readAllStandardError()), said);
        EXPECT_TRUE(first.running());
    }
    const auto [status, printed] = remindInAnHour(elsewhere, "Call the bank");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(printed, said);

    EXPECT_TRUE(first.terminate());
    EXPECT_FALSE(holdsReminder(home.path() + "/config/vantorel/settings.json", "Call the bank"));
    EXPECT_FALSE(holdsReminder(home.path() + "/other-config/vantorel/settings.json", "Call the bank"));
}

// A settings folder whose lock file cannot be made (something else by its name) is held all the
// same: a second process on it, on another bus and with a runtime folder of its own, does not run
// beside the first, and what the command line gave the first stays.
TEST(ApplicationRestart, WithTheLockFileUnusableASecondProcessOnTheFolderDoesNotRun)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    makeHome(home.path());
    makeRuntimeFolder(home.path() + "/other-runtime");
    ASSERT_TRUE(QDir().mkpath(home.path() + "/config/vantorel/instance.lock/inside"));
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    RunningApplication first(home.path(), bus.address());
    first.start();
    ASSERT_TRUE(socketMade(home.path()));
    const auto [status, printed] = remindInAnHour(test::applicationEnvironment(home.path(), bus.address()), "Call the bank");
    ASSERT_EQ(status, 0) << printed.toStdString();

    RunningApplication second(home.path());
    second.environment().insert("XDG_RUNTIME_DIR", home.path() + "/other-runtime");
    second.start();
    ASSERT_TRUE(second.waitForExit(60000)) << "a second process ran on the same settings";
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(first.running());

    EXPECT_TRUE(first.terminate());
    EXPECT_TRUE(holdsReminder(home.path() + "/config/vantorel/settings.json", "Call the bank"));
}

// Where no lock at all can be taken on the settings folder (its lock file is something else, and
// the folder may not be read), another process on it cannot be told: Vantorel runs, and leaves
// what may be that one's unfinished writes alone.
TEST(ApplicationRestart, WhereTheSettingsFolderCannotBeLockedTheTemporaryFilesStay)
{
    if (test::Unprivileged::ranInChild()) return;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    makeHome(home.path());
    const QString settings = home.path() + "/config/vantorel";
    ASSERT_TRUE(QDir().mkpath(settings + "/instance.lock"));
    ASSERT_TRUE(QDir().mkpath(settings + "/settings.d"));
    QFile leftover(settings + "/settings.d/.bulk.Ab12Cd");
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    ASSERT_TRUE(QFile::setPermissions(settings, QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const auto readable = qScopeGuard([&] {
        QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });

    RunningApplication application(home.path());
    application.start();
    ASSERT_TRUE(socketMade(home.path()));
    EXPECT_TRUE(application.running());
    EXPECT_TRUE(QFileInfo::exists(leftover.fileName()));
}

// Run only by the test below, which kills it: writes a large setting again and again.
TEST(ApplicationRestartChild, WritesTheSettingsUntilKilled)
{
    const QString folder = qEnvironmentVariable(writerVariable);
    if (folder.isEmpty()) GTEST_SKIP() << "runs only as the writer that the leftovers test kills";
    UserDefaults settings(folder + "/settings.json");
    QByteArray value(4 << 20, 'x');
    for (int i = 0;; ++i) {
        value[0] = char('a' + i % 26);
        ASSERT_TRUE(settings.setData(QStringLiteral("bulk"), value));
        ASSERT_TRUE(settings.setInteger(QStringLiteral("count"), i));
    }
}

// What a write killed between its temporary file and the rename leaves beside `target`: the
// temporary file, named, made and owned as the write makes it, cut short.
void leaveCutShortWrite(const QString& target)
{
    const QFileInfo info(target);
    QByteArray name = QFile::encodeName(info.absolutePath() + "/." + info.fileName()) + ".XXXXXX";
    const int file = ::mkostemp(name.data(), O_CLOEXEC);
    ASSERT_GE(file, 0) << name.constData();
    const auto close = qScopeGuard([&] { ::close(file); });
    ASSERT_EQ(::fchmod(file, S_IRUSR | S_IWUSR), 0);
    ASSERT_EQ(::write(file, "{\"values\":{", 11), 11);
}

// A kill between a write's temporary file and its rename leaves that file behind; the next start
// removes it, and only it.
TEST(ApplicationRestart, TemporaryFilesThatAKilledWriteLeftAreRemovedAtTheNextStart)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    makeHome(home.path());
    const QString settings = home.path() + "/config/vantorel";
    const QString largeValues = settings + "/settings.d";
    ASSERT_TRUE(QDir().mkpath(settings));
    {
        // A finished write: the settings and a large value's file of their own.
        UserDefaults written(settings + "/settings.json");
        ASSERT_TRUE(written.setData(QStringLiteral("bulk"), QByteArray(4 << 20, 'x')));
        ASSERT_TRUE(written.setInteger(QStringLiteral("count"), 1));
    }

    // A writer killed while it writes, wherever it happens to be: if it was in the middle of a
    // write, what it left is among the leftovers too.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(writerVariable), settings);
    QProcess writer;
    writer.setProcessEnvironment(environment);
    writer.setStandardOutputFile(QProcess::nullDevice());
    writer.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=ApplicationRestartChild.WritesTheSettingsUntilKilled") });
    ASSERT_TRUE(writer.waitForStarted(10000));
    (void)QTest::qWaitFor([&] { return !(temporaryFiles(largeValues) + temporaryFiles(settings)).isEmpty(); }, 5000);
    writer.kill();
    writer.waitForFinished(10000);

    // And those of a write cut short of every file the writes make, as the kill leaves them.
    const QStringList largeFiles = QDir(largeValues).entryList(QDir::Files);
    ASSERT_FALSE(largeFiles.isEmpty());
    for (const QString& name : largeFiles)
        ASSERT_NO_FATAL_FAILURE(leaveCutShortWrite(largeValues + u'/' + name));
    ASSERT_NO_FATAL_FAILURE(leaveCutShortWrite(settings + "/settings.json"));
    // A file of the user's own beside the settings stays.
    QFile own(settings + "/.notes");
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();

    RunningApplication application(home.path());
    application.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(home.path() + "/runtime/vantorel.socket"); }, 60000));
    EXPECT_TRUE(temporaryFiles(largeValues).isEmpty()) << temporaryFiles(largeValues).join(' ').toStdString();
    EXPECT_EQ(temporaryFiles(settings), QStringList { QStringLiteral(".notes") });
    // What the last finished write saved is read.
    const UserDefaults saved(settings + "/settings.json");
    EXPECT_TRUE(saved.data(QStringLiteral("bulk")).has_value());
}
