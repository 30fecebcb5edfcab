/*
 * Wraps a SoundOutput so that play starts it once, stop fades it out, and finish runs the
 * completion callback once. Two statics link all players: s_active is the one sounding, and it is
 * stopped when another plays; s_availableAt is the monotonic time a fading stop frees the device,
 * and it delays the next start. During a fade, a clock timer holding a shared owner keeps the
 * player alive.
 */
#include "alert/AlertSoundPlayer.h"

#include "platform/SettingsKeys.h"

#include <cmath>

namespace vantorel {

AlertSoundPlayer::AlertSoundPlayer(std::unique_ptr<SoundOutput> player, float volume, const Clock& clock)
    : m_player(std::move(player))
    , m_targetVolume(clampedVolume(volume))
    , m_hasAudibleGain(m_targetVolume > 0)
    , m_clock(clock)
{
    // The device may report from elsewhere; its reports reach the player on the main thread, and
    // not at all once the player is gone.
    connect(
        m_player.get(), &SoundOutput::finished, this, [this](bool ok) { finish(ok); }, Qt::QueuedConnection);
    connect(
        m_player.get(), &SoundOutput::decodeFailed, this, [this] { finish(false); }, Qt::QueuedConnection);
    m_player->setVolume(m_targetVolume);
}

AlertSoundPlayer::~AlertSoundPlayer()
{
    // The timer is cancelled first, so its finish cannot run during destruction.
    m_stopTask.reset();
    if (s_active == this) s_active = nullptr;
    m_player->stop();
}

float AlertSoundPlayer::clampedVolume(float volume)
{
    if (!std::isfinite(volume)) return float(UserSettings::alertSoundVolume.fallback);
    return std::clamp(volume, 0.0f, 1.0f);
}

bool AlertSoundPlayer::play()
{
    // m_completed starts true, so stop and finish called before play do nothing.
    if (m_hasStarted) return false;
    m_hasStarted = true;
    // Stopping the previous player may move s_availableAt to now plus 0.21, and that value is read
    // below.
    if (s_active) s_active->stop();
    m_completed = false;
    m_stopping = false;
    m_player->rewind();
    m_player->setVolume(m_targetVolume);
    if (!m_player->prepare()) {
        finish(false);
        return false;
    }
    const double now = m_clock.monotonic();
    // Example: a stop at 10.00 frees the device at 10.21; a play at 10.05 waits 0.16, and
    // m_startAt becomes 10.21.
    const double wait = std::max(0.0, s_availableAt - now);
    m_startAt = now + wait;
    s_active = this;
    const bool started = wait > 0 ? m_player->startAfter(wait) : m_player->start();
    if (!started) {
        finish(false);
        return false;
    }
    return true;
}

void AlertSoundPlayer::stop()
{
    if (m_completed || m_stopping) return;
    const double now = m_clock.monotonic();
    // The sound fades only if it is playing, has ever had a volume above zero and has passed its
    // scheduled start; otherwise it ends at once.
    if (m_player->isPlaying() && m_hasAudibleGain && now >= m_startAt) {
        m_stopping = true;
        m_player->fadeVolume(0, fadeOutSeconds);
        s_availableAt = std::max(s_availableAt, now + holdSeconds);
        // The pending end keeps a shared player alive until the fade is over.
        m_stopTask = m_clock.after(holdSeconds, [this, keep = weak_from_this().lock()] { finish(true); });
    } else {
        finish(true);
    }
}

void AlertSoundPlayer::setVolume(float volume)
{
    m_targetVolume = clampedVolume(volume);
    if (m_stopping) return;
    // m_hasAudibleGain latches true once any volume above zero has been set.
    m_hasAudibleGain = m_hasAudibleGain || m_targetVolume > 0;
    // Before the scheduled start the level is set directly, so the sound begins at the new volume.
    if (m_player->isPlaying() && m_clock.monotonic() >= m_startAt)
        m_player->fadeVolume(m_targetVolume, volumeFadeSeconds);
    else
        m_player->setVolume(m_targetVolume);
}

void AlertSoundPlayer::finish(bool success)
{
    if (m_completed) return;
    m_completed = true;
    // Dropping the pending end or the callback may release the last owner.
    const auto keep = weak_from_this().lock();
    m_stopTask.reset();
    m_player->stop();
    if (s_active == this) s_active = nullptr;
    // The callback is moved out and cleared before it runs, so it is released even if it calls
    // back into the player.
    const auto completion = std::exchange(m_onCompletion, {});
    if (completion) completion(success);
}

void AlertSoundPlayer::stopAll()
{
    if (s_active) s_active->stop();
}

} // namespace vantorel
