#pragma once

#include "alert/AlertSoundLength.h"
#include "alert/AlertSoundPlayer.h"

#include <QString>
#include <memory>

// Reads the numeric alert settings and the sound choice from the standard settings store, afresh
// at every call: never failing, never writing.
namespace vantorel::AlertControlsSettings {

// The number stored under `key` (a Boolean counts as 1 or 0; text never counts), clamped into
// [low, high]; `fallback` when it is missing, of another type, NaN or infinite.
double number(const QString& key, double fallback, double low, double high);

// The selected sound id, always one the sound catalogue accepts.
QString soundName();
AlertSoundLength soundLength();
float volume();
int snoozeMinutes();
double shortcutDelay();
double dismissSeconds();

// A new, not yet started player of the selected sound; null when none can be built.
std::shared_ptr<AlertSoundPlayer> sound();

} // namespace vantorel::AlertControlsSettings
