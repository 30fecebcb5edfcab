/*
 * Creates fake sound outputs that take their start times from the fake clock and count starts and
 * stops. The test ends playback through finishNaturally or failDecoding. The device keeps every
 * opened path and a pointer to each output it creates.
 */
#include "support/FakeSoundDevice.h"

#include "support/FakeClock.h"

namespace vantorel::test {

bool FakeSoundOutput::start()
{
    ++m_starts;
    if (!m_canStart) return false;
    m_playing = true;
    m_startsAt = m_clock->monotonic();
    return true;
}

bool FakeSoundOutput::startAfter(double seconds)
{
    ++m_starts;
    if (!m_canStart) return false;
    m_playing = true;
    // With the clock at 10 s, startAfter(2.5) sets the start to 12.5 s.
    m_startsAt = m_clock->monotonic() + seconds;
    return true;
}

void FakeSoundOutput::setVolume(float volume)
{
    m_volume = volume;
}

void FakeSoundOutput::fadeVolume(float volume, double seconds)
{
    m_fades.append({ volume, seconds });
    // Records the fade, but the volume jumps to the target at once.
    m_volume = volume;
}

void FakeSoundOutput::stop()
{
    ++m_stops;
    m_playing = false;
}

void FakeSoundOutput::finishNaturally()
{
    m_playing = false;
    emit finished(true);
}

void FakeSoundOutput::failDecoding()
{
    m_playing = false;
    emit decodeFailed();
}

std::unique_ptr<SoundOutput> FakeSoundDevice::open(const QString& path)
{
    m_opened.append(path);
    // The path is logged even when the open is refused.
    if (!(m_openAll || m_openable.contains(path))) return nullptr;
    auto output = std::make_unique<FakeSoundOutput>(path, m_clock);
    // The flags are copied at open time, so later changes on the device leave existing outputs
    // unchanged.
    output->m_canPrepare = m_canPrepare;
    output->m_canStart = m_canStart;
    // The caller owns the output; the device keeps only a plain pointer.
    m_outputs.append(output.get());
    return output;
}

} // namespace vantorel::test
