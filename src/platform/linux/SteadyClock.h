#pragma once

#include "platform/MonotonicClock.h"

#include <QElapsedTimer>

namespace vantorel {

// The system's monotonic clock and precise Qt timers on the main thread.
class SteadyClock final : public MonotonicClock {
public:
    SteadyClock();
    double uptime() const override;
    std::unique_ptr<Timer> after(double seconds, std::function<void()> action) override;

private:
    QElapsedTimer m_elapsed;
};

} // namespace vantorel
