#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace vantorel {

class KeyGrabber;
class UserDefaults;

// The commands that a global shortcut gives.
enum class ShortcutAction { openDashboard, newReminder, togglePause };

namespace ShortcutActions {
inline constexpr std::array<ShortcutAction, 3> all { ShortcutAction::openDashboard, ShortcutAction::newReminder,
    ShortcutAction::togglePause };
QString rawValue(ShortcutAction action);
std::optional<ShortcutAction> fromRawValue(const QString& text);
QString title(ShortcutAction action);
// The identifier of the action's registration: 1, 2, 3 in the order above.
quint32 number(ShortcutAction action);
std::optional<ShortcutAction> fromNumber(quint32 number);
} // namespace ShortcutActions

// One key combination: a key code of the standard layout and a modifier mask (see `KeyGrabber`),
// with the text shown to the user.
struct ShortcutBinding {
    quint32 keyCode = 0;
    quint32 modifiers = 0;
    QString label;

    // A key of the standard layout, with Command or Control, and no other modifier than
    // Command, Shift, Option and Control.
    bool valid() const;

    bool operator==(const ShortcutBinding&) const = default;
};

// The user's three global shortcuts: kept in the settings under "globalShortcuts", registered
// with the system, their presses handed to `onAction` on the main thread.
class GlobalShortcuts : public QObject {
    Q_OBJECT
public:
    // "VNLL", first character in the high byte: marks this application's registrations.
    static constexpr quint32 signature = 0x564E4C4C;

    static inline const QString startFailedMessage
        = QStringLiteral("Keyboard shortcuts could not start. Reopen the app to try again.");
    static inline const QString invalidMessage = QStringLiteral("Include Super or Control in your shortcut.");
    static inline const QString clashMessage = QStringLiteral("That shortcut is assigned to another Vantorel action.");
    // Followed by the system's reason.
    static inline const QString notSavedPrefix = QStringLiteral("The shortcut couldn\u2019t be saved: ");
    static inline const QString refusedMessage
        = QStringLiteral("That shortcut is unavailable or already used. Choose a different combination.");

    // Installs the press handler and loads the stored combinations. Both must outlive this object.
    GlobalShortcuts(UserDefaults& defaults, KeyGrabber& grabber, QObject* parent = nullptr);
    ~GlobalShortcuts() override;

    // Keyed by the action's raw value.
    const QHash<QString, ShortcutBinding>& bindings() const { return m_bindings; }
    const std::optional<QString>& error() const { return m_error; }
    bool isInstalled() const { return m_installed; }

    std::function<void(ShortcutAction)> onAction;

    // Sets (a binding) or clears (none) the action's combination. True on success or when
    // nothing had to change; false when refused, with `error` saying why.
    bool assign(const std::optional<ShortcutBinding>& binding, ShortcutAction action, bool persist);
    // Releases every combination and stops listening; bindings and the stored value stay.
    void shutdown();
    // Lets go of the system's combinations while a new one is being recorded, so that a
    // combination already ours reaches the recorder; `resume` takes them again. A combination
    // the system refuses on resuming is dropped from `bindings`, as at start-up.
    void suspend();
    void resume();

    // A press as the system reports it: true when it is one of ours and was taken (the action
    // runs after this returns), false when it belongs to someone else.
    bool handlePress(quint32 pressSignature, quint32 id);

    // The stored form, and reading it back: all members or nothing.
    static QByteArray encode(const QHash<QString, ShortcutBinding>& bindings);
    static std::optional<QHash<QString, ShortcutBinding>> decode(const QByteArray& data);

signals:
    void bindingsChanged();
    void errorChanged();

private:
    void load();
    void setError(std::optional<QString> error);
    void invoke(quint32 id);

    UserDefaults& m_defaults;
    KeyGrabber& m_grabber;
    QHash<QString, ShortcutBinding> m_bindings;
    QHash<QString, quint64> m_references;
    std::optional<QString> m_error;
    bool m_installed = false;
    bool m_suspended = false;
};

} // namespace vantorel
