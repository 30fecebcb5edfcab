#pragma once

#include "platform/SoundOutput.h"

#include <QString>
#include <memory>

namespace vantorel {

// Opens sound files for playing.
class SoundDevice {
public:
    virtual ~SoundDevice() = default;

    // The desktop's, for the program's start to hand to what it builds.
    static SoundDevice& standard();

    // The sound in `path` (a file or a ":/" resource), or null when it cannot be opened as a sound.
    virtual std::unique_ptr<SoundOutput> open(const QString& path) = 0;
};

} // namespace vantorel
