#include "app/AutomationClient.h"

#include "app/AlertIntents.h"
#include "app/AutomationService.h"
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

bool AutomationClient::reachable()
{
    QDBusConnectionInterface* bus = m_options.bus.interface();
    if (!bus) return false;
    if (bus->isServiceRegistered(AutomationService::serviceName)) return true;
    // Installed with a service file: the bus starts it on the first call.
    const QDBusMessage activatable = m_options.bus.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")),
        QDBus::Block, 5000);
    if (activatable.type() == QDBusMessage::ReplyMessage && !activatable.arguments().isEmpty()
        && activatable.arguments().first().toStringList().contains(AutomationService::serviceName))
        return true;

    QEventLoop loop;
    QDBusServiceWatcher watcher(
        AutomationService::serviceName, m_options.bus, QDBusServiceWatcher::WatchForRegistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
    QTimer::singleShot(m_options.startTimeoutMs, &loop, &QEventLoop::quit);
    if (!m_options.startApplication || !m_options.startApplication()) return false;
    if (!bus->isServiceRegistered(AutomationService::serviceName)) loop.exec();
    return bus->isServiceRegistered(AutomationService::serviceName);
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

    if (!m_options.bus.isConnected() || !reachable()) return fail(IntentFailure::unavailable);

    QDBusPendingCallWatcher watcher(m_options.bus.asyncCall(call, m_options.callTimeoutMs));
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    if (!watcher.isFinished()) loop.exec();
    const QDBusMessage reply = watcher.reply();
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
    if (reply.type() != QDBusMessage::ErrorMessage) return fail(IntentFailure::unavailable);
    const IntentFailure failure = failureNamed(reply.errorName()).value_or(IntentFailure::unavailable);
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
