#include "engine/DeliveryLedger.h"
#include "engine/TimePoint.h"
#include "platform/UserDefaults.h"
#include "support/ApplicationEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

using namespace vantorel;

namespace {

// The built application, run offscreen over a calendar folder of its own, with its settings,
// runtime folder and buses all inside one temporary folder.
class RunningApplication {
public:
    explicit RunningApplication(const QString& home)
        : m_home(home)
    {
    }

    void start(const QStringList& arguments = {})
    {
        // No desktop services: nothing leaves the test.
        m_process.setProcessEnvironment(test::applicationEnvironment(m_home, "unix:path=" + m_home + "/no-session-bus"));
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
    QProcess m_process;
};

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
