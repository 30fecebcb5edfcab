#pragma once

#include "app/AlertIntents.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>

namespace vantorel {

class Clock;

// The automation actions on the session bus: PauseAlerts(minutes) -> until, ResumeAlerts() and
// CreateReminder(title, when), and nothing else, on one object under the application's own name.
// Callers are outside input: each message's arguments are checked here, failures come back as
// D-Bus errors whose text is the sentence the user is shown. A change that could not be saved
// is an error too, never a success. PauseAlerts answers with the pause's end (ISO 8601, UTC).
class AutomationService : public QDBusVirtualObject {
    Q_OBJECT
public:
    static inline const QString serviceName = QStringLiteral("org.vantorel.Vantorel");
    static inline const QString objectPath = QStringLiteral("/org/vantorel/Vantorel");
    static inline const QString interfaceName = QStringLiteral("org.vantorel.Vantorel.Alerts");
    static inline const QString unavailableError = QStringLiteral("org.vantorel.Vantorel.Error.Unavailable");
    static inline const QString invalidMinutesError = QStringLiteral("org.vantorel.Vantorel.Error.InvalidMinutes");
    static inline const QString invalidReminderError = QStringLiteral("org.vantorel.Vantorel.Error.InvalidReminder");
    static inline const QString notSavedError = QStringLiteral("org.vantorel.Vantorel.Error.NotSaved");
    static QString errorName(IntentFailure failure);

    AutomationService(const AlertIntentRuntime& runtime, const Clock& clock, QObject* parent = nullptr);
    ~AutomationService() override;

    // Puts the object on the bus, then takes the name; false when either is refused (the name
    // held by another process).
    bool claim(QDBusConnection connection);
    // Whether a process holds the name on `connection`'s bus.
    static bool isClaimed(const QDBusConnection& connection);
    void release();

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusMessage answer(const QDBusMessage& message);

    const AlertIntentRuntime& m_runtime;
    const Clock& m_clock;
    std::optional<QDBusConnection> m_connection;
};

} // namespace vantorel
