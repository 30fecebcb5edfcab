#include "alert/AlertControlsSettings.h"

#include "alert/AlertSounds.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"

#include <cmath>

namespace vantorel::AlertControlsSettings {

double number(const UserDefaults& defaults, const QString& key, double fallback, double low, double high)
{
    const QVariant stored = defaults.object(key);
    double value = fallback;
    switch (stored.typeId()) {
    case QMetaType::Bool:
        value = stored.toBool() ? 1 : 0;
        break;
    case QMetaType::LongLong:
        value = double(stored.toLongLong());
        break;
    case QMetaType::Double:
        value = stored.toDouble();
        break;
    default:
        return fallback;
    }
    if (!std::isfinite(value)) return fallback;
    return std::clamp(value, low, high);
}

double number(const UserDefaults& defaults, const Setting<double>& setting, double low, double high)
{
    return number(defaults, setting.key, setting.fallback, low, high);
}

QString soundName(const UserDefaults& defaults)
{
    const QString stored = defaults.value(UserSettings::alertSound);
    return AlertSounds::validID(stored) ? stored : QString(UserSettings::alertSound.fallback);
}

AlertSoundLength soundLength(const UserDefaults& defaults)
{
    const QString stored = defaults.string(SettingsKeys::alertSoundLength).value_or(QString());
    return alertSoundLengthFromRawValue(stored).value_or(AlertSoundLength::brief);
}

float volume(const UserDefaults& defaults)
{
    return float(number(defaults, UserSettings::alertSoundVolume, 0, 1));
}

int snoozeMinutes(const UserDefaults& defaults)
{
    return int(number(defaults, UserSettings::customSnoozeMinutes, 1, 1440));
}

double shortcutDelay(const UserDefaults& defaults)
{
    return number(defaults, UserSettings::alertShortcutDelay, 0, 10);
}

double dismissSeconds(const UserDefaults& defaults)
{
    return number(defaults, UserSettings::alertAutoDismissSeconds, 10, 600);
}

std::shared_ptr<AlertSoundPlayer> sound(
    const UserDefaults& defaults, const Clock& clock, SoundDevice& device, const ResourceBundle& resources)
{
    return AlertSounds::sound(soundName(defaults), volume(defaults), soundLength(defaults), clock, device, resources);
}

} // namespace vantorel::AlertControlsSettings
