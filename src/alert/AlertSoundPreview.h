#pragma once

#include "alert/AlertSoundPlayer.h"

#include <QObject>
#include <memory>

namespace vantorel {

class Clock;
class ResourceBundle;
class SoundDevice;
class UserDefaults;

// Plays the stored sound once, at the stored volume and length, for the sound settings and the
// first-run sound page on the desktop's sound device, and says whether a preview plays and
// whether the last one failed. The sounds come from `resources`, which outlive the preview.
class AlertSoundPreview : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
public:
    AlertSoundPreview(const UserDefaults& defaults, const Clock& clock, SoundDevice& device,
        const ResourceBundle& resources, QObject* parent = nullptr);

    bool isPlaying() const { return m_isPlaying; }
    bool failed() const { return m_failed; }

    // Stops any current preview, then plays the stored sound.
    void play();
    // Stops the current preview, if any, and clears both flags.
    void stop();
    // Gives a current preview the stored volume.
    void updateVolume();

signals:
    void changed();

private:
    void setState(bool isPlaying, bool failed);

    const UserDefaults& m_defaults;
    const Clock& m_clock;
    SoundDevice& m_device;
    const ResourceBundle& m_resources;
    bool m_isPlaying = false;
    bool m_failed = false;
    std::shared_ptr<AlertSoundPlayer> m_player;
};

} // namespace vantorel
