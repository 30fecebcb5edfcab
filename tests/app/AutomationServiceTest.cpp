/*
 * Tests the automation service that a running Vantorel exposes on a private D-Bus session bus, the
 * command-line client that calls it, and the real executable's exit statuses. Each fixture test
 * claims the service name on one bus connection and sends calls from a second connection, so every
 * call crosses the bus as another process's call would. The service passes valid calls to a fake
 * target that records them. The fake can refuse to store a change or report why it was not saved.
 * The tests check which error name and sentence each bad input, missing model, refused change or
 * unreachable application produces, and what the client prints on each stream and returns as its
 * status.
 */
#include "app/AutomationClient.h"
#include "app/AutomationService.h"
#include "platform/SingleInstance.h"

#include "support/FakeClock.h"
#include "support/PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QLocale>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace vantorel;
using vantorel::test::FakeClock;
using vantorel::test::PrivateBus;

namespace {

// The service sends this as the error message for bad pause minutes, and the client prints it
// after the command's prefix.
const QString minutesSentence = QStringLiteral("Choose a pause between 1 minute and 24 hours.");
// Sent for any reminder the service rejects, whether for its title, its date or the model's
// refusal.
const QString reminderSentence = QStringLiteral("Enter a reminder title and a future date.");
// Sent for a valid call when no model is set to act on it.
const QString unavailableSentence = QStringLiteral("Open Vantorel and try the shortcut again.");

// A failure as the command prints it on standard error: in the same form as its usage errors.
QString printedFailure(const QString& sentence)
{
    // For example, a sentence "X." prints as "vantorel: X.".
    return QStringLiteral("vantorel: ") + sentence;
}

// 2026-05-04 09:00:00 UTC, as the clock shows.
const TimePoint now = TimePoints::fromDateTime(QDateTime(QDate(2026, 5, 4), QTime(9, 0), Qt::UTC));

// Stands in for both roles the runtime is given in SetUp. It records each change it accepts so the
// tests can check what reached the model and what never did.
class FakeTarget : public QObject, public AutomationTarget {
public:
    // Minutes passed to pauseAlerts, in call order. Resuming arrives here as a 0.
    QList<qint64> pauses;
    // Title and date pairs exactly as the service passed them, after trimming and date parsing.
    QList<QPair<QString, TimePoint>> reminders;
    // When false, addReminder refuses without a reason, so the service's handling of a bare
    // refusal can be tested.
    bool stores = true;
    // Why a change is not saved; empty: it is.
    QString notSaved;

    // The notSaved check comes first, so a failed save leaves nothing recorded. Zero means resume
    // and gives no end. Otherwise the end is the file's fixed now plus minutes times 60 seconds:
    // 30 gives now + 1800, which is 09:30 UTC.
    std::expected<std::optional<TimePoint>, ChangeError> pauseAlerts(qint64 minutes) override
    {
        if (!notSaved.isEmpty()) return std::unexpected(ChangeError { ChangeError::Kind::notSaved, notSaved });
        pauses.append(minutes);
        if (minutes == 0) return std::nullopt;
        return now + double(minutes) * 60;
    }
    std::expected<void, ChangeError> addReminder(const QString& title, TimePoint date) override
    {
        if (!notSaved.isEmpty()) return std::unexpected(ChangeError { ChangeError::Kind::notSaved, notSaved });
        // A default-constructed ChangeError carries no reason.
        // ReminderTheModelDoesNotStoreIsAFailure expects the service to answer it with the
        // reminder sentence.
        if (!stores) return std::unexpected(ChangeError {});
        reminders.append({ title, date });
        return {};
    }
};


// Each test gets its own private bus, a clock frozen at now, a fresh fake target and a service
// that already holds its name.
struct AutomationServiceTest : ::testing::Test {
    // Tests are skipped when this bus's daemon did not start.
    PrivateBus bus;
    FakeClock clock { now };
    AlertIntentRuntime runtime;
    std::unique_ptr<FakeTarget> target = std::make_unique<FakeTarget>();
    std::unique_ptr<AutomationService> service;
    // A disconnected placeholder; SetUp replaces it with a connection of its own on the private
    // bus.
    QDBusConnection client { QString() };

    void SetUp() override
    {
        // Without a daemon no call can be made, so the test is skipped rather than failed.
        if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon could not start";
        // The same fake fills both slots, so any change routed through either one is recorded in
        // the same lists.
        runtime.set(target.get(), target.get());
        service = std::make_unique<AutomationService>(runtime, clock);
        // The service claims its name on its own connection. A failed claim would make every later
        // call fail for the wrong reason.
        ASSERT_TRUE(service->claim(bus.connection(QStringLiteral("automation-service"))));
        client = bus.connection(QStringLiteral("automation-client"));
        ASSERT_TRUE(client.isConnected());
    }

    // A call as another process makes it, answered while the test's event loop runs.
    QDBusMessage call(const QString& member, const QVariantList& arguments = {},
        const QString& interface = AutomationService::interfaceName)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            AutomationService::serviceName, AutomationService::objectPath, interface, member);
        message.setArguments(arguments);
        // The call is asynchronous and the spy's wait runs the event loop. That lets the service,
        // which lives in this same process, dispatch the call and reply. The 5000 ms call timeout
        // is shorter than the 6000 ms wait, so a hung call ends as a timeout error reply instead
        // of the wait giving up first.
        QDBusPendingCallWatcher watcher(client.asyncCall(message, 5000));
        QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
        if (!watcher.isFinished()) finished.wait(6000);
        return watcher.reply();
    }

    // Checks that the reply is an error, and then its name and its message. The assertion on the
    // type stops the checks when a success comes back.
    static void expectError(const QDBusMessage& reply, const QString& name, const QString& sentence)
    {
        ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage) << reply.member().toStdString();
        EXPECT_EQ(reply.errorName(), name);
        EXPECT_EQ(reply.errorMessage(), sentence);
    }
};

TEST_F(AutomationServiceTest, PauseChecksTheMinutesBeforeAnythingElse)
{
    // Each row pairs the arguments sent with the minutes expected at the target. When no minutes
    // are given, the call must fail with the minutes error and the target must not be called.
    const struct {
        QVariantList arguments;
        std::optional<qint64> paused;
    } rows[] = {
        { { 0 }, std::nullopt },
        { { 1 }, 1 },
        { { 1440 }, 1440 },
        { { 1441 }, std::nullopt },
        { { -1 }, std::nullopt },
        { {}, 60 }, // missing: the default hour
        { { QVariant::fromValue(qint64(30)) }, 30 },
        { { QVariant::fromValue(quint32(45)) }, 45 },
        { { QVariant::fromValue(quint64(1) << 63) }, std::nullopt },
        { { QVariant::fromValue(qint64(1) << 40) }, std::nullopt }, // would wrap if multiplied first
        { { QVariant::fromValue(std::numeric_limits<qint64>::min()) }, std::nullopt },
        { { QStringLiteral("30") }, std::nullopt },
        { { 30.0 }, std::nullopt },
        { { true }, std::nullopt },
        { { 30, 30 }, std::nullopt },
    };
    for (const auto& row : rows) {
        // Cleared on each row, so each row sees only its own call.
        target->pauses.clear();
        const QDBusMessage reply = call(QStringLiteral("PauseAlerts"), row.arguments);
        // The row's arguments together with the reply's signature, printed on failure to identify
        // the row.
        const std::string what = QVariant(row.arguments).toString().toStdString() + " " + reply.signature().toStdString();
        if (row.paused) {
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << what;
            EXPECT_EQ(target->pauses, QList<qint64> { *row.paused }) << what;
        } else {
            expectError(reply, AutomationService::invalidMinutesError, minutesSentence);
            EXPECT_TRUE(target->pauses.isEmpty()) << what;
        }
    }
}

TEST_F(AutomationServiceTest, ResumeEndsThePause)
{
    // The test expects resuming to reach the target as a pause of 0 minutes.
    EXPECT_EQ(call(QStringLiteral("ResumeAlerts")).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(target->pauses, QList<qint64> { 0 });
    // Unlike PauseAlerts, an extra argument here gets the bus's standard InvalidArgs error. The
    // target must not see a second call.
    const QDBusMessage extra = call(QStringLiteral("ResumeAlerts"), { 5 });
    EXPECT_EQ(extra.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    EXPECT_EQ(target->pauses.size(), 1);
}

TEST_F(AutomationServiceTest, CreateReminderChecksTitleAndDate)
{
    // One visible glyph built from several joined code points. Two hundred copies pass and 201
    // fail, even though both are far over 200 UTF-16 units, so the 200 limit must count whole
    // glyphs.
    const QString family = QStringLiteral("👨‍👩‍👧‍👦");
    const QString later = QStringLiteral("2026-05-04T11:30:00+02:00"); // 09:30 UTC
    // 1800 seconds after 09:00 UTC is 09:30 UTC. That is the same instant as `later`, whose offset
    // is +02:00.
    const TimePoint laterPoint = now + 1800;
    // Every accepted row uses `later`, so an accepted row's stored date is always laterPoint.
    const struct {
        QVariantList arguments;
        std::optional<QString> stored;
    } rows[] = {
        { { QStringLiteral("  Call the bank \n"), later }, QStringLiteral("Call the bank") },
        { { family.repeated(200), later }, family.repeated(200) },
        { { QStringLiteral(" ") + family.repeated(200) + QStringLiteral(" "), later }, family.repeated(200) },
        { { family.repeated(201), later }, std::nullopt },
        { { QStringLiteral("a").repeated(201), later }, std::nullopt },
        { { QStringLiteral("   \t\n"), later }, std::nullopt },
        { { QString(), later }, std::nullopt },
        { { QStringLiteral("Stretch"), QStringLiteral("2026-05-04T09:00:00Z") }, std::nullopt }, // now
        { { QStringLiteral("Stretch"), QStringLiteral("2026-05-04T08:59:59Z") }, std::nullopt }, // past
        { { QStringLiteral("Stretch"), QStringLiteral("2026-05-04T09:30:00") }, std::nullopt }, // no offset
        { { QStringLiteral("Stretch"), QStringLiteral("tomorrow") }, std::nullopt },
        { { QStringLiteral("Stretch"), QStringLiteral("2026-02-30T09:30:00Z") }, std::nullopt },
        { { QStringLiteral("Stretch"), 1 }, std::nullopt },
        { { QStringLiteral("Stretch") }, std::nullopt },
        { { QStringLiteral("x").repeated(200000), later }, std::nullopt },
    };
    for (const auto& row : rows) {
        target->reminders.clear();
        const QDBusMessage reply = call(QStringLiteral("CreateReminder"), row.arguments);
        // Only the first 40 characters of the title go into failure messages, so long titles stay
        // readable.
        const std::string what = row.arguments.value(0).toString().left(40).toStdString();
        if (row.stored) {
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << what;
            ASSERT_EQ(target->reminders.size(), 1) << what;
            EXPECT_EQ(target->reminders[0].first, *row.stored);
            EXPECT_EQ(target->reminders[0].second, laterPoint);
        } else {
            expectError(reply, AutomationService::invalidReminderError, reminderSentence);
            EXPECT_TRUE(target->reminders.isEmpty()) << what;
        }
    }
}

TEST_F(AutomationServiceTest, ReminderTheModelDoesNotStoreIsAFailure)
{
    // The model refuses without a reason. The caller still gets the ordinary reminder error, not a
    // success.
    target->stores = false;
    expectError(call(QStringLiteral("CreateReminder"), { QStringLiteral("Stretch"), QStringLiteral("2026-05-04T10:00:00Z") }),
        AutomationService::invalidReminderError, reminderSentence);
}

// A change the application could not save is an error on the bus and for the command, with the
// system's reason; never a success.
TEST_F(AutomationServiceTest, AChangeThatWasNotSavedIsAFailureWithItsReason)
{
    target->notSaved = QStringLiteral("could not write /home/u/.config/vantorel/settings.json: No space left on device");
    // The reason is inserted into the sentence followed by a full stop. Note that the apostrophe
    // is U+2019 and not an ASCII quote.
    const QString sentence = QStringLiteral("Vantorel couldn\u2019t save this change: %1.").arg(target->notSaved);
    expectError(call(QStringLiteral("PauseAlerts"), { 5 }), AutomationService::notSavedError, sentence);
    expectError(call(QStringLiteral("ResumeAlerts")), AutomationService::notSavedError, sentence);
    expectError(call(QStringLiteral("CreateReminder"), { QStringLiteral("Stretch"), QStringLiteral("2026-05-04T10:00:00Z") }),
        AutomationService::notSavedError, sentence);

    // The name is already held, so a start is never needed. The lambda returns false only to keep
    // anything from being started.
    AutomationClient verbs({ .bus = client, .startApplication = [] { return false; } });
    for (const CommandLine::Command& command : { CommandLine::Command { CommandLine::Pause { 5 } },
             CommandLine::Command { CommandLine::Remind { QStringLiteral("Stretch"), QStringLiteral("2026-05-04T10:00:00Z") } } }) {
        QString printed;
        QString said;
        QTextStream err(&printed);
        QTextStream out(&said);
        // actionFailed is the status for an action the application refused. Nothing may go to
        // standard output.
        EXPECT_EQ(verbs.run(command, out, err), CommandLine::actionFailed);
        err.flush();
        out.flush();
        EXPECT_EQ(printed.trimmed(), printedFailure(sentence));
        EXPECT_TRUE(said.isEmpty());
    }

    // The reason comes from the bus: whatever it holds, only printable text reaches the terminal.
    target->notSaved = QStringLiteral("disk \x1b[31mfull\x07");
    QString printed;
    QString said;
    QTextStream err(&printed);
    QTextStream out(&said);
    EXPECT_EQ(verbs.run(CommandLine::Pause { 5 }, out, err), CommandLine::actionFailed);
    err.flush();
    // The escape character and the bell are dropped, and the printable "[31m" between them stays.
    EXPECT_EQ(printed.trimmed(), printedFailure(QStringLiteral("Vantorel couldn\u2019t save this change: disk [31mfull.")));
    // The notSaved check runs before the fake records anything, so no pause was kept.
    EXPECT_TRUE(target->pauses.isEmpty());
}

TEST_F(AutomationServiceTest, WithoutTheModelValidCallsAreUnavailable)
{
    // Destroys the fake while the runtime still refers to it. The service is then expected to
    // answer valid calls as unavailable.
    target.reset();
    expectError(call(QStringLiteral("PauseAlerts"), { 30 }), AutomationService::unavailableError, unavailableSentence);
    expectError(call(QStringLiteral("ResumeAlerts")), AutomationService::unavailableError, unavailableSentence);
    expectError(call(QStringLiteral("CreateReminder"), { QStringLiteral("Stretch"), QStringLiteral("2026-05-04T10:00:00Z") }),
        AutomationService::unavailableError, unavailableSentence);
    // Input errors still speak for themselves.
    expectError(call(QStringLiteral("PauseAlerts"), { 0 }), AutomationService::invalidMinutesError, minutesSentence);
    expectError(call(QStringLiteral("CreateReminder"), { QStringLiteral("Stretch"), QStringLiteral("2020-01-01T10:00:00Z") }),
        AutomationService::invalidReminderError, reminderSentence);
}

TEST_F(AutomationServiceTest, ExportsExactlyTheThreeMethodsAndTheLaunch)
{
    const QDBusMessage introspection = call(QStringLiteral("Introspect"), {}, QStringLiteral("org.freedesktop.DBus.Introspectable"));
    ASSERT_EQ(introspection.type(), QDBusMessage::ReplyMessage);
    const QString xml = introspection.arguments().value(0).toString();
    // Counts the method tags between an interface's opening tag and its closing tag. It returns -1
    // when the interface is absent.
    const auto methodsOf = [&xml](const QString& interface) {
        const qsizetype start = xml.indexOf(QStringLiteral("<interface name=\"%1\"").arg(interface));
        if (start < 0) return qsizetype(-1);
        return xml.mid(start, xml.indexOf(QStringLiteral("</interface>"), start) - start).count(QStringLiteral("<method "));
    };
    EXPECT_EQ(methodsOf(AutomationService::interfaceName), 3);
    EXPECT_EQ(methodsOf(AutomationService::launchInterfaceName), 1);
    // Every interface other than the standard org.freedesktop.DBus ones is counted: the test
    // expects only the service's own interface and the launch interface.
    EXPECT_EQ(xml.count(QStringLiteral("<interface ")) - xml.count(QStringLiteral("<interface name=\"org.freedesktop.DBus.")), 2);
    for (const char* method : { "PauseAlerts", "ResumeAlerts", "CreateReminder", "HandOver" })
        EXPECT_TRUE(xml.contains(QStringLiteral("<method name=\"%1\"").arg(QLatin1String(method)))) << method;

    // Anything else is unknown, on our interface or without one.
    for (const char* member : { "deleteLater", "destroyed", "handleMessage", "introspect", "Quit", "pauseAlerts" })
        EXPECT_TRUE(call(QLatin1String(member)).errorName().startsWith(u"org.freedesktop.DBus.Error.Unknown")) << member;
    EXPECT_EQ(call(QStringLiteral("PauseAlerts"), { 30 }, QStringLiteral("org.example.Other")).type(), QDBusMessage::ErrorMessage);
    // With no interface given, the call is dispatched by member name alone and must still reach
    // the target.
    EXPECT_EQ(call(QStringLiteral("PauseAlerts"), { 30 }, QString()).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(target->pauses, QList<qint64> { 30 });
}

// A launch whose socket cannot reach the running application hands its arguments over on the bus:
// taken with the same settings folder (or none named) and within the socket's bounds, by whoever
// takes launches; nothing handed over otherwise.
TEST_F(AutomationServiceTest, ALaunchIsHandedOverOnTheBusWithTheSameSettingsOnly)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A settings folder under "a", also reachable through the link-to-a symlink created below.
    const QString ours = home.filePath("a/vantorel");
    ASSERT_TRUE(QDir().mkpath(ours));
    ASSERT_TRUE(QFile::link(home.filePath("a"), home.filePath("link-to-a")));
    // Frees the name so that a service created with a settings folder can take it on another
    // connection.
    service->release();
    service = std::make_unique<AutomationService>(runtime, clock, ours);
    ASSERT_TRUE(service->claim(bus.connection(QStringLiteral("automation-service-2"))));
    QList<QStringList> launched;

    using Launch = AutomationService::Launch;
    const QStringList link { QStringLiteral("vantorel://new-reminder"), QStringLiteral("--activation-token=t") };
    const struct {
        const char* name;
        QString folder;
        QStringList arguments;
        bool takesLaunches;
        Launch answer;
    } cases[] = {
        { "the same folder", ours, link, true, Launch::taken },
        { "the same folder through a link", home.filePath("link-to-a/vantorel"), link, true, Launch::taken },
        { "no folder named", QString(), {}, true, Launch::taken },
        { "another folder", home.filePath("b/vantorel"), link, true, Launch::refused },
        { "a link over the bound", ours, { QString(int(SingleInstance::maximumArgumentBytes) + 1, u'x') }, true,
            Launch::refused },
        { "nobody takes launches yet", ours, link, false, Launch::refused },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears any handler from the previous case, so "nobody takes launches" really has none.
        service->setLaunchHandler({});
        if (c.takesLaunches)
            service->setLaunchHandler([&](const QStringList& arguments) { launched.append(arguments); });
        EXPECT_EQ(AutomationService::handOver(client, c.folder, c.arguments, 5000), c.answer);
        // A taken launch delivers exactly its arguments once. A refused one delivers nothing.
        EXPECT_EQ(launched, c.answer == Launch::taken ? QList<QStringList> { c.arguments } : QList<QStringList> {});
        launched.clear();
    }
    // Nobody holds the name: nothing reached, so the launch may go on another way or take over.
    service->release();
    service->setLaunchHandler([&](const QStringList& arguments) { launched.append(arguments); });
    // With the name released, handOver reports notReached even though a handler is set, and the
    // handler stays empty.
    EXPECT_EQ(AutomationService::handOver(client, ours, link, 5000), Launch::notReached);
    EXPECT_TRUE(launched.isEmpty());
    EXPECT_TRUE(target->pauses.isEmpty());
}

TEST_F(AutomationServiceTest, TheNameIsTakenOnce)
{
    AutomationService second(runtime, clock);
    // The first service still holds the name, so a second claim on another connection fails.
    EXPECT_FALSE(second.claim(bus.connection(QStringLiteral("second-instance"))));
    service->release();
    // After release the name must be gone from the bus, so another instance could claim it.
    EXPECT_FALSE(client.interface()->isServiceRegistered(AutomationService::serviceName));
}

// The verbs through the client, in this process, as `vantorel pause` runs them.
TEST_F(AutomationServiceTest, ClientVerbsPrintTheSentenceAndGiveTheStatus)
{
    bool started = false;
    // started stays false for the whole test, which shows that no verb tried to start the
    // application while the name was held.
    AutomationClient verbs({ .bus = client, .startApplication = [&started] { return started = true; } });
    // Today's date in the local zone decides how the pause's end reads.
    const QDateTime end = TimePoints::toDateTime(now + 30 * 60, QTimeZone::systemTimeZone());
    const QString endText = end.date() == QDate::currentDate() ? end.toString(u"HH:mm") : QLocale::c().toString(end, u"d MMM yyyy HH:mm");
    // now + 3600 is 10:00 UTC, the same instant as the reminder row's --at value.
    const QDateTime due = TimePoints::toDateTime(now + 3600, QTimeZone::systemTimeZone());
    const QString dueText = due.date() == QDate::currentDate() ? due.toString(u"HH:mm") : QLocale::c().toString(due, u"d MMM yyyy HH:mm");
    const struct {
        CommandLine::Command command;
        int status;
        QString printed;
        QString said;
    } rows[] = {
        { CommandLine::Pause { 30 }, 0, QString(), QStringLiteral("Alerts paused until %1.").arg(endText) },
        { CommandLine::Pause { 0 }, 1, printedFailure(minutesSentence), QString() },
        { CommandLine::Pause { 1441 }, 1, printedFailure(minutesSentence), QString() },
        { CommandLine::Pause { qint64(1) << 40 }, 1, printedFailure(minutesSentence), QString() },
        { CommandLine::Resume {}, 0, QString(), QStringLiteral("Alerts resumed.") },
        { CommandLine::Remind { QStringLiteral(" Stretch "), QStringLiteral("2026-05-04T10:00:00Z") }, 0, QString(),
            QStringLiteral("Reminder \"Stretch\" added for %1.").arg(dueText) },
        // The title is there: the time is what is wrong, and the line says so.
        { CommandLine::Remind { QStringLiteral("Stretch"), QStringLiteral("2026-05-04T08:00:00Z") }, 1,
            QStringLiteral("vantorel: The time given with --at, 2026-05-04T08:00:00Z, is not in the future."), QString() },
        { CommandLine::Remind { QString(201, u'x'), QStringLiteral("2026-05-04T10:00:00Z") }, 1,
            QStringLiteral("vantorel: The title is longer than 200 characters."), QString() },
    };
    for (const auto& row : rows) {
        QString printed;
        QString said;
        QTextStream err(&printed);
        QTextStream out(&said);
        EXPECT_EQ(verbs.run(row.command, out, err), row.status) << row.said.toStdString();
        err.flush();
        out.flush();
        EXPECT_EQ(printed.trimmed(), row.printed);
        EXPECT_EQ(said.trimmed(), row.said);
    }
    // Only the valid pause and the resume reach the target. Rejected minutes never do.
    EXPECT_EQ(target->pauses, (QList<qint64> { 30, 0 }));
    EXPECT_EQ(target->reminders.size(), 1);
    EXPECT_FALSE(started);
}

TEST_F(AutomationServiceTest, AVerbStartsTheApplicationWhenItsNameIsMissing)
{
    // Frees the name so that the client finds the application missing.
    service->release();
    QString printed;
    QTextStream err(&printed);

    // Started, and it takes its name: the call goes through.
    AutomationClient starting({ .bus = client, .startApplication = [this] {
        // Claims the name 200 ms after the start is requested. The client must therefore wait for
        // the name to appear before it calls.
        QTimer::singleShot(200, [this] { service->claim(bus.connection(QStringLiteral("automation-service-2"))); });
        return true;
    } });
    QString said;
    QTextStream out(&said);
    EXPECT_EQ(starting.run(CommandLine::Pause { 20 }, out, err), 0);
    EXPECT_EQ(target->pauses, QList<qint64> { 20 });
    // Frees the name again for the client that never sees it appear.
    service->release();

    // Never takes it: said so.
    AutomationClient silent({ .bus = client, .startApplication = [] { return true; }, .startTimeoutMs = 300 });
    // err still holds the first client's output, which was empty. That is why the trimmed text is
    // exactly this one failure.
    EXPECT_EQ(silent.run(CommandLine::Resume {}, out, err), 1);
    err.flush();
    EXPECT_EQ(printed.trimmed(),
        printedFailure(QStringLiteral("Vantorel was started but did not appear on the session bus; open it, then try again.")));
    // The resume never reached the target, so only the earlier pause of 20 is recorded.
    EXPECT_EQ(target->pauses.size(), 1);
}

// Holds the application's name and object, and answers nothing: an application that hangs.
class SilentService : public QDBusVirtualObject {
public:
    // No interfaces are described, and every message is reported as handled but never answered, so
    // each caller waits until its own timeout.
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
};

// A command that cannot reach Vantorel says what happened and what to do, never the sentence a
// shortcut shows; a shortcut's caller on the bus still gets that one.
TEST_F(AutomationServiceTest, AVerbThatCannotReachVantorelSaysWhy)
{
    const QList<CommandLine::Command> commands { CommandLine::Pause { 5 }, CommandLine::Resume {},
        CommandLine::Remind { QStringLiteral("Stretch"), QStringLiteral("2026-05-04T10:00:00Z") } };
    // A shortcut's callers get unavailableSentence instead. The command prints this line, which
    // must not mention a shortcut.
    const QString noAnswer = printedFailure(QStringLiteral(
        "Vantorel is running but did not answer; it may be busy: try again in a moment, or quit Vantorel and open it again."));
    const QDBusConnection nowhere
        = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("no-bus"));
    ASSERT_FALSE(nowhere.isConnected());

    SilentService silent;
    QDBusConnection hanging = bus.connection(QStringLiteral("hanging"));
    // The silent object is unregistered when the test ends, even after a failed assertion.
    const auto unregister = qScopeGuard([&] { hanging.unregisterObject(AutomationService::objectPath); });
    // Releases the real service and has the silent object take its path and name on another
    // connection.
    const auto silence = [&] {
        service->release();
        return hanging.registerVirtualObject(AutomationService::objectPath, &silent, QDBusConnection::SingleNode)
            && hanging.registerService(AutomationService::serviceName);
    };

    // The cases run in order and build on each other. The last case has no arrange step and relies
    // on the silent service the third case registered.
    const struct {
        const char* name;
        std::function<bool()> arrange;
        AutomationClient::Options options;
        QString printedStart;
    } cases[] = {
        { "no session bus", [] { return true; }, { .bus = nowhere, .startApplication = [] { return true; } },
            QStringLiteral("vantorel: cannot reach the session bus (") },
        { "not running, and not started", [&] { service->release(); return true; },
            { .bus = client, .startApplication = [] { return false; } },
            printedFailure(QStringLiteral("Vantorel is not running and could not be started; open it, then try again.")) },
        { "silent, asked for its folder", silence,
            { .bus = client, .startApplication = [] { return false; }, .callTimeoutMs = 300, .settingsFolder = QStringLiteral("/a") },
            noAnswer },
        // A change may still be made by the time it answers: nobody is asked to make it again.
        { "silent, called", [] { return true; },
            { .bus = client, .startApplication = [] { return false; }, .callTimeoutMs = 300, .recoveryTimeoutMs = 300 },
            printedFailure(QStringLiteral("Vantorel has not answered in 1 second; ")) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.arrange());
        for (const auto& command : commands) {
            QString printed;
            QString said;
            QTextStream err(&printed);
            QTextStream out(&said);
            AutomationClient verbs(c.options);
            EXPECT_EQ(verbs.run(command, out, err), CommandLine::actionFailed);
            err.flush();
            out.flush();
            EXPECT_TRUE(printed.startsWith(c.printedStart)) << printed.toStdString();
            EXPECT_FALSE(printed.contains(QStringLiteral("shortcut"))) << printed.toStdString();
            // Each failure must be exactly one line on standard error.
            EXPECT_EQ(printed.count(u'\n'), 1);
            EXPECT_TRUE(said.isEmpty());
        }
    }
    // No case reached the model, even though the "silent, called" call may have been sent.
    EXPECT_TRUE(target->pauses.isEmpty());
    EXPECT_TRUE(target->reminders.isEmpty());
}

// The application names its settings folder; a command with other settings leaves it alone and
// says where it runs, one with the same settings (or none named) goes through.
TEST_F(AutomationServiceTest, AVerbWithOtherSettingsLeavesTheApplicationAlone)
{
    service->release();
    // The folder is what SettingsFolder reports and what commands are compared against.
    service = std::make_unique<AutomationService>(runtime, clock, QStringLiteral("/home/u/.config/vantorel"));
    ASSERT_TRUE(service->claim(bus.connection(QStringLiteral("automation-service-2"))));

    const QDBusMessage folder = call(QStringLiteral("Get"), { AutomationService::interfaceName, QStringLiteral("SettingsFolder") },
        QStringLiteral("org.freedesktop.DBus.Properties"));
    ASSERT_EQ(folder.type(), QDBusMessage::ReplyMessage) << folder.errorMessage().toStdString();
    // Get returns the value wrapped in a D-Bus variant, which is unwrapped before it is compared.
    EXPECT_EQ(qvariant_cast<QDBusVariant>(folder.arguments().value(0)).variant().toString(), QStringLiteral("/home/u/.config/vantorel"));
    const QDBusMessage all = call(QStringLiteral("GetAll"), { AutomationService::interfaceName }, QStringLiteral("org.freedesktop.DBus.Properties"));
    ASSERT_EQ(all.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(qdbus_cast<QVariantMap>(all.arguments().value(0)).value(QStringLiteral("SettingsFolder")).toString(),
        QStringLiteral("/home/u/.config/vantorel"));
    // SettingsFolder is read-only to callers: Set must fail.
    EXPECT_EQ(call(QStringLiteral("Set"), { AutomationService::interfaceName, QStringLiteral("SettingsFolder"),
                  QVariant::fromValue(QDBusVariant(QStringLiteral("/elsewhere"))) },
                  QStringLiteral("org.freedesktop.DBus.Properties"))
                  .type(),
        QDBusMessage::ErrorMessage);

    const struct {
        QString folder;
        int status;
        QString printed;
    } rows[] = {
        { QStringLiteral("/home/u/.config/vantorel"), 0, QString() },
        { QStringLiteral("/home/u/.config/vantorel/"), 0, QString() },
        { QString(), 0, QString() },
        { QStringLiteral("/home/u/other/vantorel"), 1,
            QStringLiteral("vantorel: Vantorel already runs in this session with the settings in /home/u/.config/vantorel.") },
    };
    // Grows by 5 for each command that went through, so a refused command can be seen to have left
    // the target alone.
    QList<qint64> expected;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.folder.toStdString());
        QString printed;
        QString said;
        QTextStream err(&printed);
        QTextStream out(&said);
        AutomationClient verbs({ .bus = client, .startApplication = [] { return false; }, .settingsFolder = row.folder });
        EXPECT_EQ(verbs.run(CommandLine::Pause { 5 }, out, err), row.status);
        err.flush();
        EXPECT_EQ(printed.trimmed(), row.printed);
        if (row.status == 0) expected.append(5);
        EXPECT_EQ(target->pauses, expected);
    }
}

// The real binary's commands without a session bus.
TEST(AutomationCommands, WithoutASessionBusACommandSaysSo)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the binary at a socket that does not exist in a temporary folder. XDG_CONFIG_HOME is
    // moved there too, so the run does not touch the user's settings.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), "unix:path=" + home.filePath("no-bus"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath("config"));
    for (const QStringList& arguments : { QStringList { "pause", "5" }, QStringList { "resume" },
             QStringList { "remind", "Stretch", "--at", "2099-05-04T10:00:00Z" } }) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VANTOREL_EXECUTABLE), arguments);
        // A blocking wait is enough here: nothing in this process has to answer the child.
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 1);
        const QString printed = QString::fromUtf8(process.readAllStandardError());
        EXPECT_TRUE(printed.startsWith(QStringLiteral("vantorel: cannot reach the session bus ("))) << printed.toStdString();
        // The failure names the bus address it tried.
        EXPECT_TRUE(printed.contains(home.filePath("no-bus"))) << printed.toStdString();
    }
}

// The real binary's verbs against the service on the private bus.
TEST_F(AutomationServiceTest, TheCommandsExitStatus)
{
    // The usage errors the parser catches exit with 2 before any call. A refused action exits with
    // 1. Success, help and version exit with 0.
    const struct {
        QStringList arguments;
        int status;
        QString stderrText;
        QString stdoutStart;
    } rows[] = {
        { { "pause", "30" }, 0, QString(), QStringLiteral("Alerts paused until ") },
        { { "pause" }, 0, QString(), QStringLiteral("Alerts paused until ") },
        { { "pause", "1441" }, 2, QStringLiteral("vantorel: pause \"1441\": MINUTES is a whole number from 1 to 1440, such as \"pause 30\""), QString() },
        { { "pause", "abc" }, 2, QStringLiteral("vantorel: pause \"abc\": MINUTES is a whole number from 1 to 1440, such as \"pause 30\""), QString() },
        { { "remind", "Test", "--at", "15:30" }, 2,
            QStringLiteral("vantorel: --at \"15:30\" is not a date and time: give WHEN as 2026-05-04T09:30:00+02:00 (a date, \"T\", a time, and Z or an offset from UTC)"),
            QString() },
        { { "resume" }, 0, QString(), QStringLiteral("Alerts resumed.\n") },
        { { "remind", "Stretch", "--at", "2020-01-01T10:00:00Z" }, 1,
            QStringLiteral("vantorel: The time given with --at, 2020-01-01T10:00:00Z, is not in the future."), QString() },
        { { "--frobnicate" }, 2, QStringLiteral("vantorel: unknown option \"--frobnicate\""), QString() },
        { { "--help" }, 0, QString(), QStringLiteral("Usage: vantorel") },
        { { "--version" }, 0, QString(), QStringLiteral("vantorel ") },
    };
    for (const auto& row : rows) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        process.setProcessEnvironment(environment);
        // The spy's wait keeps the event loop running, so the service in this process can answer
        // the child's calls. A blocking waitForFinished would stall those calls.
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(QStringLiteral(VANTOREL_EXECUTABLE), row.arguments);
        ASSERT_TRUE(finished.wait(20000)) << row.arguments.join(u' ').toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), row.status) << row.arguments.join(u' ').toStdString();
        const QString errText = QString::fromUtf8(process.readAllStandardError());
        // Only the first line of standard error is compared.
        EXPECT_EQ(errText.split(u'\n').first(), row.stderrText) << errText.toStdString();
        EXPECT_TRUE(QString::fromUtf8(process.readAllStandardOutput()).startsWith(row.stdoutStart));
    }
    // A pause of 30, then the default 60, then 0 from the resume. Rejected and parse-failed
    // commands never reach the target.
    EXPECT_EQ(target->pauses, (QList<qint64> { 30, 60, 0 }));
}

} // namespace
