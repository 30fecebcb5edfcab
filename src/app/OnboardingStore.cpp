#include "app/OnboardingStore.h"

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
}

void OnboardingStore::next()
{
    setMovedForward(true);
    setStep(std::min(m_step + 1, lastStep));
}

void OnboardingStore::back()
{
    setMovedForward(false);
    setStep(std::max<qint64>(m_step - 1, 0));
}

void OnboardingStore::finish()
{
    setCompleted(true);
    m_defaults.setBool(completedKey, true);
}

void OnboardingStore::restart()
{
    setStep(0);
    setCompleted(false);
    m_defaults.setBool(completedKey, false);
}

void OnboardingStore::setStep(qint64 value)
{
    const bool changed = value != m_step;
    m_step = value;
    m_defaults.setInteger(stepKey, value); // written even when unchanged
    if (changed) emit stepChanged();
}

void OnboardingStore::setCompleted(bool value)
{
    if (value == m_completed) return;
    m_completed = value;
    emit completedChanged();
}

void OnboardingStore::setMovedForward(bool value)
{
    if (value == m_movedForward) return;
    m_movedForward = value;
    emit movedForwardChanged();
}

} // namespace vantorel
