#include "platform/Clock.h"

#include <ctime>

namespace vantorel {

namespace {
double read(clockid_t id)
{
    timespec ts {};
    ::clock_gettime(id, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}
} // namespace

TimePoint Clock::now() const { return TimePoints::fromUnix(read(CLOCK_REALTIME)); }

double Clock::monotonic() const { return read(CLOCK_BOOTTIME); }

} // namespace vantorel
