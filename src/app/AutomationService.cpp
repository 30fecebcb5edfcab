/*
 * Serves the application's automation object on the session bus: handleMessage routes each method
 * call to answerProperties, to the HandOver launch path, or to answer for the three alert actions,
 * and sends the reply itself. claim puts the object on the bus before taking the name, and release
 * takes both down again; the destructor calls release, so the name is never left held for a
 * destroyed object. The static helpers (isClaimed, settingsFolderCall, settingsFolderIn,
 * settingsFolderOn, handOver) work from the other side of the bus, against whichever process holds
 * the name. HandOver is refused until setLaunchHandler has given m_launched a target.
 */
#include "app/AutomationService.h"

#include "platform/Clock.h"
#include "platform/SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QDBusVariant>
#include <QDateTime>
#include <QTimeZone>
#include <limits>

namespace vantorel {

namespace {

// The pause in minutes from a call's arguments: none given means the default; any integer type
// is taken at its exact value. None for anything else.
std::optional<qint64> pauseMinutes(const QDBusMessage& message)
{
    // A call with no arguments takes the default pause, so a bare PauseAlerts is valid.
    const QVariantList arguments = message.arguments();
    if (arguments.isEmpty()) return AlertIntents::defaultPauseMinutes;
    if (arguments.size() != 1) return std::nullopt;
    const QVariant& value = arguments.first();
    // The type is judged by its exact id, so a double such as 90.0, a bool or a string gives none,
    // and that becomes an invalidMinutes error, while an unsigned 90 gives 90.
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
        // For example 2^63 becomes the largest qint64 rather than wrapping to a negative count.
        return minutes > qulonglong(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                        : qint64(minutes);
    }
    default:
        return std::nullopt;
    }
}

QString propertiesInterface()
{
    return QStringLiteral("org.freedesktop.DBus.Properties");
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
    // Reached only for a value outside the enumeration; the error name is then empty.
    return {};
}

AutomationService::AutomationService(
    const AlertIntentRuntime& runtime, const Clock& clock, QString settingsFolder, QObject* parent)
    : QDBusVirtualObject(parent)
    , m_runtime(runtime)
    , m_clock(clock)
    , m_settingsFolder(std::move(settingsFolder))
{
}

AutomationService::~AutomationService()
{
    release();
}

bool AutomationService::claim(QDBusConnection connection)
{
    // A second claim while one is held is refused, as is a connection that is not connected.
    if (m_connection || !connection.isConnected()) return false;
    // The object goes up before the name, so any caller that sees the name already finds the
    // object behind it.
    if (!connection.registerVirtualObject(objectPath, this, QDBusConnection::SingleNode)) return false;
    // DontQueueService makes the request fail at once when another process owns the name, and
    // DontAllowReplacement keeps a later process from taking it away.
    const auto reply = connection.interface()->registerService(
        serviceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    // Any result other than ServiceRegistered undoes the object's registration, so a failed claim
    // leaves nothing on the bus.
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        connection.unregisterObject(objectPath);
        return false;
    }
    m_connection = connection;
    return true;
}

bool AutomationService::isClaimed(const QDBusConnection& connection)
{
    // A failed query's value reads as false, so an unreachable bus counts as unclaimed.
    return connection.isConnected() && connection.interface()
        && connection.interface()->isServiceRegistered(serviceName).value();
}

QDBusMessage AutomationService::settingsFolderCall()
{
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, propertiesInterface(), QStringLiteral("Get"));
    call.setArguments({ interfaceName, settingsFolderProperty });
    return call;
}

std::optional<QString> AutomationService::settingsFolderIn(const QDBusMessage& reply)
{
    // An error reply, including a timeout, or a reply with the wrong argument count gives none.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return std::nullopt;
    // Get answers with the value wrapped in a variant; it is unwrapped before its type is checked.
    const QVariant value = qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
    if (value.metaType().id() != QMetaType::QString) return std::nullopt;
    return value.toString();
}

QString AutomationService::settingsFolderOn(const QDBusConnection& connection, int timeoutMs)
{
    // Checked first so that no blocking call is made to a name nobody holds.
    if (!isClaimed(connection)) return {};
    return settingsFolderIn(QDBusConnection(connection).call(settingsFolderCall(), QDBus::Block, timeoutMs)).value_or(QString());
}

void AutomationService::release()
{
    // Releasing when nothing is claimed does nothing, so an explicit release followed by the
    // destructor is harmless.
    if (!m_connection) return;
    // The name goes first and the object last, the reverse of claim.
    m_connection->unregisterService(serviceName);
    m_connection->unregisterObject(objectPath);
    m_connection.reset();
}

AutomationService::Launch AutomationService::handOver(
    const QDBusConnection& connection, const QString& settingsFolder, const QStringList& arguments, int timeoutMs)
{
    // Nothing is sent when nobody holds the name.
    if (!isClaimed(connection)) return Launch::notReached;
    QDBusMessage call
        = QDBusMessage::createMethodCall(serviceName, objectPath, launchInterfaceName, QStringLiteral("HandOver"));
    call.setArguments({ settingsFolder, arguments });
    // Waited for with the event loop running, as a launch waits on the socket.
    QDBusPendingCallWatcher watcher(QDBusConnection(connection).asyncCall(call, timeoutMs));
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    // The loop runs only if the call has not already finished, since a finished signal emitted
    // before exec would never end it.
    if (!watcher.isFinished()) loop.exec();
    const QDBusMessage reply = watcher.reply();
    // Any plain reply means the holder took the launch.
    if (reply.type() == QDBusMessage::ReplyMessage) return Launch::taken;
    // Errors that mean the holder is gone or has no launch interface or method: nothing was handed
    // over.
    switch (QDBusError(reply).type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::Disconnected:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
        return Launch::notReached;
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        // Ended without an answer: nothing was taken, and another process may take over.
        return isClaimed(connection) ? Launch::refused : Launch::notReached;
    // Every other error, such as OtherSettings, LimitsExceeded, InvalidArgs or Unavailable from
    // launchArguments, is a refusal by a holder that was reached.
    default:
        return Launch::refused;
    }
}

std::expected<QStringList, QDBusMessage> AutomationService::launchArguments(const QDBusMessage& message) const
{
    // The signature check guarantees a string and a string list, which makes the at(0) and at(1)
    // reads below valid.
    if (message.signature() != u"sas")
        return std::unexpected(message.createErrorReply(
            QDBusError::InvalidArgs, QStringLiteral("HandOver takes a settings folder and a list of arguments.")));
    const QString folder = message.arguments().at(0).toString();
    // An empty folder on either side counts as a match; only two named folders that differ are
    // refused.
    if (!folder.isEmpty() && !m_settingsFolder.isEmpty() && !SingleInstance::sameFolder(folder, m_settingsFolder))
        return std::unexpected(message.createErrorReply(
            otherSettingsError, QStringLiteral("Vantorel runs here with other settings; SettingsFolder names them.")));
    const QStringList arguments = message.arguments().at(1).toStringList();
    if (!SingleInstance::withinBounds(arguments))
        return std::unexpected(
            message.createErrorReply(QDBusError::LimitsExceeded, QStringLiteral("The launch's arguments are too large.")));
    // The handler is checked last, so a caller with bad arguments or other settings learns that
    // before being told the application is starting.
    if (!m_launched)
        return std::unexpected(message.createErrorReply(unavailableError, QStringLiteral("Vantorel is starting.")));
    return arguments;
}

QString AutomationService::introspect(const QString&) const
{
    // Describes the alert and launch interfaces; the properties interface is answered in
    // handleMessage without being listed here.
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
    <property name="%2" type="s" access="read"/>
  </interface>
  <interface name="%3">
    <method name="HandOver">
      <arg name="settingsFolder" type="s" direction="in"/>
      <arg name="arguments" type="as" direction="in"/>
    </method>
  </interface>
)")
        .arg(interfaceName, settingsFolderProperty, launchInterfaceName);
}

bool AutomationService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    // Anything that is not a method call is left unhandled.
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    if (message.interface() == propertiesInterface()) {
        connection.send(answerProperties(message));
        return true;
    }
    if (message.interface() == launchInterfaceName) {
        // Other members of the launch interface are left unhandled.
        if (message.member() != u"HandOver") return false;
        const auto arguments = launchArguments(message);
        // Answered first, as the launch socket does: the launch ends while the window opens.
        connection.send(arguments ? message.createReply() : arguments.error());
        // The handler runs only after the reply has gone out.
        if (arguments) m_launched(*arguments);
        return true;
    }
    // A call that names no interface is taken as meant for the alert interface.
    if (!message.interface().isEmpty() && message.interface() != interfaceName) return false;
    const QString member = message.member();
    if (member != u"PauseAlerts" && member != u"ResumeAlerts" && member != u"CreateReminder") return false;
    const QDBusMessage reply = answer(message);
    // A successful call whose caller wants no reply gets none; an error reply is still sent.
    if (!message.isReplyRequired() && reply.type() == QDBusMessage::ReplyMessage) return true;
    connection.send(reply);
    return true;
}

QDBusMessage AutomationService::answerProperties(const QDBusMessage& message) const
{
    const QString member = message.member();
    const QVariantList arguments = message.arguments();
    const QString signature = message.signature();
    // GetAll on our interface yields the one property; on any other interface, an empty map.
    if (member == u"GetAll" && signature == u"s") {
        QVariantMap all;
        if (arguments.first().toString() == interfaceName) all.insert(settingsFolderProperty, m_settingsFolder);
        return message.createReply(QVariant::fromValue(all));
    }
    // The prefix check on the signature makes the two at() reads safe before their values are
    // compared.
    const bool ours = signature.startsWith(u"ss") && arguments.at(0).toString() == interfaceName
        && arguments.at(1).toString() == settingsFolderProperty;
    if (member == u"Get" && signature == u"ss" && ours)
        return message.createReply(QVariant::fromValue(QDBusVariant(m_settingsFolder)));
    // Setting the property is always refused, as it is read-only.
    if (member == u"Set" && signature == u"ssv" && ours)
        return message.createErrorReply(QDBusError::PropertyReadOnly, QStringLiteral("SettingsFolder is read-only."));
    if (member == u"Get" || member == u"Set")
        return message.createErrorReply(QDBusError::UnknownProperty, QStringLiteral("No such property."));
    // Any other member, or GetAll with a wrong signature, is answered as an unknown method.
    return message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method."));
}

QDBusMessage AutomationService::answer(const QDBusMessage& message)
{
    // failed turns an intent error into a D-Bus error named by its failure with the user-facing
    // sentence; result does the same for calls with no return value.
    const auto failed = [&message](const IntentError& error) {
        return message.createErrorReply(errorName(error.failure), error.sentence());
    };
    const auto result = [&](const std::expected<void, IntentError>& outcome) {
        return outcome ? message.createReply() : failed(outcome.error());
    };
    const QString member = message.member();
    if (member == u"PauseAlerts") {
        const auto minutes = pauseMinutes(message);
        // A bad argument is reported as invalidMinutes with no further detail.
        if (!minutes) return failed({ IntentFailure::invalidMinutes, {} });
        const auto until = AlertIntents::pauseAlerts(m_runtime, *minutes);
        if (!until) return failed(until.error());
        // The pause's end goes back in UTC, ISO 8601 with milliseconds.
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
    // The parsed time and the clock's current time go to createReminder, whose outcome becomes the
    // reply.
    return result(AlertIntents::createReminder(m_runtime, title, AlertIntents::parseWhen(when), m_clock.now()));
}

} // namespace vantorel
