#pragma once

#include "platform/SoundDevice.h"

namespace vantorel {

// Plays 16-bit PCM WAV files (our cues and stand-ins) through Qt Multimedia.
class QtSoundDevice final : public SoundDevice {
public:
    std::unique_ptr<SoundOutput> open(const QString& path) override;

    // True when `bytes` begin like a PCM WAV file.
    static bool looksLikeWave(const QByteArray& header);
};

} // namespace vantorel
