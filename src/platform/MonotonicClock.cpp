/*
 * Serves the steady clock, or the clock a test set through setStandard, checked on each call.
 */
#include "platform/MonotonicClock.h"

#include "platform/linux/SteadyClock.h"

namespace vantorel {

namespace {
MonotonicClock* g_clock = nullptr;
}

MonotonicClock& MonotonicClock::standard()
{
    if (g_clock) return *g_clock;
    static SteadyClock clock;
    return clock;
}

void MonotonicClock::setStandard(MonotonicClock* clock)
{
    g_clock = clock;
}

} // namespace vantorel
