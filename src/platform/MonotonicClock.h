#pragma once

#include <functional>
#include <memory>

namespace vantorel {

// Seconds since some fixed moment, never going back, with one-shot timers on the same clock.
// The sound player measures its fades and holds with it; tests replace it with a clock they move.
class MonotonicClock {
public:
    // A pending call; destroying it first cancels the call.
    class Timer {
    public:
        virtual ~Timer() = default;
    };

    virtual ~MonotonicClock() = default;

    static MonotonicClock& standard();
    // Replaces the process-wide clock (tests); null restores the real one.
    static void setStandard(MonotonicClock* clock);

    virtual double uptime() const = 0;
    // Calls `action` once on the main thread `seconds` from now, unless the handle is gone by then.
    [[nodiscard]] virtual std::unique_ptr<Timer> after(double seconds, std::function<void()> action) = 0;
};

} // namespace vantorel
