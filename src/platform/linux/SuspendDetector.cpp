#include "platform/linux/SuspendDetector.h"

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

bool SuspendDetector::sample(double boottime, double monotonic)
{
    const double suspended = boottime - monotonic;
    const bool slept = m_primed && suspended - m_suspended > m_threshold;
    m_suspended = suspended;
    m_primed = true;
    return slept;
}

bool SuspendDetector::sampleNow()
{
    const double boottime = read(CLOCK_BOOTTIME);
    return sample(boottime, read(CLOCK_MONOTONIC));
}

} // namespace vantorel
