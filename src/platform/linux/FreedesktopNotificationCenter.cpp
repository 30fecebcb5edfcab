/*
 * Shows notifications through the org.freedesktop.Notifications service over D-Bus and remembers
 * each one shown in m_shown, paired with the id the server returned. add() calls Notify, asking
 * the server to replace an earlier notification that has the same identifier, and then records the
 * new id. The server's NotificationClosed signal removes entries, and its ActionInvoked signal for
 * the default action emits opened(). Permission is only whether GetServerInformation answers
 * within the timeout. The destructor closes whatever is still listed and waits for those calls.
 */
#include "platform/linux/FreedesktopNotificationCenter.h"

#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QPointer>
#include <qcoro/qcorodbus.h>

namespace vantorel {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// Sent as the app_name argument of every Notify call.
const QString applicationName = QStringLiteral("Vantorel");
// The action key listed with an empty label in every Notify call; ActionInvoked reports it when
// the notification itself is clicked.
const QString defaultAction = QStringLiteral("default");
// The sound theme's name for the sound of a new message.
const QString defaultSoundName = QStringLiteral("message-new-instant");

} // namespace

FreedesktopNotificationCenter::FreedesktopNotificationCenter(
    QDBusConnection bus, SoundFile soundFile, int replyTimeoutMs, QObject* parent)
    : NotificationCenter(parent)
    , m_bus(std::move(bus))
    , m_soundFile(std::move(soundFile))
    , m_timeout(replyTimeoutMs)
{
    // Naming the service makes the bus deliver only signals sent by the server that owns it.
    m_bus.connect(service, objectPath, interface, QStringLiteral("ActionInvoked"), this,
        SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, objectPath, interface, QStringLiteral("NotificationClosed"), this,
        SLOT(onNotificationClosed(uint, uint)));
}

FreedesktopNotificationCenter::~FreedesktopNotificationCenter()
{
    QList<QDBusPendingCall> closing;
    // All close calls are sent before the first wait, so the waits overlap instead of adding up
    // one timeout per notification.
    for (const auto& [id, request] : std::as_const(m_shown)) {
        QDBusMessage message = call(QStringLiteral("CloseNotification"));
        message.setArguments({ id });
        closing.append(m_bus.asyncCall(message, m_timeout));
    }
    // The process may end right after this: wait until the server has them, within the timeout.
    for (QDBusPendingCall& pending : closing)
        pending.waitForFinished();
}

QDBusMessage FreedesktopNotificationCenter::call(const QString& method) const
{
    return QDBusMessage::createMethodCall(service, objectPath, interface, method);
}

// Only whether the call succeeds matters. No owner of the service, or no answer within m_timeout,
// fails with the D-Bus error message.
QCoro::Task<Fallible<>> FreedesktopNotificationCenter::askServer()
{
    const QDBusPendingCall pending = m_bus.asyncCall(call(QStringLiteral("GetServerInformation")), m_timeout);
    co_await pending;
    if (pending.isError()) co_return std::unexpected(pending.error().message());
    co_return Fallible<>();
}

QCoro::Task<NotificationAuthorization> FreedesktopNotificationCenter::authorizationStatus()
{
    auto asking = askServer();
    const auto answer = co_await asking;
    // There is no undetermined state here: an answer means authorized, and anything else means
    // denied.
    co_return answer ? NotificationAuthorization::authorized : NotificationAuthorization::denied;
}

QCoro::Task<Fallible<>> FreedesktopNotificationCenter::requestAuthorization()
{
    // The desktop asks the user nothing: a running server is all the permission there is.
    auto asking = askServer();
    const auto answer = co_await asking;
    co_return answer;
}

QVariantMap FreedesktopNotificationCenter::hints(const NotificationContent& content) const
{
    // The desktop-entry hint names the application's desktop file, and it is sent with every
    // request.
    QVariantMap hints { { QStringLiteral("desktop-entry"), QStringLiteral("vantorel") } };
    // No sound requested: suppress-sound keeps the server from playing its own default sound.
    if (!content.sound) {
        hints.insert(QStringLiteral("suppress-sound"), true);
        return hints;
    }
    // A named sound is played from a file only when the callback knows the name and returns an
    // absolute path. A relative path, an unknown name or a missing callback falls back to the
    // theme's sound.
    if (!content.sound->name.isEmpty() && m_soundFile) {
        const std::optional<QString> file = m_soundFile(content.sound->name);
        if (file && QFileInfo(*file).isAbsolute()) {
            hints.insert(QStringLiteral("sound-file"), *file);
            return hints;
        }
    }
    hints.insert(QStringLiteral("sound-name"), defaultSoundName);
    return hints;
}

QCoro::Task<Fallible<>> FreedesktopNotificationCenter::add(NotificationRequest request)
{
    // The coroutine resumes after the reply arrives, by which time the center may be gone, so its
    // state is touched only through `self`.
    QPointer<FreedesktopNotificationCenter> self(this);
    // 0 asks the server for a new notification. The id of a shown notification with the same
    // identifier asks the server to replace that one in place.
    uint replaces = 0;
    for (const auto& [id, shown] : std::as_const(m_shown))
        if (shown.identifier == request.identifier) replaces = id;

    QDBusMessage message = call(QStringLiteral("Notify"));
    // Notify's arguments in order: app name, id to replace, icon (none), summary, body, actions as
    // key and label pairs, hints, and an expiry of -1, which leaves the timeout to the server.
    message.setArguments({ applicationName, replaces, QString(), request.content.title, request.content.body,
        QStringList { defaultAction, QString() }, hints(request.content), qint32(-1) });
    const QDBusPendingCall pending = m_bus.asyncCall(message, m_timeout);
    co_await pending;
    const QDBusPendingReply<uint> reply(pending);
    if (reply.isError()) co_return std::unexpected(reply.error().message());
    // With the center destroyed there is nowhere to record the id, but the notification was still
    // accepted.
    if (!self) co_return Fallible<>();
    const uint id = reply.value();
    // Drops both the replaced entry and any entry already holding the returned id, so each id and
    // each identifier appear at most once. Example: identifier "a" shown as 5 and added again gets
    // 5 back; the old pair goes and (5, new request) is appended at the end.
    self->m_shown.removeIf([&](const auto& entry) {
        return entry.first == id || entry.second.identifier == request.identifier;
    });
    self->m_shown.append({ id, std::move(request) });
    co_return Fallible<>();
}

QCoro::Task<QList<NotificationRequest>> FreedesktopNotificationCenter::pendingRequests()
{
    // Every request is shown at once, so nothing is ever pending.
    co_return QList<NotificationRequest>();
}

QCoro::Task<QList<NotificationRequest>> FreedesktopNotificationCenter::deliveredNotifications()
{
    QList<NotificationRequest> delivered;
    for (const auto& [id, request] : std::as_const(m_shown))
        delivered.append(request);
    co_return delivered;
}

void FreedesktopNotificationCenter::removePendingRequests(const QStringList&)
{
}

void FreedesktopNotificationCenter::removeDeliveredNotifications(const QStringList& identifiers)
{
    // Matching entries leave m_shown at once, and a CloseNotification is sent for each without
    // waiting for the reply.
    m_shown.removeIf([&](const auto& entry) {
        if (!identifiers.contains(entry.second.identifier)) return false;
        QDBusMessage message = call(QStringLiteral("CloseNotification"));
        message.setArguments({ entry.first });
        m_bus.asyncCall(message, m_timeout);
        return true;
    });
}

void FreedesktopNotificationCenter::onActionInvoked(uint id, const QString& action)
{
    // Only a click on the notification itself opens it; any other action key is ignored.
    if (action != defaultAction) return;
    for (const auto& [shownID, request] : std::as_const(m_shown)) {
        if (shownID == id) {
            emit opened(request.identifier);
            return;
        }
    }
}

void FreedesktopNotificationCenter::onNotificationClosed(uint id, uint)
{
    // Closing for any reason (expired, dismissed, or closed on request) forgets the entry. An
    // unknown id changes nothing.
    m_shown.removeIf([id](const auto& entry) { return entry.first == id; });
}

} // namespace vantorel
