#pragma once

#include "platform/Clock.h"
#include "platform/SoundOutput.h"

#include <QObject>
#include <functional>
#include <memory>

namespace vantorel {

// Plays one sound exactly once. At most one alert sound sounds at a time: starting a player stops
// the one before it, which fades out for 0.18 s; nothing new starts until 0.21 s after such a stop,
// so one alert's cue never overlaps the next one's. Main thread only. Owners keep it in a
// shared_ptr, so that a player that is fading out lives until its fade has ended.
class AlertSoundPlayer final : public QObject, public std::enable_shared_from_this<AlertSoundPlayer> {
    Q_OBJECT
public:
    static constexpr double fadeOutSeconds = 0.18;
    static constexpr double holdSeconds = 0.21;
    static constexpr double volumeFadeSeconds = 0.08;

    AlertSoundPlayer(std::unique_ptr<SoundOutput> player, float volume, const Clock& clock);
    ~AlertSoundPlayer() override;

    // Starts the sound once (or schedules it after a fade in progress); true when it started or is
    // scheduled. A player never plays twice.
    bool play();
    // Ends the sound: fades out when it is audible, else ends at once.
    void stop();
    void setVolume(float volume);
    // Called once when the player finishes: true when it ended or was stopped, false when it could
    // not play or failed to decode.
    void setOnCompletion(std::function<void(bool)> completion) { m_onCompletion = std::move(completion); }

    // Stops the player that sounds now, if any.
    static void stopAll();
    static AlertSoundPlayer* active() { return s_active; }

    // Non-finite gives the volume setting's default, the rest is clamped to 0...1.
    static float clampedVolume(float volume);

private:
    void finish(bool success);

    std::unique_ptr<SoundOutput> m_player;
    float m_targetVolume;
    std::unique_ptr<Clock::Timer> m_stopTask;
    double m_startAt = 0;
    bool m_stopping = false;
    bool m_completed = true;
    bool m_hasStarted = false;
    bool m_hasAudibleGain;
    std::function<void(bool)> m_onCompletion;
    const Clock& m_clock;

    static inline AlertSoundPlayer* s_active = nullptr;
    static inline double s_availableAt = 0;
};

} // namespace vantorel
