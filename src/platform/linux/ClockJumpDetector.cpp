/*
 * Keeps the last offset of wall time over monotonic time; a later offset that differs from it by
 * more than the threshold counts as a jump, and the first reading never does.
 */
#include "platform/linux/ClockJumpDetector.h"

#include <cmath>

namespace vantorel {

bool ClockJumpDetector::sample(double wall, double monotonic)
{
    const double offset = wall - monotonic;
    const bool jumped = m_primed && std::abs(offset - m_offset) > m_threshold;
    m_offset = offset;
    m_primed = true;
    return jumped;
}

} // namespace vantorel
