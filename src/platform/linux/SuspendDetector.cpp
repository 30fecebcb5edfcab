/*
 * Tracks how the gap between boot time and monotonic time grows from one sample to the next.
 */
#include "platform/linux/SuspendDetector.h"

#include "platform/Clock.h"

namespace vantorel {

bool SuspendDetector::sample(double boottime, double monotonic)
{
    const double suspended = boottime - monotonic;
    // The first sample only primes the gap. With threshold 1, gaps of 0.2 and then 5.2 seconds
    // report a suspend.
    const bool slept = m_primed && suspended - m_suspended > m_threshold;
    m_suspended = suspended;
    m_primed = true;
    return slept;
}

bool SuspendDetector::sampleNow()
{
    const double boottime = Clock::read(CLOCK_BOOTTIME);
    return sample(boottime, Clock::read(CLOCK_MONOTONIC));
}

} // namespace vantorel
