/*
 * Keeps the user's global shortcuts in step with the stored settings and with the key grabber's
 * system registrations. The constructor installs the grabber and loads the stored JSON through
 * decode and assign. assign checks a combination, registers it, saves the whole set and only then
 * lets the old registration go. suspend and resume release and retake the registrations while
 * m_bindings stays as it is. A press goes through handlePress, is deferred to invoke and reaches
 * onAction. m_references holds the grabber's reference for each currently registered action, and
 * m_error holds the last refusal until a later success clears it.
 */
#include "app/GlobalShortcuts.h"

#include "app/AppLog.h"
#include "engine/Json.h"
#include "platform/KeyGrabber.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

namespace vantorel {

namespace ShortcutActions {

QString rawValue(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::openDashboard: return QStringLiteral("openDashboard");
    case ShortcutAction::newReminder: return QStringLiteral("newReminder");
    case ShortcutAction::togglePause: return QStringLiteral("togglePause");
    }
    return {};
}

std::optional<ShortcutAction> fromRawValue(const QString& text)
{
    for (const auto action : all)
        if (rawValue(action) == text) return action;
    return std::nullopt;
}

QString title(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::openDashboard: return QStringLiteral("Open Vantorel");
    case ShortcutAction::newReminder: return QStringLiteral("New reminder");
    case ShortcutAction::togglePause: return QStringLiteral("Pause 1 hour / resume");
    }
    return {};
}

quint32 number(ShortcutAction action)
{
    // The enumerator's value plus one, so openDashboard gives 1 and togglePause gives 3; zero is
    // never used.
    return quint32(action) + 1;
}

std::optional<ShortcutAction> fromNumber(quint32 number)
{
    // A linear search over all, so 0, or any number above 3, gives none.
    for (const auto action : all)
        if (ShortcutActions::number(action) == number) return action;
    return std::nullopt;
}

} // namespace ShortcutActions

bool ShortcutBinding::valid() const
{
    constexpr quint32 allowed
        = KeyGrabber::commandKey | KeyGrabber::shiftKey | KeyGrabber::optionKey | KeyGrabber::controlKey;
    // The key code must be at most 127, at least one of Command and Control must be set, and no
    // bit outside the four modifiers may be set; Shift alone fails, and so does Command with any
    // other bit.
    return keyCode <= 127 && (modifiers & (KeyGrabber::commandKey | KeyGrabber::controlKey)) != 0
        && (modifiers & ~allowed) == 0;
}

GlobalShortcuts::GlobalShortcuts(UserDefaults& defaults, KeyGrabber& grabber, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_grabber(grabber)
{
    connect(&m_grabber, &KeyGrabber::pressed, this, &GlobalShortcuts::handlePress);
    m_installed = m_grabber.install();
    // Without the grabber nothing is loaded and bindings stays empty; assign then refuses every
    // new combination with invalidMessage.
    if (!m_installed) {
        m_error = startFailedMessage;
        return;
    }
    load();
}

GlobalShortcuts::~GlobalShortcuts()
{
    shutdown();
}

void GlobalShortcuts::load()
{
    // No stored key at all means no bindings and no warning.
    if (!m_defaults.contains(UserSettings::globalShortcuts)) return;
    const auto data = m_defaults.stored(UserSettings::globalShortcuts);
    const auto stored = data ? decode(*data) : std::nullopt;
    // This covers a stored value that could not be fetched as well as one that decode rejects.
    if (!stored) {
        // None apply; what was stored is kept aside by the first save.
        qCWarning(appLog) << "Stored global shortcuts could not be read; none are set until they are changed";
        m_defaults.markUnreadable(UserSettings::globalShortcuts);
        return;
    }
    for (const auto action : ShortcutActions::all) {
        const auto it = stored->constFind(ShortcutActions::rawValue(action));
        // With persist false, loading writes nothing back; a combination that is invalid, clashes
        // or is refused is left out of bindings, and its message stays in error.
        if (it != stored->constEnd()) assign(*it, action, false);
    }
}

bool GlobalShortcuts::assign(const std::optional<ShortcutBinding>& binding, ShortcutAction action, bool persist)
{
    const QString key = ShortcutActions::rawValue(action);
    const auto currentIt = m_bindings.constFind(key);
    const bool hasCurrent = currentIt != m_bindings.constEnd();
    // Both no-change cases return true without saving, without signals and without touching error.
    if (!binding && !hasCurrent) return true;
    if (binding && hasCurrent && *currentIt == *binding) return true;

    // Saved before it takes effect, or, for a new combination, between taking it and letting the
    // old one go: a change that a restart would lose is not made.
    const auto saved = [&] {
        if (!persist) return true;
        // The would-be set is built from a copy and stored whole; m_bindings itself changes only
        // after the save succeeds.
        QHash<QString, ShortcutBinding> next = m_bindings;
        if (binding)
            next.insert(key, *binding);
        else
            next.remove(key);
        const auto result = m_defaults.set(UserSettings::globalShortcuts, encode(next));
        if (!result) setError(notSavedPrefix + result.error() + u'.');
        return result.has_value();
    };

    if (!binding) {
        // Clearing saves first; if the save fails, the old registration and binding remain as they
        // were.
        if (!saved()) return false;
        if (const auto ref = m_references.constFind(key); ref != m_references.constEnd()) {
            m_grabber.unregisterHotKey(*ref);
            m_references.erase(ref);
        }
        m_bindings.remove(key);
    } else {
        if (!m_installed || !binding->valid()) {
            setError(invalidMessage);
            return false;
        }
        // Only key code and modifiers are compared, not the label, and the action's own entry is
        // skipped, so re-labelling the same keys passes.
        for (auto it = m_bindings.cbegin(); it != m_bindings.cend(); ++it) {
            if (it.key() != key && it->keyCode == binding->keyCode && it->modifiers == binding->modifiers) {
                setError(clashMessage);
                return false;
            }
        }
        const auto reference = m_grabber.registerHotKey(
            binding->keyCode, binding->modifiers, signature, ShortcutActions::number(action), ShortcutActions::title(action));
        if (!reference) {
            setError(refusedMessage);
            return false;
        }
        // If the save fails, the new registration is undone and the old one still stands.
        if (!saved()) {
            m_grabber.unregisterHotKey(*reference);
            return false;
        }
        // The new registration is in place before the old one goes, so that re-assigning the
        // same keys (a new label) never leaves a moment without them.
        if (const auto old = m_references.constFind(key); old != m_references.constEnd())
            m_grabber.unregisterHotKey(*old);
        // While suspended the combination is only checked; `resume` takes it.
        if (m_suspended) {
            m_grabber.unregisterHotKey(*reference);
            m_references.remove(key);
        } else {
            m_references.insert(key, *reference);
        }
        m_bindings.insert(key, *binding);
    }
    // Reached only when something changed: listeners hear of it, then any earlier error is
    // cleared.
    emit bindingsChanged();
    setError(std::nullopt);
    return true;
}

void GlobalShortcuts::shutdown()
{
    // Repeat calls do nothing more: the references are already empty and m_installed is false. The
    // destructor relies on this.
    for (const quint64 reference : std::as_const(m_references))
        m_grabber.unregisterHotKey(reference);
    m_references.clear();
    if (m_installed) {
        m_grabber.remove();
        m_installed = false;
    }
}

void GlobalShortcuts::suspend()
{
    // A second suspend is ignored, so one resume is enough to undo it.
    if (m_suspended) return;
    m_suspended = true;
    for (const quint64 reference : std::as_const(m_references))
        m_grabber.unregisterHotKey(reference);
    m_references.clear();
}

void GlobalShortcuts::resume()
{
    if (!m_suspended) return;
    m_suspended = false;
    // Without the grabber the flag is still cleared, but nothing is registered.
    if (!m_installed) return;
    bool dropped = false;
    // Registered in the order of all. A refused combination leaves m_bindings only; the stored
    // value is untouched, so the next load tries it again.
    for (const auto action : ShortcutActions::all) {
        const QString key = ShortcutActions::rawValue(action);
        const auto it = m_bindings.constFind(key);
        if (it == m_bindings.constEnd()) continue;
        const auto reference = m_grabber.registerHotKey(
            it->keyCode, it->modifiers, signature, ShortcutActions::number(action), ShortcutActions::title(action));
        if (reference) {
            m_references.insert(key, *reference);
        } else {
            m_bindings.remove(key);
            dropped = true;
        }
    }
    if (dropped) {
        emit bindingsChanged();
        setError(refusedMessage);
    }
}

bool GlobalShortcuts::handlePress(quint32 pressSignature, quint32 id)
{
    // A press with another signature is left for its owner.
    if (pressSignature != signature) return false;
    // The command runs after the press has been answered.
    QTimer::singleShot(0, this, [self = QPointer(this), id] {
        if (self) self->invoke(id);
    });
    return true;
}

void GlobalShortcuts::invoke(quint32 id)
{
    if (!m_installed) return;
    const auto action = ShortcutActions::fromNumber(id);
    if (!action) return;
    // A press is ignored after shutdown, for an unknown id, or for an action that is not
    // registered right now, such as one queued just before suspend.
    if (!m_references.contains(ShortcutActions::rawValue(*action))) return;
    if (onAction) onAction(*action);
}

void GlobalShortcuts::setError(std::optional<QString> error)
{
    // A signal is emitted only when the value actually changes, including from an error to none.
    if (m_error == error) return;
    m_error = std::move(error);
    emit errorChanged();
}

QByteArray GlobalShortcuts::encode(const QHash<QString, ShortcutBinding>& bindings)
{
    QJsonObject root;
    for (auto it = bindings.cbegin(); it != bindings.cend(); ++it) {
        // Each action's raw value maps to an object holding keyCode, modifiers and label; the
        // numbers are written as 64-bit integers, so no value is lost.
        root.insert(it.key(),
            QJsonObject {
                { QStringLiteral("keyCode"), qint64(it->keyCode) },
                { QStringLiteral("modifiers"), qint64(it->modifiers) },
                { QStringLiteral("label"), it->label },
            });
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<QHash<QString, ShortcutBinding>> GlobalShortcuts::decode(const QByteArray& data)
{
    const auto root = Json::parseObject(data);
    if (!root) return std::nullopt;
    const auto unsigned32 = [](const QJsonValue& value) -> std::optional<quint32> {
        const auto number = Json::toInteger(value);
        // Only integers from 0 through 4294967295 are accepted; -1 or 4294967296 rejects the whole
        // stored value.
        if (!number || *number < 0 || *number > 0xFFFFFFFFLL) return std::nullopt;
        return quint32(*number);
    };
    QHash<QString, ShortcutBinding> out;
    // Only members named after known actions are read and any other member is ignored; one
    // malformed member makes the whole decode return none.
    for (const auto action : ShortcutActions::all) {
        const QString key = ShortcutActions::rawValue(action);
        if (!root->contains(key)) continue;
        const auto member = Json::toObject(root->value(key));
        if (!member) return std::nullopt;
        const auto keyCode = unsigned32(member->value(QStringLiteral("keyCode")));
        const auto modifiers = unsigned32(member->value(QStringLiteral("modifiers")));
        const auto label = Json::toString(member->value(QStringLiteral("label")));
        if (!keyCode || !modifiers || !label) return std::nullopt;
        out.insert(key, ShortcutBinding { *keyCode, *modifiers, *label });
    }
    return out;
}

} // namespace vantorel
