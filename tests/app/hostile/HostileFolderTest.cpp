// The built application over a calendar folder made to hurt it: a rule that repeats every second,
// files at the size limit and beyond it, broken files, and thousands of one-event files. Whatever
// the folder holds, the application answers every call on the bus, while it reads and after, and
// grades the large list away from the main thread. How fast it answers is bench/hostile-bus.py's
// figure, measured beside an empty folder's.
#include "app/AppModel.h"
#include "app/AutomationService.h"
#include "engine/DeliveryLedger.h"
#include "platform/UserDefaults.h"
#include "support/ApplicationEnvironment.h"
#include "support/PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <iostream>

using namespace vantorel;
using vantorel::test::PrivateBus;

namespace {

constexpr int oneEventFiles = 20000;
// How long the bus is asked, from the moment the application's name appears: the read, then
// about a minute.
constexpr int askedSeconds = 60;
// When a sync tool writes one more file, so that a later read is asked through as well.
constexpr int lateFileSecond = 20;
// The sanitizer build (unoptimised, every access checked) makes the main thread's steps five to
// six times slower here.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 slowdown = 8;
#else
constexpr qint64 slowdown = 1;
#endif
// An answer that waits this long shows a stall of the main thread (one grading the large list
// once held it for ten seconds), whatever else the machine is doing; how long answers take is the
// benchmark's figure.
constexpr qint64 stalledAnswerMs = 5000 * slowdown;

QString stamp(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

QByteArray calendar(const QByteArray& body)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + body + "END:VCALENDAR\r\n";
}

QByteArray event(const QString& uid, const QDateTime& start, qint64 seconds, const QByteArray& more = {})
{
    return "BEGIN:VEVENT\r\nUID:" + uid.toUtf8() + "\r\nSUMMARY:" + uid.toUtf8() + "\r\nDTSTART:"
        + stamp(start).toUtf8() + "\r\nDTEND:" + stamp(start.addSecs(seconds)).toUtf8() + "\r\n" + more
        + "END:VEVENT\r\n";
}

// Notes of about `bytes`, folded as calendar files fold long lines.
QByteArray longNotes(qsizetype bytes)
{
    QByteArray line = "DESCRIPTION:";
    QByteArray out;
    out.reserve(bytes + bytes / 70 * 3);
    const QByteArray words = "Agenda, risks and the résumé of the last meeting; ";
    while (out.size() < bytes) {
        line += words;
        while (line.size() > 73) {
            out += line.left(73) + "\r\n ";
            line = line.mid(73);
        }
    }
    return out + line + "\r\n";
}

void write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

bool fired(const QString& settingsFile, const QString& id)
{
    const UserDefaults settings(settingsFile);
    const auto data = settings.data(QStringLiteral("deliveryLedger"));
    const auto ledger = data ? DeliveryLedger::decode(*data) : std::nullopt;
    if (!ledger) return false;
    for (auto it = ledger->fired.cbegin(); it != ledger->fired.cend(); ++it)
        if (it.key().startsWith(id + u'|')) return true;
    return false;
}

TEST(HostileFolder, EveryCallIsAnsweredWhileAndAfterTheFolderIsReadAndItsListIsGradedOnAWorker)
{
    PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon could not start";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    for (const char* folder : { "data", "cache", "runtime", "calendars/work" })
        ASSERT_TRUE(QDir(home.path()).mkpath(QLatin1String(folder)));
    QFile::setPermissions(home.path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString folder = home.path() + "/calendars/work/";
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A new instance every second, one of which leaves the window every second from now on.
    write(folder + "every-second.ics",
        calendar(event(QStringLiteral("every-second"), now.addSecs(-5), 1, "RRULE:FREQ=SECONDLY\r\n")));
    // Notes at the size limit, and a file beyond it.
    for (int i = 0; i < 2; ++i)
        write(folder + QStringLiteral("huge-%1.ics").arg(i),
            calendar(event(QStringLiteral("huge-%1").arg(i), now.addSecs(3600 * (i + 1)), 1800,
                longNotes(3'900'000))));
    write(folder + "beyond-the-limit.ics",
        calendar(event(QStringLiteral("beyond"), now.addSecs(7200), 1800, longNotes(5'000'000))));
    // Broken files: unterminated, upside down, not a calendar at all, empty.
    write(folder + "unterminated.ics", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:x\r\nDTSTART:2026");
    write(folder + "upside-down.ics", "END:VEVENT\r\nEND:VCALENDAR\r\nBEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n");
    write(folder + "noise.ics", QByteArray(100'000, '\xff'));
    write(folder + "empty.ics", QByteArray());
    // One-event files over the coming week; the one in the middle started a minute ago, so that
    // it alerts once alerts resume: the proof that the folder was read.
    const int middle = oneEventFiles / 2;
    for (int i = 0; i < oneEventFiles; ++i) {
        const QDateTime start = i == middle ? now.addSecs(-60) : now.addSecs(600 + qint64(i) * 604'000 / oneEventFiles);
        write(folder + QStringLiteral("event-%1.ics").arg(i),
            calendar(event(QStringLiteral("event-%1").arg(i), start, 1800)));
    }

    // The settings, written through to the disk at every pause, on a memory file system where
    // there is one: the answers measure the main thread, not a busy disk's syncs.
    QTemporaryDir config(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/vantorel-XXXXXX")
                                                                     : home.path() + "/config-XXXXXX");
    ASSERT_TRUE(config.isValid());
    ASSERT_TRUE(QDir(config.path()).mkpath(QStringLiteral("vantorel")));
    const QString settingsFile = config.path() + "/vantorel/settings.json";
    // A user past the first run: no window opens at launch, only the folder is read.
    {
        UserDefaults settings(settingsFile);
        ASSERT_TRUE(settings.setBool(QStringLiteral("onboardingCompleted"), true));
    }
    QProcessEnvironment environment = test::applicationEnvironment(home.path(), bus.address());
    environment.insert("XDG_CONFIG_HOME", config.path());
    // The model says how many items each grading takes and where it runs.
    environment.insert("QT_LOGGING_RULES", "vantorel.app.debug=true");
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    const QString log = logs.filePath(QStringLiteral("stderr.log"));
    QProcess application;
    application.setProcessEnvironment(environment);
    application.setStandardErrorFile(log);
    application.setStandardOutputFile(QProcess::nullDevice());
    application.start(QStringLiteral(VANTOREL_EXECUTABLE), {});
    ASSERT_TRUE(application.waitForStarted(10000));
    // Runs after the application is stopped: a failure shows how it ended and what it said last.
    const auto tell = qScopeGuard([&] {
        if (!::testing::Test::HasFailure()) return;
        QFile said(log);
        if (said.open(QIODevice::ReadOnly)) {
            const QByteArray text = said.readAll();
            std::cerr << "the application ended with status " << application.exitCode() << " ("
                      << (application.exitStatus() == QProcess::CrashExit ? "crashed" : "exited") << "); it said last:\n"
                      << text.right(4000).toStdString() << '\n';
        }
    });
    const auto stop = qScopeGuard([&] {
        application.terminate();
        if (!application.waitForFinished(15000)) {
            application.kill();
            application.waitForFinished(10000);
        }
    });

    QDBusConnection client = bus.connection(QStringLiteral("client"));
    ASSERT_TRUE(client.isConnected());
    QDeadlineTimer registered(60000);
    while (!client.interface()->isServiceRegistered(AutomationService::serviceName) && !registered.hasExpired()
        && application.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_TRUE(client.interface()->isServiceRegistered(AutomationService::serviceName));

    const auto call = [&](const QString& method, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            AutomationService::serviceName, AutomationService::objectPath, AutomationService::interfaceName, method);
        message.setArguments(arguments);
        return client.call(message, QDBus::Block, 30000);
    };
    // Every half second, as a script that pauses and resumes would; every call is answered.
    const QDeadlineTimer asked(askedSeconds * 1000);
    QList<int> stalled;
    for (int n = 0; !asked.hasExpired(); ++n) {
        if (n == lateFileSecond * 2)
            write(folder + "late.ics",
                calendar(event(QStringLiteral("late"), QDateTime::currentDateTimeUtc().addSecs(-30), 1800)));
        const QDeadlineTimer answered(stalledAnswerMs);
        const QDBusMessage reply = call(QStringLiteral("PauseAlerts"), { 1 + n % 30 });
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << "call " << n << ": " << reply.errorMessage().toStdString();
        if (answered.hasExpired()) stalled.append(n);
        QThread::msleep(500);
    }
    EXPECT_TRUE(stalled.isEmpty()) << "the main thread stalled: calls " << QStringList([&] {
        QStringList numbers;
        for (const int n : std::as_const(stalled)) numbers.append(QString::number(n));
        return numbers;
    }()).join(u' ').toStdString() << " waited over " << stalledAnswerMs << " ms";
    ASSERT_EQ(application.state(), QProcess::Running);

    // Both reads were taken over: the middle file and the one written later alert once resumed.
    ASSERT_EQ(call(QStringLiteral("ResumeAlerts"), {}).type(), QDBusMessage::ReplyMessage);
    QDeadlineTimer delivered(30000 * slowdown);
    const QStringList expected { QStringLiteral("apple:work/event-%1.ics").arg(middle), QStringLiteral("apple:work/late.ics") };
    const auto allFired = [&] {
        return std::all_of(expected.cbegin(), expected.cend(), [&](const QString& id) { return fired(settingsFile, id); });
    };
    while (!allFired() && !delivered.hasExpired() && application.state() == QProcess::Running)
        QThread::msleep(200);
    for (const QString& id : expected)
        EXPECT_TRUE(fired(settingsFile, id)) << id.toStdString() << " never alerted";

    // The large list went to a worker; the main thread graded only small changes.
    QFile errors(log);
    ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
    const QString said = QString::fromUtf8(errors.readAll());
    static const QRegularExpression grading(QStringLiteral("grading (\\d+) items on (a worker|the main thread)"));
    qsizetype largestOnWorker = 0;
    qsizetype largestOnMainThread = 0;
    for (auto it = grading.globalMatch(said); it.hasNext();) {
        const auto match = it.next();
        qsizetype& largest = match.captured(2) == u"a worker" ? largestOnWorker : largestOnMainThread;
        largest = std::max(largest, match.captured(1).toLongLong());
    }
    EXPECT_GE(largestOnWorker, AppModel::gradeOnWorkerFrom) << "the read's list was not graded on a worker";
    EXPECT_LT(largestOnMainThread, AppModel::gradeOnWorkerFrom);
}

} // namespace
