#pragma once

#include "platform/Clock.h"

namespace vantorel::test {

// A wall clock that shows whatever time the test sets.
class ManualClock final : public Clock {
public:
    explicit ManualClock(TimePoint start = 800'000'000)
        : m_now(start)
    {
    }

    TimePoint now() const override { return m_now; }
    double monotonic() const override { return m_now; }
    void set(TimePoint now) { m_now = now; }
    void advance(double seconds) { m_now += seconds; }

private:
    TimePoint m_now;
};

} // namespace vantorel::test
