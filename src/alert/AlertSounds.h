#pragma once

#include "alert/AlertSoundClip.h"
#include "alert/AlertSoundLength.h"
#include "alert/AlertSoundPlayer.h"

#include <QList>
#include <QStringList>
#include <memory>
#include <optional>

namespace vantorel {
class ResourceBundle;
class SoundDevice;
} // namespace vantorel

namespace vantorel::AlertSounds {

// The twelve music cues; the first is the application's default sound.
const QList<AlertSoundClip>& recommended();
// The fourteen system sound names. Our own stand-ins play under these names.
const QStringList& system();

// True for a cue id or a system sound name, compared exactly.
bool validID(const QString& id);

// Where the system sound `name` is, when `resources` have it.
std::optional<QString> systemSoundFile(const QString& name, const ResourceBundle& resources);

// A player of `id` at `length`, not yet playing: a cue's length variant, else its brief file, else
// the Glass sound; a system sound's own file; the Glass sound for any other id, each looked up in
// `resources`. Null when the file cannot be opened on `device`.
std::shared_ptr<AlertSoundPlayer> sound(const QString& id, float volume, AlertSoundLength length, const Clock& clock,
    SoundDevice& device, const ResourceBundle& resources);

// The notification sound for `id`: the cue's file name when the cue's brief file is in `resources`;
// none, meaning the desktop's default notification sound, in every other case.
std::optional<QString> notificationSound(const QString& id, const ResourceBundle& resources);

} // namespace vantorel::AlertSounds
