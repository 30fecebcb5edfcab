#include "engine/DeliveryLedger.h"
#include "engine/TimePoint.h"
#include "platform/UserDefaults.h"
#include "support/ApplicationEnvironment.h"
#include "support/Patience.h"
#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

#include <fcntl.h>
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
        , m_sessionBus(sessionBus.isEmpty() ? "unix:path=" + home + "/no-session-bus" : sessionBus)
    {
    }

    void start(const QStringList& arguments = {})
    {
        m_process.setProcessEnvironment(test::applicationEnvironment(m_home, m_sessionBus));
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
    QString m_sessionBus;
    QProcess m_process;
};

// A home with the runtime folder private, as the desktop makes it: else Qt falls back to the
// user's shared runtime folder, where the sockets of other tests running at the same time lie.
void makeHome(const QString& home)
{
    ASSERT_TRUE(QDir().mkpath(home + "/calendars/work"));
    ASSERT_TRUE(QDir().mkpath(home + "/runtime"));
    QFile::setPermissions(home + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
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
        ASSERT_TRUE(QFile::remove(socket));
        if (waitForIt) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, test::patienceMs));
        }
        RunningApplication second(home.path(), bus.address());
        second.start();
        ASSERT_TRUE(second.waitForExit(60000)) << "a second instance kept running";
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_TRUE(first.running());
    }

    QProcess remind;
    remind.setProcessEnvironment(test::applicationEnvironment(home.path(), bus.address()));
    remind.setProcessChannelMode(QProcess::MergedChannels);
    const QString when = QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate);
    remind.start(QStringLiteral(VANTOREL_EXECUTABLE), { "remind", "Call the bank", "--at", when });
    ASSERT_TRUE(remind.waitForFinished(60000));
    ASSERT_EQ(remind.exitCode(), 0) << remind.readAll().toStdString();

    auto reminderStored = [&] {
        const UserDefaults settings(home.path() + "/config/vantorel/settings.json");
        const auto data = settings.data(QStringLiteral("customReminders"));
        return data && data->contains("Call the bank");
    };
    EXPECT_TRUE(reminderStored());
    EXPECT_TRUE(first.terminate());
    EXPECT_TRUE(reminderStored());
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
