#pragma once

#include "engine/TimePoint.h"

#include <ctime>
#include <functional>
#include <memory>

namespace vantorel {

// The one source of time: the wall clock, a monotonic reading and one-shot timers on it. The
// system's clock by default, made once by the application and handed to whoever reads the time;
// tests hand in their own and move it.
class Clock {
public:
    // A pending call; destroying it first cancels the call.
    class Timer {
    public:
        virtual ~Timer() = default;
    };

    virtual ~Clock() = default;

    // Wall-clock time, which the user or the network may set.
    virtual TimePoint now() const;
    // Seconds on a clock that never jumps and keeps counting while the machine sleeps.
    virtual double monotonic() const;
    // Calls `action` once on the main thread `seconds` from now, unless the handle is gone by then.
    [[nodiscard]] virtual std::unique_ptr<Timer> after(double seconds, std::function<void()> action) const;

    // The system's clock `id` (CLOCK_REALTIME, CLOCK_BOOTTIME, ...) as it reads now, in seconds.
    static double read(clockid_t id);
};

} // namespace vantorel
