#pragma once

#include "app/ChimeNotifier.h"
#include "engine/AlertOccurrence.h"
#include "platform/DesktopNames.h"
#include "platform/NotificationCenter.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace vantorel {

class ResourceBundle;
class UserDefaults;

// Sends the chimes whose schedules ask for it as desktop notifications instead of full-screen
// alerts, withdraws those whose chime is no longer enabled, and tracks the notification
// permission. A false result from `deliver` tells the caller to show the full-screen alert.
class ChimeNotificationService : public QObject, public ChimeNotifier {
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY authorizationChanged)
public:
    static const QString prefix;

    // The centre must outlive the service.
    // `defaults` decides the notifications' titles and sound; a cue is named only when `resources`,
    // which outlive the service, have it. `desktop` names where its notification settings are.
    ChimeNotificationService(NotificationCenter& center, const UserDefaults& defaults,
        const ResourceBundle& resources, DesktopNames desktop, QObject* parent = nullptr);

    NotificationAuthorization authorization() const { return m_authorization; }
    const std::optional<QString>& error() const { return m_error; }
    bool permitted() const;
    QString status() const;

    void setEnabledIDs(const QSet<QString>& ids) override;
    // True when the notification was handed to the desktop and its chime is still enabled.
    QCoro::Task<bool> deliver(AlertOccurrence occurrence) override;
    void remove(const AlertOccurrence& occurrence) override;
    QCoro::Task<> refreshAuthorization();
    QCoro::Task<> requestAccess();

signals:
    void authorizationChanged();
    void errorChanged();

private:
    QCoro::Task<> start();
    QCoro::Task<> withdrawObsolete();
    bool allowed(const AlertOccurrence& occurrence) const;
    NotificationRequest request(const AlertOccurrence& occurrence) const;
    void setError(std::optional<QString> error);

    NotificationCenter& m_center;
    const UserDefaults& m_defaults;
    const ResourceBundle& m_resources;
    DesktopNames m_desktop;
    NotificationAuthorization m_authorization = NotificationAuthorization::notDetermined;
    std::optional<QString> m_error;
    QSet<QString> m_enabledIDs;
};

} // namespace vantorel
