#pragma once

#include "engine/TimePoint.h"

namespace vantorel {

// The one source of the current time; the application model reads it and tests replace it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const;
    // Seconds on a clock that never jumps and keeps counting while the machine sleeps.
    virtual double monotonic() const;
};

} // namespace vantorel
