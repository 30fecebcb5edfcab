#include "app/OnboardingStore.h"

#include "app/AppLog.h"
#include "platform/UserDefaults.h"
#include "platform/SettingsKeys.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

namespace {
const QString stepKey = SettingsKeys::onboardingStep;
const QString completedKey = SettingsKeys::onboardingCompleted;

// Reads a stored number as a whole number, as a settings integer reader does (0 when absent).
qint64 storedInteger(const UserDefaults& defaults, const QString& key)
{
    if (const auto integer = defaults.integer(key)) return *integer;
    const double number = defaults.number(key).value_or(0);
    return std::isfinite(number) ? qint64(std::clamp(number, -1e15, 1e15)) : 0;
}
} // namespace

OnboardingStore::OnboardingStore(UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_step(std::clamp<qint64>(storedInteger(defaults, stepKey), 0, lastStep))
    , m_completed(defaults.boolValue(completedKey).value_or(false))
{
    // A stored value of another type starts the flow from its default; it is kept aside by the
    // first save of its key.
    for (const QString& key : { stepKey, completedKey }) {
        const bool readable = key == stepKey ? defaults.number(key).has_value() : defaults.boolValue(key).has_value();
        if (defaults.contains(key) && !readable) {
            qCWarning(appLog).noquote() << "Stored first-run progress" << key << "could not be read";
            defaults.markUnreadable(key);
        }
    }
}

bool OnboardingStore::saved(const std::expected<void, QString>& result)
{
    const QString error = result ? QString() : QStringLiteral("Your progress couldn\u2019t be saved: %1.").arg(result.error());
    if (error != m_saveError) {
        m_saveError = error;
        emit saveErrorChanged();
    }
    return result.has_value();
}

bool OnboardingStore::move(bool forward, qint64 step)
{
    // The direction is set first: the pages read it when the step changes.
    const bool before = m_movedForward;
    setMovedForward(forward);
    if (setStep(step)) return true;
    setMovedForward(before);
    return false;
}

bool OnboardingStore::next()
{
    return move(true, std::min(m_step + 1, lastStep));
}

bool OnboardingStore::back()
{
    return move(false, std::max<qint64>(m_step - 1, 0));
}

bool OnboardingStore::finish()
{
    return setCompleted(true);
}

bool OnboardingStore::restart()
{
    return setStep(0) && setCompleted(false);
}

bool OnboardingStore::setStep(qint64 value)
{
    if (!saved(m_defaults.setInteger(stepKey, value))) return false; // written even when unchanged
    if (value == m_step) return true;
    m_step = value;
    emit stepChanged();
    return true;
}

bool OnboardingStore::setCompleted(bool value)
{
    if (!saved(m_defaults.setBool(completedKey, value))) return false;
    if (value == m_completed) return true;
    m_completed = value;
    emit completedChanged();
    return true;
}

void OnboardingStore::setMovedForward(bool value)
{
    if (value == m_movedForward) return;
    m_movedForward = value;
    emit movedForwardChanged();
}

} // namespace vantorel
