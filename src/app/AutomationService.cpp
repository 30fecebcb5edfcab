#include "app/AutomationService.h"

#include "platform/Clock.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDateTime>
#include <QTimeZone>
#include <limits>

namespace vantorel {

namespace {

// The pause in minutes from a call's arguments: none given means the default; any integer type
// is taken at its exact value. None for anything else.
std::optional<qint64> pauseMinutes(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    if (arguments.isEmpty()) return AlertIntents::defaultPauseMinutes;
    if (arguments.size() != 1) return std::nullopt;
    const QVariant& value = arguments.first();
    switch (value.metaType().id()) {
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::ULongLong: {
        // Beyond the signed range it is out of range anyway; kept out of range, never wrapped.
        const qulonglong minutes = value.toULongLong();
        return minutes > qulonglong(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                        : qint64(minutes);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

QString AutomationService::errorName(IntentFailure failure)
{
    switch (failure) {
    case IntentFailure::unavailable: return unavailableError;
    case IntentFailure::invalidMinutes: return invalidMinutesError;
    case IntentFailure::invalidReminder: return invalidReminderError;
    case IntentFailure::notSaved: return notSavedError;
    }
    return {};
}

AutomationService::AutomationService(const AlertIntentRuntime& runtime, const Clock& clock, QObject* parent)
    : QDBusVirtualObject(parent)
    , m_runtime(runtime)
    , m_clock(clock)
{
}

AutomationService::~AutomationService()
{
    release();
}

bool AutomationService::claim(QDBusConnection connection)
{
    if (m_connection || !connection.isConnected()) return false;
    if (!connection.registerVirtualObject(objectPath, this, QDBusConnection::SingleNode)) return false;
    const auto reply = connection.interface()->registerService(
        serviceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        connection.unregisterObject(objectPath);
        return false;
    }
    m_connection = connection;
    return true;
}

bool AutomationService::isClaimed(const QDBusConnection& connection)
{
    return connection.isConnected() && connection.interface()
        && connection.interface()->isServiceRegistered(serviceName).value();
}

void AutomationService::release()
{
    if (!m_connection) return;
    m_connection->unregisterService(serviceName);
    m_connection->unregisterObject(objectPath);
    m_connection.reset();
}

QString AutomationService::introspect(const QString&) const
{
    return QStringLiteral(R"(  <interface name="%1">
    <method name="PauseAlerts">
      <arg name="minutes" type="i" direction="in"/>
      <arg name="until" type="s" direction="out"/>
    </method>
    <method name="ResumeAlerts"/>
    <method name="CreateReminder">
      <arg name="title" type="s" direction="in"/>
      <arg name="when" type="s" direction="in"/>
    </method>
  </interface>
)")
        .arg(interfaceName);
}

bool AutomationService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    if (!message.interface().isEmpty() && message.interface() != interfaceName) return false;
    const QString member = message.member();
    if (member != u"PauseAlerts" && member != u"ResumeAlerts" && member != u"CreateReminder") return false;
    const QDBusMessage reply = answer(message);
    if (!message.isReplyRequired() && reply.type() == QDBusMessage::ReplyMessage) return true;
    connection.send(reply);
    return true;
}

QDBusMessage AutomationService::answer(const QDBusMessage& message)
{
    const auto failed = [&message](const IntentError& error) {
        return message.createErrorReply(errorName(error.failure), error.sentence());
    };
    const auto result = [&](const std::expected<void, IntentError>& outcome) {
        return outcome ? message.createReply() : failed(outcome.error());
    };
    const QString member = message.member();
    if (member == u"PauseAlerts") {
        const auto minutes = pauseMinutes(message);
        if (!minutes) return failed({ IntentFailure::invalidMinutes, {} });
        const auto until = AlertIntents::pauseAlerts(m_runtime, *minutes);
        if (!until) return failed(until.error());
        return message.createReply(TimePoints::toDateTime(*until, QTimeZone::utc()).toString(Qt::ISODateWithMs));
    }
    if (member == u"ResumeAlerts") {
        if (!message.arguments().isEmpty())
            return message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("ResumeAlerts takes no arguments."));
        return result(AlertIntents::resumeAlerts(m_runtime));
    }
    // CreateReminder: two texts.
    if (message.signature() != u"ss") return failed({ IntentFailure::invalidReminder, {} });
    const QVariantList arguments = message.arguments();
    const QString title = arguments.at(0).toString();
    const QString when = arguments.at(1).toString();
    return result(AlertIntents::createReminder(m_runtime, title, AlertIntents::parseWhen(when), m_clock.now()));
}

} // namespace vantorel
