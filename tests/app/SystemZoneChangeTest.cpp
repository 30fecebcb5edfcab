// The system's time zone changed while the application runs, as the time and date service changes
// it: the zone link in /etc renamed over by one to another zone. The test runs again in a mount
// namespace of its own, over a private layer on /etc, so the machine's zone is never touched.
#include "platform/linux/LinuxPlatformEvents.h"
#include "support/ChildTest.h"
#include "support/ModelHarness.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vantorel::test {
namespace {

const char* const childVariable = "VANTOREL_TEST_ZONE_NAMESPACE";

// 09:00 on 4 December 2026 as read in UTC, and as read in Tokyo.
constexpr TimePoint nineInUtc = 818'067'600;
constexpr TimePoint nineInTokyo = nineInUtc - 9 * 3600;

bool swapZoneLink(const QString& zone)
{
    const QByteArray fresh = "/etc/.localtime.vantorel-test";
    QFile::remove(QString::fromLatin1(fresh));
    return QFile::link(QStringLiteral("/usr/share/zoneinfo/") + zone, QString::fromLatin1(fresh))
        && std::rename(fresh.constData(), "/etc/localtime") == 0;
}

class SystemZoneChangeChild : public ModelFixture { };

// The half that runs inside the namespace that the test below prepares.
TEST_F(SystemZoneChangeChild, AMeetingAtNineAlertsAtNineInTheNewZone)
{
    if (qgetenv(childVariable) != "1")
        GTEST_SKIP() << "runs only inside the mount namespace that SystemZoneChange prepares";
    ASSERT_EQ(QTimeZone::systemTimeZoneId(), QByteArray("Etc/UTC"));

    AlertRules rules;
    rules.leadMinutes = { 0 };
    defaults.setData(QStringLiteral("alertRules"), QJsonDocument(rules.toJson()).toJson());
    // A floating time: nine in the morning wherever the machine is.
    QFile file(root + QStringLiteral("/work/standup.ics"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:standup\r\n"
               "SUMMARY:Standup\r\nDTSTART:20261204T090000\r\nDTEND:20261204T093000\r\nEND:VEVENT\r\n"
               "END:VCALENDAR\r\n");
    file.close();

    wall.set(nineInTokyo - 3600);
    ModelHarness& h = launch();
    h.calendar.setTimeZone(std::nullopt);
    h.model.setTimeZone(std::nullopt);
    QCoro::waitFor(h.model.refresh());
    settle();
    ASSERT_EQ(h.model.upcoming().size(), 1);
    ASSERT_EQ(h.model.upcoming().first().date, nineInUtc);

    LinuxPlatformEvents desktop(
        QDBusConnection(QStringLiteral("no bus")), QDBusConnection(QStringLiteral("no bus")));
    QObject::connect(&desktop, &PlatformEvents::timeZoneChanged, &h.events, &PlatformEvents::timeZoneChanged);
    ASSERT_TRUE(swapZoneLink(QStringLiteral("Asia/Tokyo")));

    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return h.model.upcoming().size() == 1 && h.model.upcoming().first().date == nineInTokyo; },
        30'000));
    EXPECT_EQ(h.model.timeZone().id(), QByteArray("Asia/Tokyo"));
    at(nineInTokyo - 1);
    EXPECT_FALSE(h.overlay.currentOccurrence());
    at(nineInTokyo);
    ASSERT_TRUE(h.overlay.currentOccurrence());
    EXPECT_EQ(h.overlay.currentOccurrence()->title, QStringLiteral("Standup"));
}

TEST(SystemZoneChange, AMeetingAtNineAlertsAtNineInTheZoneSetWhileRunning)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (::geteuid() != 0 || unshare.isEmpty())
        GTEST_SKIP()
            << "needs root and unshare: the zone link is swapped in a mount namespace of the test's own";
    if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/Asia/Tokyo")))
        GTEST_SKIP() << "needs the zone database in /usr/share/zoneinfo";

    QTemporaryDir layers;
    ASSERT_TRUE(layers.isValid());
    // A private layer over /etc, seen only inside the namespace, holding a UTC zone to begin with.
    const QString script = QStringLiteral(
        "mkdir -p \"$1/upper\" \"$1/work\" || exit 1; "
        "mount -t overlay overlay -o \"lowerdir=/etc,upperdir=$1/upper,workdir=$1/work\" /etc || exit 1; "
        "ln -sfn /usr/share/zoneinfo/Etc/UTC /etc/localtime || exit 1; "
        "printf 'Etc/UTC\\n' > /etc/timezone || exit 1; "
        "[ -n \"$2\" ] || exit 0; exec \"$2\" \"$3\"");
    const QStringList namespaceArguments { QStringLiteral("--mount"), QStringLiteral("--propagation"),
        QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh") };

    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(unshare,
        namespaceArguments + QStringList { layers.filePath(QStringLiteral("probe")), QString(), QString() });
    ASSERT_TRUE(probe.waitForFinished(30'000));
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "a private layer over /etc cannot be mounted here: " << probe.readAll().toStdString();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TZ")); // the zone comes from /etc alone
    environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    EXPECT_TRUE(childPasses(unshare,
        namespaceArguments
            + QStringList { layers.filePath(QStringLiteral("child")), QCoreApplication::applicationFilePath(),
                QStringLiteral("--gtest_filter=SystemZoneChangeChild.*") },
        environment));
}

} // namespace
} // namespace vantorel::test
