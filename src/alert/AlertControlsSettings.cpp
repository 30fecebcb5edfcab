/*
 * Each getter reads the store afresh and narrows the raw value to something usable. Numbers go
 * through clampedNumber into fixed ranges, the sound id through the catalogue's check, and the
 * length through parsing with the default as a fallback. sound combines name, volume and length
 * into one player.
 */
#include "alert/AlertControlsSettings.h"

#include "alert/AlertSounds.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"

#include <cmath>

namespace vantorel::AlertControlsSettings {

namespace {

// Only Bool, LongLong and Double variants count. Any other type, an absent value included, returns
// the fallback unclamped. For example, a stored 2.5 for volume with range 0 to 1 gives 1, and a
// stored true gives 1.
template <class T>
double clampedNumber(const UserDefaults& defaults, const Setting<T>& setting, double low, double high)
{
    const auto fallback = double(setting.fallback);
    const QVariant stored = defaults.object(QString(setting.key));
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
    // Checked before clamping because std::clamp hands a NaN back unchanged: every comparison with
    // it is false.
    if (!std::isfinite(value)) return fallback;
    return std::clamp(value, low, high);
}

} // namespace

double number(const UserDefaults& defaults, const Setting<double>& setting, double low, double high)
{
    return clampedNumber(defaults, setting, low, high);
}

double number(const UserDefaults& defaults, const Setting<qint64>& setting, double low, double high)
{
    return clampedNumber(defaults, setting, low, high);
}

QString soundName(const UserDefaults& defaults)
{
    const QString stored = defaults.value(UserSettings::alertSound);
    // An id the catalogue rejects gives way to the setting's default.
    return AlertSounds::validID(stored) ? stored : QString(UserSettings::alertSound.fallback);
}

AlertSoundLength soundLength(const UserDefaults& defaults)
{
    // A text that names no length reads as the default, which always names one.
    return alertSoundLengthFromRawValue(defaults.value(UserSettings::alertSoundLength))
        .or_else([] { return alertSoundLengthFromRawValue(QString(UserSettings::alertSoundLength.fallback)); })
        .value();
}

float volume(const UserDefaults& defaults)
{
    return float(number(defaults, UserSettings::alertSoundVolume, 0, 1));
}

int snoozeMinutes(const UserDefaults& defaults)
{
    // The int conversion truncates, so 2.9 gives 2; the clamp keeps the result between 1 and 1440
    // minutes.
    return int(number(defaults, UserSettings::customSnoozeMinutes, 1, 1440));
}

double shortcutDelay(const UserDefaults& defaults)
{
    return number(defaults, UserSettings::alertShortcutDelay, 0, 10);
}

double dismissSeconds(const UserDefaults& defaults)
{
    // A stored 5 comes back as 10, the lower bound.
    return number(defaults, UserSettings::alertAutoDismissSeconds, 10, 600);
}

std::shared_ptr<AlertSoundPlayer> sound(
    const UserDefaults& defaults, const Clock& clock, SoundDevice& device, const ResourceBundle& resources)
{
    return AlertSounds::sound(soundName(defaults), volume(defaults), soundLength(defaults), clock, device, resources);
}

} // namespace vantorel::AlertControlsSettings
