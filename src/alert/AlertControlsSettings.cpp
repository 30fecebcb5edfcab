#include "alert/AlertControlsSettings.h"

#include "alert/AlertSounds.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"

#include <cmath>

namespace vantorel::AlertControlsSettings {

double number(const QString& key, double fallback, double low, double high)
{
    const QVariant stored = UserDefaults::standard().object(key);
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

QString soundName()
{
    const QString stored = UserDefaults::standard()
                               .string(SettingsKeys::alertSound)
                               .value_or(QString(SettingsDefaults::alertSound));
    return AlertSounds::validID(stored) ? stored : QString(SettingsDefaults::alertSound);
}

AlertSoundLength soundLength()
{
    const QString stored
        = UserDefaults::standard().string(SettingsKeys::alertSoundLength).value_or(QString());
    return alertSoundLengthFromRawValue(stored).value_or(AlertSoundLength::brief);
}

float volume()
{
    return float(number(SettingsKeys::alertSoundVolume, SettingsDefaults::alertSoundVolume, 0, 1));
}

int snoozeMinutes()
{
    return int(number(SettingsKeys::customSnoozeMinutes, SettingsDefaults::customSnoozeMinutes, 1, 1440));
}

double shortcutDelay()
{
    return number(SettingsKeys::alertShortcutDelay, SettingsDefaults::alertShortcutDelay, 0, 10);
}

double dismissSeconds()
{
    return number(SettingsKeys::alertAutoDismissSeconds, SettingsDefaults::alertAutoDismissSeconds, 10, 600);
}

std::shared_ptr<AlertSoundPlayer> sound()
{
    return AlertSounds::sound(soundName(), volume(), soundLength());
}

} // namespace vantorel::AlertControlsSettings
