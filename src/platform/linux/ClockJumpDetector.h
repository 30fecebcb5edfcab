#pragma once

namespace vantorel {

// Notices that the wall clock moved against the clock that counts suspended time too: a
// machine that was paused without telling anyone (a virtual machine, a failed sleep notice)
// comes back with its wall clock corrected in one step.
class ClockJumpDetector {
public:
    explicit ClockJumpDetector(double threshold = 30) : m_threshold(threshold) { }

    // Feeds one reading of both clocks; true when the wall clock jumped since the last reading.
    bool sample(double wall, double monotonic);

private:
    double m_threshold;
    bool m_primed = false;
    double m_offset = 0;
};

} // namespace vantorel
