/*
 * Holds the fixed lists of music cues and system sound names, and turns a sound id into a file
 * name or a player. Lookups by id scan the static cue list, so clip pointers stay valid for the
 * life of the program. sound() walks a fallback chain from a cue's length variant down to the
 * Glass system sound, then opens the chosen file on the sound device.
 */
#include "alert/AlertSounds.h"

#include "alert/AlertResources.h"
#include "platform/ResourceBundle.h"
#include "platform/SoundDevice.h"

namespace vantorel::AlertSounds {

namespace {

// Returns a pointer into the static cue list, or null for a system name or an unknown id.
const AlertSoundClip* clipWithID(const QString& id)
{
    for (const AlertSoundClip& clip : recommended())
        if (clip.id == id) return &clip;
    return nullptr;
}

} // namespace

const QList<AlertSoundClip>& recommended()
{
    static const QList<AlertSoundClip> clips {
        { QStringLiteral("VNL_Soft_Arrival"), QStringLiteral("Soft Arrival"), 3.2 },
        { QStringLiteral("VNL_Pristine_Arrival"), QStringLiteral("Pristine Arrival"), 3.1 },
        { QStringLiteral("VNL_Ascending_Pane"), QStringLiteral("Ascending Pane"), 2.6 },
        { QStringLiteral("VNL_Blueprints_for_Monday"), QStringLiteral("Blueprints for Monday"), 3.0 },
        { QStringLiteral("VNL_Executive_Ease"), QStringLiteral("Executive Ease"), 3.0 },
        { QStringLiteral("VNL_Soft_Logic"), QStringLiteral("Soft Logic"), 3.1 },
        { QStringLiteral("VNL_A_Quiet_Agreement"), QStringLiteral("A Quiet Agreement"), 3.0 },
        { QStringLiteral("VNL_Clear_Arrival"), QStringLiteral("Clear Arrival"), 3.0 },
        { QStringLiteral("VNL_Clear_Resolution"), QStringLiteral("Clear Resolution"), 3.0 },
        { QStringLiteral("VNL_Glass_Horizon"), QStringLiteral("Glass Horizon"), 3.2 },
        { QStringLiteral("VNL_Moment_of_Calibration"), QStringLiteral("Moment of Calibration"), 3.1 },
        { QStringLiteral("VNL_The_Calm_Before_Noon"), QStringLiteral("The Calm Before Noon"), 3.2 },
    };
    return clips;
}

const QStringList& system()
{
    static const QStringList names { QStringLiteral("Basso"), QStringLiteral("Blow"),
        QStringLiteral("Bottle"), QStringLiteral("Frog"), QStringLiteral("Funk"), QStringLiteral("Glass"),
        QStringLiteral("Hero"), QStringLiteral("Morse"), QStringLiteral("Ping"), QStringLiteral("Pop"),
        QStringLiteral("Purr"), QStringLiteral("Sosumi"), QStringLiteral("Submarine"),
        QStringLiteral("Tink") };
    return names;
}

bool validID(const QString& id)
{
    return system().contains(id) || clipWithID(id);
}

std::optional<QString> systemSoundFile(const QString& name, const ResourceBundle& resources)
{
    // Loads the alert resources before the bundle is searched under sounds/system/.
    AlertResources::load();
    return resources.path(
        QStringLiteral("sounds/system/") + name, AlertSoundClip::fileExtension);
}

std::shared_ptr<AlertSoundPlayer> sound(const QString& id, float volume, AlertSoundLength length, const Clock& clock,
    SoundDevice& device, const ResourceBundle& resources)
{
    const AlertSoundClip* clip = clipWithID(id);
    // Any id that isn't a system name falls back to Glass. This covers an unknown id and also a
    // cue whose files are all missing.
    const QString systemName = system().contains(id) ? id : QStringLiteral("Glass");
    std::optional<QString> file;
    if (clip) file = clip->url(resources, length);
    if (clip && !file) file = clip->url(resources);
    // For "Ping" there is no clip, so the file comes straight from sounds/system/Ping. For a cue
    // that has only its brief file, the second step finds it.
    if (!file) file = systemSoundFile(systemName, resources);
    // A missing file, or a device that can't open it, gives null, which the preview treats as a
    // failure.
    if (!file) return nullptr;
    auto output = device.open(*file);
    if (!output) return nullptr;
    return std::make_shared<AlertSoundPlayer>(std::move(output), volume, clock);
}

std::optional<QString> notificationSound(const QString& id, const ResourceBundle& resources)
{
    const AlertSoundClip* clip = clipWithID(id);
    // Returns the cue's file name rather than its path, and only after checking that the brief
    // file exists.
    if (clip && clip->url(resources)) return clip->filename();
    return std::nullopt;
}

} // namespace vantorel::AlertSounds
