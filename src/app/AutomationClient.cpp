#include "app/AutomationClient.h"

#include "app/AlertIntents.h"
#include "app/AutomationService.h"
#include "app/CustomReminder.h"
#include "engine/DateTexts.h"
#include "engine/Text.h"
#include "platform/SettingsKeys.h"
#include "platform/SingleInstance.h"
#include "platform/UserDefaults.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLocale>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace vantorel {

namespace {

// The failure a reply names; the sentence printed is ours, never text from the bus.
std::optional<IntentFailure> failureNamed(const QString& name)
{
    for (const auto failure : { IntentFailure::unavailable, IntentFailure::invalidMinutes,
             IntentFailure::invalidReminder, IntentFailure::notSaved })
        if (AutomationService::errorName(failure) == name) return failure;
    return std::nullopt;
}

// The sentence of a change that was not saved, with the running application's reason when its
// reply carries one: printable characters only, and bounded.
QString notSavedSentence(const QString& replyText)
{
    const QString ours = intentFailureDescription(IntentFailure::notSaved);
    const QString stem = ours.chopped(1) + QStringLiteral(": ");
    if (!replyText.startsWith(stem) || replyText.size() > 1000) return ours;
    QString clean;
    for (const QChar c : replyText)
        if (c.isPrint()) clean += c;
    return clean;
}

// Prints `sentence` as the command's failure.
int failWith(QTextStream& err, const QString& sentence)
{
    err << CommandLine::errorLine(sentence) << Qt::flush;
    return CommandLine::actionFailed;
}

// Printable characters only, and bounded: text from outside shown in a sentence.
QString printable(const QString& text)
{
    QString clean;
    for (const QChar c : text.left(500))
        if (c.isPrint()) clean += c;
    return clean;
}

// Waits for the answer to `call`.
QDBusMessage answerTo(QDBusConnection& bus, const QDBusMessage& call, int timeoutMs)
{
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, timeoutMs));
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    if (!watcher.isFinished()) loop.exec();
    return watcher.reply();
}

// Whether `reply` says only that no answer came: in time, or before the application ended.
bool unanswered(const QDBusMessage& reply)
{
    const QDBusError::ErrorType type = QDBusError(reply).type();
    return reply.type() == QDBusMessage::ErrorMessage
        && (type == QDBusError::NoReply || type == QDBusError::Timeout || type == QDBusError::TimedOut);
}

// The bus itself, as the sender of what it answers in the place of an application.
const QString busName = QStringLiteral("org.freedesktop.DBus");

// Whether the bus, asked to start Vantorel for a call, could not: the program did not run, or
// ended or died at once. Only the bus itself sends these errors.
bool notStartedByTheBus(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ErrorMessage && reply.service() == busName
        && reply.errorName().startsWith(QStringLiteral("org.freedesktop.DBus.Error.Spawn."));
}

// What the bus said of a start that failed, and what helps. A program that ends at once is most
// often one without a display: the bus starts it with the environment it was given, which holds
// none unless the session passed it on.
QString notStartedSentence(const QDBusMessage& reply)
{
    const QString name = reply.errorName();
    const bool endedAtOnce = name == QStringLiteral("org.freedesktop.DBus.Error.Spawn.ChildExited")
        || name == QStringLiteral("org.freedesktop.DBus.Error.Spawn.ChildSignaled");
    const QString why = printable(
        reply.errorMessage().isEmpty() ? name : name + QStringLiteral(": ") + reply.errorMessage());
    return QStringLiteral("the session bus could not start Vantorel (%1); %2, then try again.")
        .arg(why,
            endedAtOnce
                ? QStringLiteral("start Vantorel from your desktop's menu, or pass your display to the bus's "
                                 "activation environment (run \"dbus-update-activation-environment DISPLAY "
                                 "XAUTHORITY WAYLAND_DISPLAY\" in your session)")
                : QStringLiteral("start Vantorel from your desktop's menu"));
}

const QString endedSentence = QStringLiteral("Vantorel ended before it answered; open it, then try again.");

// The sentence for a reply that is no answer of the application's own, to a call that changes
// nothing: the bus could not start it, or it did not answer in time. Named by the bus's error;
// text from the bus only where the bus itself tells why a start failed.
QString unansweredSentence(const QDBusMessage& reply)
{
    if (notStartedByTheBus(reply)) return notStartedSentence(reply);
    if (unanswered(reply))
        return QStringLiteral(
            "Vantorel is running but did not answer; it may be busy: try again in a moment, or quit "
            "Vantorel and open it again.");
    return QStringLiteral("Vantorel is running but did not answer (%1); try again in a moment.")
        .arg(printable(
            reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QStringLiteral("no reply")));
}

// The change a command asks for, in the words of the sentences that follow a late answer.
struct ChangeWords {
    QString made; // "the reminder was added"
    QString notMade; // "did not add the reminder"
    QString mayStill; // "the reminder may still be added"
    QString check; // how to see whether it was made, before making it again
};

ChangeWords wordsFor(const CommandLine::Command& command)
{
    const QString bell = QStringLiteral("the bell in the tray shows it, slashed while alerts are paused");
    if (std::holds_alternative<CommandLine::Pause>(command))
        return { QStringLiteral("alerts were paused"), QStringLiteral("did not pause alerts"),
            QStringLiteral("alerts may still be paused"), bell };
    if (std::holds_alternative<CommandLine::Resume>(command))
        return { QStringLiteral("alerts were resumed"), QStringLiteral("did not resume alerts"),
            QStringLiteral("alerts may still be resumed"), bell };
    return { QStringLiteral("the reminder was added"), QStringLiteral("did not add the reminder"),
        QStringLiteral("the reminder may still be added"),
        QStringLiteral("look on Vantorel's Reminders page before you add it again") };
}

double currentTimePoint()
{
    return TimePoints::fromUnix(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
}

// A time the user reads: hour and minute, and the date when it is not today.
QString shortTime(const QDateTime& local, const QDate& today)
{
    // The command's words are English, so its dates are written as the C locale writes them.
    const QString time = DateTexts::time(local, QLocale::c());
    if (local.date() == today) return time;
    if (local.date() == today.addDays(1)) return time + QStringLiteral(" tomorrow");
    return DateTexts::dateTime(local, QLocale::c());
}

} // namespace

AutomationClient::AutomationClient(Options options)
    : m_options(std::move(options))
{
}

AutomationClient::Reach AutomationClient::reach()
{
    QDBusConnectionInterface* bus = m_options.bus.interface();
    if (!bus) return Reach::notOnTheBus;
    if (bus->isServiceRegistered(AutomationService::serviceName)) return Reach::reachable;
    // Another process holds these settings, yet not on this bus nor on this session's socket: it
    // runs elsewhere, and one started here would refuse to run beside it.
    if (!m_options.settingsFolder.isEmpty() && SingleInstance::heldByAnother(m_options.settingsFolder)
        && (m_options.launchSocket.isEmpty() || !SingleInstance::listening(m_options.launchSocket)))
        return Reach::heldElsewhere;
    // Installed with a service file: the bus starts it on the first call.
    const QDBusMessage activatable = m_options.bus.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("ListActivatableNames")),
        QDBus::Block, 5000);
    if (activatable.type() == QDBusMessage::ReplyMessage && !activatable.arguments().isEmpty()
        && activatable.arguments().first().toStringList().contains(AutomationService::serviceName))
        return Reach::reachable;

    QEventLoop loop;
    QDBusServiceWatcher watcher(
        AutomationService::serviceName, m_options.bus, QDBusServiceWatcher::WatchForRegistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
    QTimer::singleShot(m_options.startTimeoutMs, &loop, &QEventLoop::quit);
    if (!m_options.startApplication || !m_options.startApplication()) return Reach::notStarted;
    if (!bus->isServiceRegistered(AutomationService::serviceName)) loop.exec();
    return bus->isServiceRegistered(AutomationService::serviceName) ? Reach::reachable : Reach::notOnTheBus;
}

AutomationClient::Snapshot AutomationClient::snapshot(const CommandLine::Command& command) const
{
    const UserDefaults settings(
        m_options.settingsFolder + QStringLiteral("/settings.json"), UserDefaults::ReadOnly {});
    Snapshot shown;
    if (const auto until = settings.stored(UserSettings::pausedUntil)) shown.pausedUntil = double(*until);
    if (const auto* remind = std::get_if<CommandLine::Remind>(&command)) {
        // As the application keeps it: the title trimmed, the time as given.
        const QString title = Text::trimmed(remind->title).trimmed();
        const auto when = AlertIntents::parseWhen(remind->when);
        const auto stored = CustomReminder::decodeList(settings.value(UserSettings::customReminders));
        if (stored)
            shown.matchingReminders = std::ranges::count_if(stored->reminders,
                [&](const CustomReminder& r) { return r.title == title && when && r.date == *when; });
    }
    return shown;
}

bool AutomationClient::ended(const QString& owner)
{
    QDBusConnectionInterface* bus = m_options.bus.interface();
    if (!bus) return true;
    const QDBusReply<QString> now = bus->serviceOwner(AutomationService::serviceName);
    return !now.isValid() || now.value().isEmpty() || (!owner.isEmpty() && now.value() != owner);
}

AutomationClient::Silence AutomationClient::awaitAnswer(const QString& owner)
{
    const QDeadlineTimer deadline(m_options.recoveryTimeoutMs);
    do {
        // Any answer of the application's own: what it was busy with is behind it, the call
        // that got no answer included.
        const QDBusMessage reply = answerTo(m_options.bus, AutomationService::settingsFolderCall(),
            int(qMax<qint64>(1, deadline.remainingTime())));
        if (ended(owner)) return Silence::ended;
        if (!unanswered(reply)) return Silence::answered;
    } while (!deadline.hasExpired());
    return Silence::silent;
}

namespace {

// Whether `after` holds what `command` asked for: the reminder once more than `before`, alerts
// paused for the minutes asked from `calledAt` (the end on a whole minute, up to one later; a
// longer pause stored before is not the one asked for), or not paused.
bool landed(const CommandLine::Command& command, qsizetype remindersBefore,
    const std::optional<double>& pausedUntil, qsizetype remindersAfter, double calledAt)
{
    if (const auto* pause = std::get_if<CommandLine::Pause>(&command)) {
        const double span = double(pause->minutes) * 60;
        return pausedUntil && *pausedUntil >= calledAt + span - 1
            && *pausedUntil <= currentTimePoint() + span + 61;
    }
    if (std::holds_alternative<CommandLine::Resume>(command))
        return !pausedUntil || *pausedUntil <= currentTimePoint();
    return remindersAfter > remindersBefore;
}

// The line a command that did what it asked prints; `until`, a pause's end when known.
QString doneLine(const CommandLine::Command& command, std::optional<TimePoint> until)
{
    const QDate today = QDateTime::currentDateTime().date();
    if (std::holds_alternative<CommandLine::Pause>(command)) {
        if (until)
            return QStringLiteral("Alerts paused until %1.")
                .arg(shortTime(TimePoints::toDateTime(*until, QTimeZone::systemTimeZone()), today));
        return QStringLiteral("Alerts paused.");
    }
    if (std::holds_alternative<CommandLine::Resume>(command)) return QStringLiteral("Alerts resumed.");
    const auto& remind = std::get<CommandLine::Remind>(command);
    const auto when = AlertIntents::parseWhen(remind.when).value_or(0);
    return QStringLiteral("Reminder \"%1\" added for %2.")
        .arg(Text::trimmed(remind.title),
            shortTime(TimePoints::toDateTime(when, QTimeZone::systemTimeZone()), today));
}

} // namespace

int AutomationClient::afterNoAnswer(const CommandLine::Command& command, const QString& owner,
    qsizetype remindersBefore, double calledAt, QTextStream& out, QTextStream& err)
{
    const Silence silence = ended(owner) ? Silence::ended : awaitAnswer(owner);
    const ChangeWords words = wordsFor(command);
    const int seconds = (m_options.callTimeoutMs + m_options.recoveryTimeoutMs + 999) / 1000;
    if (silence == Silence::silent)
        return failWith(err,
            QStringLiteral("Vantorel has not answered in %1; %2 once it goes on: %3.")
                .arg(seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds),
                    words.mayStill, words.check));
    // It answered since, or ended: either way the change is decided, and the settings show it.
    if (m_options.settingsFolder.isEmpty()) {
        if (silence == Silence::ended)
            return failWith(err,
                QStringLiteral("Vantorel ended before it answered; once it runs again, %1.")
                    .arg(words.check));
        return failWith(err, QStringLiteral("Vantorel answered late; %1.").arg(words.check));
    }
    const Snapshot after = snapshot(command);
    if (!landed(command, remindersBefore, after.pausedUntil, after.matchingReminders, calledAt)) {
        if (silence == Silence::ended)
            return failWith(err,
                QStringLiteral("Vantorel ended before it answered, and %1; open it, then try again.")
                    .arg(words.notMade));
        return failWith(err, QStringLiteral("Vantorel answered late and %1; try again.").arg(words.notMade));
    }
    out << doneLine(command, after.pausedUntil) << Qt::endl;
    if (silence == Silence::ended)
        failWith(err,
            QStringLiteral("Vantorel ended before it answered, after %1; open it again.").arg(words.made));
    return CommandLine::success;
}

int AutomationClient::run(const CommandLine::Command& command, QTextStream& out, QTextStream& err)
{
    const auto fail = [&](IntentFailure failure) { return failWith(err, intentFailureDescription(failure)); };

    QString member;
    QVariantList arguments;
    if (const auto* pause = std::get_if<CommandLine::Pause>(&command)) {
        // The service checks the range; a number that cannot even be sent is out of range too.
        if (pause->minutes < std::numeric_limits<qint32>::min()
            || pause->minutes > std::numeric_limits<qint32>::max())
            return fail(IntentFailure::invalidMinutes);
        member = QStringLiteral("PauseAlerts");
        arguments = { qint32(pause->minutes) };
    } else if (std::holds_alternative<CommandLine::Resume>(command)) {
        member = QStringLiteral("ResumeAlerts");
    } else if (const auto* remind = std::get_if<CommandLine::Remind>(&command)) {
        member = QStringLiteral("CreateReminder");
        arguments = { remind->title, remind->when };
    } else {
        return CommandLine::usage;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(AutomationService::serviceName,
        AutomationService::objectPath, AutomationService::interfaceName, member);
    call.setArguments(arguments);

    if (!m_options.bus.isConnected()) {
        // No address to connect to, or the bus's own reason why the one given failed.
        const QString reason = !m_options.noBusReason.isEmpty() ? printable(m_options.noBusReason)
            : !m_options.bus.lastError().message().isEmpty() ? printable(m_options.bus.lastError().message())
                                                             : QStringLiteral("no address");
        return failWith(err,
            QStringLiteral("cannot reach the session bus (%1); run the command in your desktop session, "
                           "where DBUS_SESSION_BUS_ADDRESS names the session's bus.")
                .arg(reason));
    }
    switch (reach()) {
    case Reach::reachable:
        break;
    case Reach::notStarted:
        return failWith(err,
            QStringLiteral("Vantorel is not running and could not be started; open it, then try again."));
    case Reach::notOnTheBus:
        return failWith(err,
            QStringLiteral(
                "Vantorel was started but did not appear on the session bus; open it, then try again."));
    case Reach::heldElsewhere:
        return failWith(err, CommandLine::elsewhereSentence(m_options.settingsFolder));
    }
    // The process called; an answer that never comes from it is told apart from one that ended.
    const QDBusReply<QString> ownerReply
        = m_options.bus.interface()->serviceOwner(AutomationService::serviceName);
    const QString owner = ownerReply.isValid() ? ownerReply.value() : QString();

    // The running application may have other settings: it is left alone then.
    if (!m_options.settingsFolder.isEmpty()) {
        const QDBusMessage folderReply
            = answerTo(m_options.bus, AutomationService::settingsFolderCall(), m_options.callTimeoutMs);
        const QDBusError::ErrorType type = QDBusError(folderReply).type();
        if (const auto folder = AutomationService::settingsFolderIn(folderReply)) {
            if (!folder->isEmpty() && !SingleInstance::sameFolder(*folder, m_options.settingsFolder))
                return failWith(err, CommandLine::otherFolderSentence(*folder));
        } else if (folderReply.type() == QDBusMessage::ErrorMessage && type != QDBusError::UnknownProperty
            && type != QDBusError::UnknownInterface && type != QDBusError::UnknownMethod
            && type != QDBusError::InvalidArgs) {
            // An application that does not name its folder is taken as it is; one that does not
            // answer at all is said. Nothing was asked of it yet, so trying again is safe.
            if (unanswered(folderReply) && ended(owner)) return failWith(err, endedSentence);
            return failWith(err, unansweredSentence(folderReply));
        }
    }

    // Only a reminder's outcome rests on what stood before: one like it may be there already.
    const qsizetype remindersBefore
        = std::holds_alternative<CommandLine::Remind>(command) && !m_options.settingsFolder.isEmpty()
        ? snapshot(command).matchingReminders
        : 0;
    const double calledAt = currentTimePoint();
    const QDBusMessage reply = answerTo(m_options.bus, call, m_options.callTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        std::optional<TimePoint> until;
        if (std::holds_alternative<CommandLine::Pause>(command))
            until = AlertIntents::parseWhen(reply.arguments().value(0).toString());
        out << doneLine(command, until) << Qt::endl;
        return CommandLine::success;
    }
    if (unanswered(reply)) return afterNoAnswer(command, owner, remindersBefore, calledAt, out, err);
    // The bus had nobody to give the call to: Vantorel ended before it, and nothing was changed.
    if (QDBusError(reply).type() == QDBusError::ServiceUnknown && reply.service() == busName && ended(owner))
        return failWith(err, endedSentence);
    const auto named = failureNamed(reply.errorName());
    if (reply.type() != QDBusMessage::ErrorMessage || !named) return failWith(err, unansweredSentence(reply));
    const IntentFailure failure = *named;
    // The application runs but has nothing to change yet or any more (it starts or quits): the
    // sentence a shortcut shows would send the user to a shortcut.
    if (failure == IntentFailure::unavailable)
        return failWith(err,
            QStringLiteral("Vantorel is running but cannot take commands just now; try again in a moment."));
    if (failure == IntentFailure::notSaved) return failWith(err, notSavedSentence(reply.errorMessage()));
    if (const auto* remind = std::get_if<CommandLine::Remind>(&command);
        remind && failure == IntentFailure::invalidReminder) {
        // The command line has a title and a date and time already: say which one was refused.
        if (Text::characterCount(Text::trimmed(remind->title)) > AlertIntents::maximumTitleCharacters)
            return failWith(err,
                QStringLiteral("The title is longer than %1 characters.")
                    .arg(AlertIntents::maximumTitleCharacters));
        return failWith(
            err, QStringLiteral("The time given with --at, %1, is not in the future.").arg(remind->when));
    }
    return fail(failure);
}

} // namespace vantorel
