/*
 * Posts enabled break chimes as desktop notifications and clears chime notifications whose chime
 * is no longer enabled. The set of enabled chime IDs drives both: allowed gates each delivery, and
 * each change made through setEnabledIDs withdraws pending and delivered chime notifications
 * outside the set. The authorization status is cached in m_authorization, read again before each
 * delivery, and changes emit authorizationChanged; the last delivery or access error is kept, with
 * errorChanged. Each coroutine keeps a QPointer to the service and stops after any await that the
 * service did not outlive.
 */
#include "app/ChimeNotificationService.h"

#include "alert/AlertControlsSettings.h"
#include "alert/AlertSounds.h"
#include "platform/UserDefaults.h"
#include "platform/SettingsKeys.h"

#include <QPointer>
#include <QTimer>

namespace vantorel {

namespace {

// Occurrences whose original ID starts with this text are chimes; prefix marks the notifications
// this service posts.
const QString chimePrefix = QStringLiteral("break:chime:");
const QString chimeIDKey = QStringLiteral("chimeID");

} // namespace

const QString ChimeNotificationService::prefix = QStringLiteral("vantorel.chime.");

ChimeNotificationService::ChimeNotificationService(
    NotificationCenter& center, const UserDefaults& defaults, const ResourceBundle& resources, DesktopNames desktop,
    QObject* parent)
    : QObject(parent)
    , m_center(center)
    , m_defaults(defaults)
    , m_resources(resources)
    , m_desktop(desktop)
{
    connect(&m_center, &NotificationCenter::opened, this, [this](const QString&) {
        // The open-app callback runs on a later pass of the event loop, and only when one is set.
        QTimer::singleShot(0, this, [this] {
            if (onOpenApp) onOpenApp();
        });
    });
    // Clears notifications left from an earlier run unless their chime is enabled by then.
    start();
}

QCoro::Task<> ChimeNotificationService::start()
{
    QPointer<ChimeNotificationService> self(this);
    // Authorization is read before the withdrawal starts.
    auto refreshing = refreshAuthorization();
    co_await refreshing;
    if (!self) co_return;
    auto withdrawing = withdrawObsolete();
    co_await withdrawing;
}

bool ChimeNotificationService::permitted() const
{
    return m_authorization == NotificationAuthorization::authorized
        || m_authorization == NotificationAuthorization::provisional;
}

QString ChimeNotificationService::status() const
{
    switch (m_authorization) {
    case NotificationAuthorization::notDetermined:
        return QStringLiteral("Notification access hasn\u2019t been requested.");
    case NotificationAuthorization::denied:
        return QStringLiteral("Notifications are off. Enable Vantorel in ") + m_desktop.notificationSettings() + u'.';
    case NotificationAuthorization::authorized:
        return QStringLiteral(
            "Notification access is allowed. Do Not Disturb and notification settings still apply.");
    case NotificationAuthorization::provisional:
        return QStringLiteral("Notifications are delivered quietly until enabled in ") + m_desktop.notificationSettings() + u'.';
    case NotificationAuthorization::ephemeral:
        break;
    }
    return QStringLiteral("Check ") + m_desktop.notificationSettings() + QStringLiteral(" for access.");
}

void ChimeNotificationService::setEnabledIDs(const QSet<QString>& ids)
{
    // An unchanged set triggers no withdrawal.
    if (ids == m_enabledIDs) return;
    m_enabledIDs = ids;
    withdrawObsolete();
}

QCoro::Task<> ChimeNotificationService::withdrawObsolete()
{
    QPointer<ChimeNotificationService> self(this);
    NotificationCenter& center = m_center;
    auto pendingTask = center.pendingRequests();
    const QList<NotificationRequest> pending = co_await pendingTask;
    if (!self) co_return;
    auto deliveredTask = center.deliveredNotifications();
    const QList<NotificationRequest> delivered = co_await deliveredTask;
    if (!self) co_return;

    // The set is read after both awaits, so changes made while the lists were being read still
    // count.
    const QSet<QString> enabled = self->m_enabledIDs;
    const auto obsolete = [&](const QList<NotificationRequest>& requests) {
        QStringList ids;
        for (const NotificationRequest& r : requests) {
            // Notifications this service did not post are left alone.
            if (!r.identifier.startsWith(prefix)) continue;
            const QVariant chime = r.content.userInfo.value(chimeIDKey);
            // A chime notification whose chime ID is missing, not a string, or no longer enabled
            // is withdrawn.
            if (chime.typeId() != QMetaType::QString || !enabled.contains(chime.toString()))
                ids.append(r.identifier);
        }
        return ids;
    };
    center.removePendingRequests(obsolete(pending));
    center.removeDeliveredNotifications(obsolete(delivered));
}

bool ChimeNotificationService::allowed(const AlertOccurrence& occurrence) const
{
    const QString original = occurrence.originalID();
    return original.startsWith(chimePrefix) && m_enabledIDs.contains(original);
}

NotificationRequest ChimeNotificationService::request(const AlertOccurrence& occurrence) const
{
    const UserDefaults& defaults = m_defaults;
    // With private titles on, a fixed title replaces the occurrence's own.
    NotificationContent content {
        .title = defaults.value(UserSettings::privateTitles)
            ? QStringLiteral("Time for a break")
            : occurrence.title,
        .body = QStringLiteral("A chime from Vantorel."),
        .userInfo = { { chimeIDKey, occurrence.originalID() } },
    };
    // A sound is attached only when sound is enabled; with no cue found, an empty name is passed.
    if (defaults.value(UserSettings::soundEnabled)) {
        const std::optional<QString> cue = AlertSounds::notificationSound(AlertControlsSettings::soundName(defaults), m_resources);
        content.sound = NotificationSound { cue.value_or(QString()) };
    }
    // The identifier is prefix plus the occurrence key, the same one remove builds.
    return NotificationRequest { prefix + occurrence.occurrenceKey(), content };
}

QCoro::Task<bool> ChimeNotificationService::deliver(AlertOccurrence occurrence)
{
    QPointer<ChimeNotificationService> self(this);
    // Checked before any await, and again after it, since the enabled set or access may change
    // meanwhile.
    if (!allowed(occurrence)) co_return false;
    auto refreshing = refreshAuthorization();
    co_await refreshing;
    if (!self || !self->permitted() || !self->allowed(occurrence)) co_return false;

    NotificationRequest request = self->request(occurrence);
    // Kept because the request is moved into the center's add.
    const QString identifier = request.identifier;
    auto adding = self->m_center.add(std::move(request));
    const auto added = co_await adding;
    if (!self) co_return false;
    if (!added) {
        self->setError(QStringLiteral(
            "The chime couldn\u2019t be sent as a notification. A vantorel alert will be used."));
        co_return false;
    }
    // A chime still enabled after posting clears any earlier error and counts as delivered.
    if (self->allowed(occurrence)) {
        self->setError(std::nullopt);
        co_return true;
    }
    // The chime was switched off while it was being posted.
    self->m_center.removePendingRequests({ identifier });
    self->m_center.removeDeliveredNotifications({ identifier });
    co_return false;
}

void ChimeNotificationService::remove(const AlertOccurrence& occurrence)
{
    const QString identifier = prefix + occurrence.occurrenceKey();
    // Both the pending request and any delivered notification are removed.
    m_center.removePendingRequests({ identifier });
    m_center.removeDeliveredNotifications({ identifier });
}

QCoro::Task<> ChimeNotificationService::refreshAuthorization()
{
    QPointer<ChimeNotificationService> self(this);
    auto reading = m_center.authorizationStatus();
    const NotificationAuthorization authorization = co_await reading;
    // No signal when the status has not changed.
    if (!self || self->m_authorization == authorization) co_return;
    self->m_authorization = authorization;
    emit self->authorizationChanged();
}

QCoro::Task<> ChimeNotificationService::requestAccess()
{
    QPointer<ChimeNotificationService> self(this);
    auto asking = m_center.requestAuthorization();
    const auto asked = co_await asking;
    if (!self) co_return;
    if (asked)
        self->setError(std::nullopt);
    else
        self->setError(QStringLiteral("Notification access couldn\u2019t be requested: ") + asked.error());
    // The status is read again whether or not the request succeeded.
    auto refreshing = self->refreshAuthorization();
    co_await refreshing;
}

void ChimeNotificationService::setError(std::optional<QString> error)
{
    // Setting the same error again emits nothing.
    if (m_error == error) return;
    m_error = std::move(error);
    emit errorChanged();
}

} // namespace vantorel
