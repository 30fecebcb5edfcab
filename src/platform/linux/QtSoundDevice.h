#pragma once

#include "platform/SoundDevice.h"

#include <functional>

namespace vantorel {

// Plays 16-bit PCM WAV files (our cues and stand-ins) through Qt Multimedia.
class QtSoundDevice final : public SoundDevice {
public:
    // `hasOutput` says whether the system has an audio output now (tests replace it).
    explicit QtSoundDevice(std::function<bool()> hasOutput = systemHasOutput);

    // Nothing where the file is no PCM WAV file or the system has no audio output: a sound
    // started there would never be heard nor end.
    std::unique_ptr<SoundOutput> open(const QString& path) override;

    static bool systemHasOutput();

    // True when `bytes` begin like a PCM WAV file.
    static bool looksLikeWave(const QByteArray& header);

private:
    std::function<bool()> m_hasOutput;
};

} // namespace vantorel
