#include "app/AutomationClient.h"

#include "app/AlertIntents.h"
#include "app/AutomationService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QTimer>
#include <limits>

namespace vantorel {

namespace {

// The failure a reply names; the sentence printed is ours, never text from the bus.
std::optional<IntentFailure> failureNamed(const QString& name)
{
    for (const auto failure : { IntentFailure::unavailable, IntentFailure::invalidMinutes, IntentFailure::invalidReminder })
        if (AutomationService::errorName(failure) == name) return failure;
    return std::nullopt;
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

int AutomationClient::run(const CommandLine::Command& command, QTextStream& err)
{
    const auto fail = [&err](IntentFailure failure) {
        err << intentFailureDescription(failure) << Qt::endl;
        return CommandLine::actionFailed;
    };

    QString member;
    QVariantList arguments;
    if (const auto* pause = std::get_if<CommandLine::Pause>(&command)) {
        // The service checks the range; a number that cannot even be sent is out of range too.
        if (!pause->minutes || *pause->minutes < std::numeric_limits<qint32>::min()
            || *pause->minutes > std::numeric_limits<qint32>::max())
            return fail(IntentFailure::invalidMinutes);
        member = QStringLiteral("PauseAlerts");
        arguments = { qint32(*pause->minutes) };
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
    if (reply.type() == QDBusMessage::ReplyMessage) return CommandLine::success;
    if (reply.type() == QDBusMessage::ErrorMessage)
        return fail(failureNamed(reply.errorName()).value_or(IntentFailure::unavailable));
    return fail(IntentFailure::unavailable);
}

} // namespace vantorel
