#pragma once

#include "engine/TimePoint.h"

namespace vantorel {

// The wall clock. Whatever shows or compares times of day reads it here, so that tests can
// set the time.
class Clock {
public:
    virtual ~Clock() = default;

    static Clock& standard();
    // Replaces the process-wide clock (tests); null restores the system clock.
    static void setStandard(Clock* clock);

    virtual TimePoint now() const = 0;
};

} // namespace vantorel
