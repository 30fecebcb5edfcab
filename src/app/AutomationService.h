#pragma once

#include "app/AlertIntents.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <optional>

namespace vantorel {

class Clock;

// The automation actions on the session bus: PauseAlerts(minutes) -> until, ResumeAlerts() and
// CreateReminder(title, when), and nothing else, on one object under the application's own name.
// Callers are outside input: each message's arguments are checked here, failures come back as
// D-Bus errors whose text is the sentence the user is shown. A change that could not be saved
// is an error too, never a success. PauseAlerts answers with the pause's end (ISO 8601, UTC).
// The read-only property SettingsFolder names the folder whose settings the actions change, so
// that a caller with other settings can tell before it calls.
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

    static inline const QString settingsFolderProperty = QStringLiteral("SettingsFolder");

    // `settingsFolder`: the folder of the settings the actions change.
    AutomationService(const AlertIntentRuntime& runtime, const Clock& clock, QString settingsFolder = {},
        QObject* parent = nullptr);
    ~AutomationService() override;

    // Puts the object on the bus, then takes the name; false when either is refused (the name
    // held by another process).
    bool claim(QDBusConnection connection);
    // Whether a process holds the name on `connection`'s bus.
    static bool isClaimed(const QDBusConnection& connection);
    // The call that asks the running application for its settings folder, and the folder its
    // reply names: none when the reply is no answer to it.
    static QDBusMessage settingsFolderCall();
    static std::optional<QString> settingsFolderIn(const QDBusMessage& reply);
    // The settings folder of the process that holds the name on `connection`'s bus; empty when
    // none does, or it does not say within `timeoutMs`.
    static QString settingsFolderOn(const QDBusConnection& connection, int timeoutMs);
    void release();

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusMessage answer(const QDBusMessage& message);
    // A call on the standard properties interface.
    QDBusMessage answerProperties(const QDBusMessage& message) const;

    const AlertIntentRuntime& m_runtime;
    const Clock& m_clock;
    QString m_settingsFolder;
    std::optional<QDBusConnection> m_connection;
};

} // namespace vantorel
