#pragma once

#include "app/AlertIntents.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <expected>
#include <functional>
#include <optional>

namespace vantorel {

class Clock;

// The automation actions on the session bus: PauseAlerts(minutes) -> until, ResumeAlerts() and
// CreateReminder(title, when), and no other action, on one object under the application's own name.
// Callers are outside input: each message's arguments are checked here, failures come back as
// D-Bus errors whose text is the sentence the user is shown. A change that could not be saved
// is an error too, never a success. PauseAlerts answers with the pause's end (ISO 8601, UTC).
// The read-only property SettingsFolder names the folder whose settings the actions change, so
// that a caller with other settings can tell before it calls.
//
// A later launch whose launch socket cannot reach this process hands its arguments over here
// instead: HandOver(settingsFolder, arguments) on the launch interface, taken only with the same
// settings folder (or none named) and within the socket's bounds. The session bus admits only its
// own user, as the socket does.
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
    static inline const QString launchInterfaceName = QStringLiteral("org.vantorel.Vantorel.Launch");
    static inline const QString otherSettingsError = QStringLiteral("org.vantorel.Vantorel.Error.OtherSettings");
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

    // Who takes what a later launch hands over on the bus; until it is set, nothing is taken.
    void setLaunchHandler(std::function<void(const QStringList& arguments)> handler) { m_launched = std::move(handler); }
    enum class Launch {
        taken,
        refused, // too large, other settings, or not answered within `timeoutMs`
        notReached, // nobody holds the name, or its holder takes no launches: nothing was handed over
    };
    // Hands a launch's `arguments`, with its `settingsFolder`, to the process that holds the name
    // on `connection`'s bus, waiting up to `timeoutMs` for its answer.
    static Launch handOver(
        const QDBusConnection& connection, const QString& settingsFolder, const QStringList& arguments, int timeoutMs);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusMessage answer(const QDBusMessage& message);
    // A call on the standard properties interface.
    QDBusMessage answerProperties(const QDBusMessage& message) const;
    // A later launch's HandOver: the arguments taken, or the error to answer with.
    std::expected<QStringList, QDBusMessage> launchArguments(const QDBusMessage& message) const;

    const AlertIntentRuntime& m_runtime;
    const Clock& m_clock;
    QString m_settingsFolder;
    std::optional<QDBusConnection> m_connection;
    std::function<void(const QStringList&)> m_launched;
};

} // namespace vantorel
