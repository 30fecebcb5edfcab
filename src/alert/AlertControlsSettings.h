#pragma once

#include "alert/AlertSoundLength.h"
#include "alert/AlertSoundPlayer.h"
#include "platform/Setting.h"

#include <QString>
#include <memory>

// Reads the numeric alert settings and the sound choice from the settings store, afresh at every
// call: never failing, never writing.
namespace vantorel {
class Clock;
class ResourceBundle;
class SoundDevice;
class UserDefaults;
} // namespace vantorel

namespace vantorel::AlertControlsSettings {

// The number stored for `setting` (an integer or a fraction as itself, a Boolean as 1 or 0; text
// never counts), clamped into [low, high]; the setting's default, as it is, when nothing of
// these types is stored or the number is NaN or infinite.
double number(const UserDefaults& defaults, const Setting<double>& setting, double low, double high);
double number(const UserDefaults& defaults, const Setting<qint64>& setting, double low, double high);

// The selected sound id, always one the sound catalogue accepts.
QString soundName(const UserDefaults& defaults);
AlertSoundLength soundLength(const UserDefaults& defaults);
float volume(const UserDefaults& defaults);
int snoozeMinutes(const UserDefaults& defaults);
double shortcutDelay(const UserDefaults& defaults);
double dismissSeconds(const UserDefaults& defaults);

// A new, not yet started player of the selected sound from `resources` on `device`; null when none
// can be built.
std::shared_ptr<AlertSoundPlayer> sound(
    const UserDefaults& defaults, const Clock& clock, SoundDevice& device, const ResourceBundle& resources);

} // namespace vantorel::AlertControlsSettings
