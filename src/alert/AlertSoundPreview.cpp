/*
 * Owns at most one AlertSoundPlayer at a time, built from the stored sound settings, and mirrors
 * its state in two flags. play() replaces any current player, and a player's completion handler
 * reports back only while that player is still the current one. Every flag change goes through
 * setState, which emits changed only when a flag really differs.
 */
#include "alert/AlertSoundPreview.h"

#include "alert/AlertControlsSettings.h"

#include <QPointer>

namespace vantorel {

AlertSoundPreview::AlertSoundPreview(const UserDefaults& defaults, const Clock& clock, SoundDevice& device,
    const ResourceBundle& resources, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_device(device)
    , m_resources(resources)
{
}

void AlertSoundPreview::setState(bool isPlaying, bool failed)
{
    // Skipping equal states keeps listeners such as the editor from redrawing on no-op updates.
    if (m_isPlaying == isPlaying && m_failed == failed) return;
    m_isPlaying = isPlaying;
    m_failed = failed;
    emit changed();
}

void AlertSoundPreview::play()
{
    stop();
    auto player = AlertControlsSettings::sound(m_defaults, m_clock, m_device, m_resources);
    // No player means the sound file couldn't be found or opened, which counts as a failed
    // preview.
    if (!player) {
        setState(false, true);
        return;
    }
    m_player = player;
    // Neither keeps the other alive; an older player's end must not touch a newer preview.
    player->setOnCompletion([preview = QPointer(this), weak = std::weak_ptr(player)](bool ok) {
        const auto finished = weak.lock();
        if (!preview || !finished || preview->m_player != finished) return;
        preview->m_player.reset();
        preview->setState(false, !ok);
    });
    const bool started = player->play();
    // A player that won't start is reported as failed and not playing.
    setState(started, !started);
}

void AlertSoundPreview::stop()
{
    // The local copy keeps the player alive through its stop(), even if its completion handler
    // clears m_player during that call.
    if (const auto player = m_player) player->stop();
    m_player.reset();
    setState(false, false);
}

void AlertSoundPreview::updateVolume()
{
    if (m_player) m_player->setVolume(AlertControlsSettings::volume(m_defaults));
}

} // namespace vantorel
