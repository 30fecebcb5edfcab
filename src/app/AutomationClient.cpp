#include "app/AutomationClient.h"

#include "app/AlertIntents.h"
#include "app/AutomationService.h"
#include "platform/SingleInstance.h"
#include "engine/DateTexts.h"
#include "engine/Text.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDateTime>
#include <QEventLoop>
#include <QLocale>
#include <QTimer>
#include <QTimeZone>
#include <limits>

namespace vantorel {

namespace {

// The failure a reply names; the sentence printed is ours, never text from the bus.
std::optional<IntentFailure> failureNamed(const QString& name)
{
    for (const auto failure : { IntentFailure::unavailable, IntentFailure::invalidMinutes, IntentFailure::invalidReminder,
             IntentFailure::notSaved })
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

// The sentence for a reply that is no answer of the application's own: it did not answer in
// time, or it ended meanwhile. Named by the bus's error, never by text from the bus.
QString unansweredSentence(const QDBusMessage& reply)
{
    const QDBusError error(reply);
    if (error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout || error.type() == QDBusError::TimedOut)
        return QStringLiteral("Vantorel is running but did not answer; it may be busy: try again in a moment, or quit "
                              "Vantorel and open it again.");
    return QStringLiteral("Vantorel is running but did not answer (%1); try again in a moment.")
        .arg(printable(reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QStringLiteral("no reply")));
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
    // Installed with a service file: the bus starts it on the first call.
    const QDBusMessage activatable = m_options.bus.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")),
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

int AutomationClient::run(const CommandLine::Command& command, QTextStream& out, QTextStream& err)
{
    const auto failWith = [&err](const QString& sentence) {
        err << CommandLine::errorLine(sentence) << Qt::flush;
        return CommandLine::actionFailed;
    };
    const auto fail = [&failWith](IntentFailure failure) { return failWith(intentFailureDescription(failure)); };

    QString member;
    QVariantList arguments;
    if (const auto* pause = std::get_if<CommandLine::Pause>(&command)) {
        // The service checks the range; a number that cannot even be sent is out of range too.
        if (pause->minutes < std::numeric_limits<qint32>::min() || pause->minutes > std::numeric_limits<qint32>::max())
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
    QDBusMessage call = QDBusMessage::createMethodCall(
        AutomationService::serviceName, AutomationService::objectPath, AutomationService::interfaceName, member);
    call.setArguments(arguments);

    if (!m_options.bus.isConnected())
        return failWith(QStringLiteral("cannot reach the session bus (%1); run the command in your desktop session, "
                                       "where DBUS_SESSION_BUS_ADDRESS names the session's bus.")
                .arg(m_options.bus.lastError().message().isEmpty() ? QStringLiteral("no address")
                                                                    : printable(m_options.bus.lastError().message())));
    switch (reach()) {
    case Reach::reachable: break;
    case Reach::notStarted: return failWith(QStringLiteral("Vantorel is not running and could not be started; open it, then try again."));
    case Reach::notOnTheBus:
        return failWith(QStringLiteral("Vantorel was started but did not appear on the session bus; open it, then try again."));
    }

    // The running application may have other settings: it is left alone then.
    if (!m_options.settingsFolder.isEmpty()) {
        const QDBusMessage folderReply = answerTo(m_options.bus, AutomationService::settingsFolderCall(), m_options.callTimeoutMs);
        const QDBusError::ErrorType type = QDBusError(folderReply).type();
        if (const auto folder = AutomationService::settingsFolderIn(folderReply)) {
            if (!folder->isEmpty() && !SingleInstance::sameFolder(*folder, m_options.settingsFolder))
                return failWith(CommandLine::otherFolderSentence(*folder));
        } else if (folderReply.type() == QDBusMessage::ErrorMessage && type != QDBusError::UnknownProperty && type != QDBusError::UnknownInterface
            && type != QDBusError::UnknownMethod && type != QDBusError::InvalidArgs) {
            // An application that does not name its folder is taken as it is; one that does not
            // answer at all is said.
            return failWith(unansweredSentence(folderReply));
        }
    }

    const QDBusMessage reply = answerTo(m_options.bus, call, m_options.callTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        const QDate today = QDateTime::currentDateTime().date();
        if (std::holds_alternative<CommandLine::Pause>(command)) {
            const auto until = AlertIntents::parseWhen(reply.arguments().value(0).toString());
            if (until)
                out << QStringLiteral("Alerts paused until %1.").arg(shortTime(TimePoints::toDateTime(*until, QTimeZone::systemTimeZone()), today));
            else
                out << QStringLiteral("Alerts paused.");
        } else if (std::holds_alternative<CommandLine::Resume>(command)) {
            out << QStringLiteral("Alerts resumed.");
        } else if (const auto* remind = std::get_if<CommandLine::Remind>(&command)) {
            const auto when = AlertIntents::parseWhen(remind->when).value_or(0);
            out << QStringLiteral("Reminder \"%1\" added for %2.")
                       .arg(Text::trimmed(remind->title), shortTime(TimePoints::toDateTime(when, QTimeZone::systemTimeZone()), today));
        }
        out << Qt::endl;
        return CommandLine::success;
    }
    const auto named = failureNamed(reply.errorName());
    if (reply.type() != QDBusMessage::ErrorMessage || !named) return failWith(unansweredSentence(reply));
    const IntentFailure failure = *named;
    // The application runs but has nothing to change yet or any more (it starts or quits): the
    // sentence a shortcut shows would send the user to a shortcut.
    if (failure == IntentFailure::unavailable)
        return failWith(QStringLiteral("Vantorel is running but cannot take commands just now; try again in a moment."));
    if (failure == IntentFailure::notSaved) return failWith(notSavedSentence(reply.errorMessage()));
    if (const auto* remind = std::get_if<CommandLine::Remind>(&command); remind && failure == IntentFailure::invalidReminder) {
        // The command line has a title and a date and time already: say which one was refused.
        if (Text::characterCount(Text::trimmed(remind->title)) > AlertIntents::maximumTitleCharacters)
            return failWith(QStringLiteral("The title is longer than %1 characters.").arg(AlertIntents::maximumTitleCharacters));
        return failWith(QStringLiteral("The time given with --at, %1, is not in the future.").arg(remind->when));
    }
    return fail(failure);
}

} // namespace vantorel
