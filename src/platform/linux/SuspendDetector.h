#pragma once

namespace vantorel {

// Notices that the machine was suspended and runs again: the kernel's suspended time, the gap
// between CLOCK_BOOTTIME and CLOCK_MONOTONIC, grows by exactly the time spent asleep and by
// nothing else (setting the wall clock leaves it alone).
class SuspendDetector {
public:
    explicit SuspendDetector(double threshold = 1) : m_threshold(threshold) { }

    // Feeds one reading of both clocks; true when the machine was suspended since the last one.
    bool sample(double boottime, double monotonic);
    // Both clocks as they read now.
    bool sampleNow();

private:
    double m_threshold;
    bool m_primed = false;
    double m_suspended = 0;
};

} // namespace vantorel
