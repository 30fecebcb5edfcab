/*
 * Acts as the desktop notification service on the given bus connection, exporting its slots at the
 * standard path and claiming the well-known name. Notify records each request and hands out an id,
 * while the test-side methods emit the signals a real server would send on a click or dismissal.
 */
#include "support/FakeNotificationServer.h"

namespace vantorel::test {

namespace {
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
} // namespace

FakeNotificationServer::FakeNotificationServer(QDBusConnection connection)
    : m_connection(std::move(connection))
{
    // Counts as registered only if both steps succeed; the name is not claimed if exporting the
    // object fails.
    m_registered = m_connection.registerObject(path, this, QDBusConnection::ExportAllSlots)
        && m_connection.registerService(interface);
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesID, const QString&,
    const QString& summary, const QString& body, const QStringList& actions, const QVariantMap& hints,
    int timeout)
{
    if (stallNotify) {
        // The call gets no reply, so the caller waits until its own timeout, and nothing is
        // recorded.
        setDelayedReply(true);
        return 0;
    }
    // Ids count up from m_nextID; a replacement keeps its id. With m_nextID at 40, two fresh calls
    // get 40 and 41, and a call replacing 40 returns 40 and adds a second record.
    const uint id = replacesID != 0 ? replacesID : m_nextID++;
    notifications.append({ id, appName, replacesID, summary, body, actions, hints, timeout });
    return id;
}

void FakeNotificationServer::CloseNotification(uint id)
{
    closed.append(id);
    // Reason 3 in the notification specification means closed by a CloseNotification call.
    send(QStringLiteral("NotificationClosed"), { id, 3u });
}

QString FakeNotificationServer::GetServerInformation(QString& vendor, QString& version, QString& specVersion)
{
    vendor = QStringLiteral("Test");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake");
}

QStringList FakeNotificationServer::GetCapabilities()
{
    return { QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("sound") };
}

void FakeNotificationServer::invokeAction(uint id, const QString& action)
{
    send(QStringLiteral("ActionInvoked"), { id, action });
}

void FakeNotificationServer::dismiss(uint id)
{
    // Reason 2 means dismissed by the user.
    send(QStringLiteral("NotificationClosed"), { id, 2u });
}

void FakeNotificationServer::send(const QString& name, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
    message.setArguments(arguments);
    m_connection.send(message);
}

} // namespace vantorel::test
