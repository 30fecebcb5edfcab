#pragma once

#include "platform/MonotonicClock.h"

#include <QtGlobal>
#include <map>
#include <memory>

namespace vantorel::test {

// A monotonic clock that moves only when a test advances it; due timers run in time order.
class FakeClock final : public MonotonicClock {
public:
    explicit FakeClock(double start = 1000)
        : m_now(start)
    {
    }
    // Pending actions may own objects whose handles still point here.
    ~FakeClock() override
    {
        auto pending = std::move(m_pending);
        m_pending.clear();
        pending.clear();
    }

    double uptime() const override { return m_now; }
    std::unique_ptr<Timer> after(double seconds, std::function<void()> action) override;

    // Moves the clock forward, running each timer that falls due at its own time.
    void advance(double seconds);
    int pendingTimers() const { return int(m_pending.size()); }

private:
    struct Entry {
        double due;
        std::function<void()> action;
    };
    class Handle;

    double m_now;
    quint64 m_next = 0;
    std::map<quint64, Entry> m_pending;
};

} // namespace vantorel::test
