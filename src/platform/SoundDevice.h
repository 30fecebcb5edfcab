#pragma once

#include "platform/SoundOutput.h"

#include <QString>
#include <memory>

namespace vantorel {

// Opens sound files for playing.
class SoundDevice {
public:
    virtual ~SoundDevice() = default;

    static SoundDevice& standard();
    // Replaces the process-wide device (tests); null restores the real one.
    static void setStandard(SoundDevice* device);

    // The sound in `path` (a file or a ":/" resource), or null when it cannot be opened as a sound.
    virtual std::unique_ptr<SoundOutput> open(const QString& path) = 0;
};

} // namespace vantorel
