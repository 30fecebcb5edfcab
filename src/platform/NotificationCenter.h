#pragma once

#include "platform/Fallible.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <expected>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantorel {

// The application's permission to show notifications.
enum class NotificationAuthorization { notDetermined, denied, authorized, provisional, ephemeral };

struct NotificationSound {
    // A sound by file name; empty for the desktop's default notification sound.
    QString name;

    bool operator==(const NotificationSound&) const = default;
};

struct NotificationContent {
    QString title;
    QString body;
    QVariantMap userInfo;
    // None: the notification makes no sound.
    std::optional<NotificationSound> sound;

    bool operator==(const NotificationContent&) const = default;
};

// A notification shown at once; a second request with the same identifier replaces the first.
struct NotificationRequest {
    QString identifier;
    NotificationContent content;

    bool operator==(const NotificationRequest&) const = default;
};

// The desktop's notification service, as this application sees it: only its own notifications.
// Results resume on the main thread.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<NotificationAuthorization> authorizationStatus() = 0;
    // Asks for permission to show notifications with sound; the failure's description when the
    // question could not be asked.
    virtual QCoro::Task<Fallible<>> requestAuthorization() = 0;
    // The failure's description when the notification was not accepted.
    virtual QCoro::Task<Fallible<>> add(NotificationRequest request) = 0;
    // Requests waiting to be shown, and notifications shown and not yet closed.
    virtual QCoro::Task<QList<NotificationRequest>> pendingRequests() = 0;
    virtual QCoro::Task<QList<NotificationRequest>> deliveredNotifications() = 0;
    virtual void removePendingRequests(const QStringList& identifiers) = 0;
    virtual void removeDeliveredNotifications(const QStringList& identifiers) = 0;

signals:
    // The user opened one of the notifications this application posted.
    void opened(const QString& identifier);
};

} // namespace vantorel
