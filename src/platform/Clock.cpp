#include "platform/Clock.h"

#include "platform/linux/SystemClock.h"

namespace vantorel {

namespace {
Clock* g_clock = nullptr;
}

Clock& Clock::standard()
{
    if (g_clock)
        return *g_clock;
    static SystemClock clock;
    return clock;
}

void Clock::setStandard(Clock* clock) { g_clock = clock; }

} // namespace vantorel
