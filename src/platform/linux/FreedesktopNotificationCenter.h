#pragma once

#include "platform/Fallible.h"
#include "platform/NotificationCenter.h"

#include <QDBusConnection>
#include <QHash>
#include <functional>

namespace vantorel {

// Notifications through the desktop's notification server (org.freedesktop.Notifications).
// A server that answers counts as permission, no server as denial. Nothing waits to be shown:
// every accepted request is shown at once and stays "delivered" until the server closes it.
class FreedesktopNotificationCenter final : public NotificationCenter {
    Q_OBJECT
public:
    // The file to play for a named sound, when the application has one on disk.
    using SoundFile = std::function<std::optional<QString>(const QString& name)>;

    // `replyTimeoutMs` bounds every call, so that a stalled server never holds a chime back.
    explicit FreedesktopNotificationCenter(QDBusConnection bus = QDBusConnection::sessionBus(),
        SoundFile soundFile = {}, int replyTimeoutMs = 1000, QObject* parent = nullptr);
    // Closes the notifications still shown.
    ~FreedesktopNotificationCenter() override;

    QCoro::Task<NotificationAuthorization> authorizationStatus() override;
    QCoro::Task<Fallible<>> requestAuthorization() override;
    QCoro::Task<Fallible<>> add(NotificationRequest request) override;
    QCoro::Task<QList<NotificationRequest>> pendingRequests() override;
    QCoro::Task<QList<NotificationRequest>> deliveredNotifications() override;
    void removePendingRequests(const QStringList& identifiers) override;
    void removeDeliveredNotifications(const QStringList& identifiers) override;

    // The server's arguments for a request: the hints that carry its sound.
    QVariantMap hints(const NotificationContent& content) const;

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);

private:
    QCoro::Task<Fallible<>> askServer();
    QDBusMessage call(const QString& method) const;

    QDBusConnection m_bus;
    SoundFile m_soundFile;
    int m_timeout;
    // Shown notifications by the server's id, in the order they were shown.
    QList<std::pair<uint, NotificationRequest>> m_shown;
};

} // namespace vantorel
