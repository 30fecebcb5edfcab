#include "app/OnboardingStore.h"

#include "app/AppLog.h"
#include "platform/UserDefaults.h"
#include "platform/SettingsKeys.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

namespace {

// Reads the stored step as a whole number, as a settings integer reader does (the default when
// absent).
qint64 storedStep(const UserDefaults& defaults)
{
    if (const auto integer = defaults.stored(UserSettings::onboardingStep)) return *integer;
    const auto number = defaults.number(UserSettings::onboardingStep);
    return number && std::isfinite(*number) ? qint64(std::clamp(*number, -1e15, 1e15))
                                            : UserSettings::onboardingStep.fallback;
}

// A stored value of another type starts the flow from its default; it is kept aside by the
// first save of its key.
template <class T> void keepAsideUnreadable(UserDefaults& defaults, const Setting<T>& setting, bool readable)
{
    if (defaults.contains(setting) && !readable) {
        qCWarning(appLog).noquote() << "Stored first-run progress" << setting.key << "could not be read";
        defaults.markUnreadable(setting);
    }
}

} // namespace

OnboardingStore::OnboardingStore(UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_step(std::clamp<qint64>(storedStep(defaults), 0, lastStep))
    , m_completed(defaults.value(UserSettings::onboardingCompleted))
{
    keepAsideUnreadable(
        defaults, UserSettings::onboardingStep, defaults.number(UserSettings::onboardingStep).has_value());
    keepAsideUnreadable(
        defaults, UserSettings::onboardingCompleted, defaults.stored(UserSettings::onboardingCompleted).has_value());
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
    if (!saved(m_defaults.set(UserSettings::onboardingStep, value))) return false; // written even when unchanged
    if (value == m_step) return true;
    m_step = value;
    emit stepChanged();
    return true;
}

bool OnboardingStore::setCompleted(bool value)
{
    if (!saved(m_defaults.set(UserSettings::onboardingCompleted, value))) return false;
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
