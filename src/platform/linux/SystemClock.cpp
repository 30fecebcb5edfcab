/*
 * Reads the real-time clock as fractional seconds since the Unix epoch and turns them into a
 * TimePoint.
 */
#include "platform/linux/SystemClock.h"

#include <chrono>

namespace vantorel {

TimePoint SystemClock::now() const
{
    const auto since1970 = std::chrono::system_clock::now().time_since_epoch();
    return TimePoints::fromUnix(std::chrono::duration<double>(since1970).count());
}

} // namespace vantorel
