#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace vantorel::test {

// A desktop notification server on a test's private bus: records what it is asked to show and
// close, and sends the signals a user's clicks would cause.
class FakeNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notification {
        uint id = 0;
        QString appName;
        uint replacesID = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };

    // Registers itself under the server's well-known name on `connection`.
    explicit FakeNotificationServer(QDBusConnection connection);
    bool isRegistered() const { return m_registered; }

    // While set, Notify is never answered.
    bool stallNotify = false;
    QList<Notification> notifications;
    QList<uint> closed;

    void invokeAction(uint id, const QString& action);
    // The user dismissed the notification.
    void dismiss(uint id);

public slots:
    uint Notify(const QString& appName, uint replacesID, const QString& appIcon, const QString& summary,
        const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
    void CloseNotification(uint id);
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);
    QStringList GetCapabilities();

private:
    void send(const QString& name, const QVariantList& arguments);

    QDBusConnection m_connection;
    bool m_registered = false;
    uint m_nextID = 40;
};

} // namespace vantorel::test
