#pragma once

#include "platform/Clock.h"

#include <QtGlobal>
#include <algorithm>
#include <limits>
#include <map>
#include <memory>

namespace vantorel::test {

// The clock tests move (header only, so that benchmarks share it): a wall time they set, a monotonic time that moves only when they advance
// it, and timers that run, in time order, as it passes their time.
class FakeClock final : public Clock {
public:
    explicit FakeClock(TimePoint wall = 800'000'000, double monotonic = 1000)
        : m_wall(wall)
        , m_monotonic(monotonic)
    {
    }
    // Pending actions may own objects whose handles still point here.
    ~FakeClock() override
    {
        auto pending = std::move(m_pending);
        m_pending.clear();
        pending.clear();
    }

    TimePoint now() const override { return m_wall; }
    double monotonic() const override { return m_monotonic; }
    std::unique_ptr<Timer> after(double seconds, std::function<void()> action) const override
    {
        const quint64 id = m_next++;
        m_pending.emplace(id, Entry { m_monotonic + std::max(0.0, seconds), std::move(action) });
        return std::make_unique<Handle>(this, id);
    }

    // Sets the wall clock alone, as the user or the network does.
    void set(TimePoint wall) { m_wall = wall; }
    // Moves both readings forward, running each timer that falls due at its own time.
    void advance(double seconds)
    {
        const double end = m_monotonic + seconds;
        for (;;) {
            auto first = m_pending.end();
            double due = std::numeric_limits<double>::infinity();
            for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
                if (it->second.due <= end && it->second.due < due) {
                    due = it->second.due;
                    first = it;
                }
            if (first == m_pending.end()) break;
            if (due > m_monotonic) {
                m_wall += due - m_monotonic;
                m_monotonic = due;
            }
            auto action = std::move(first->second.action);
            m_pending.erase(first);
            action();
        }
        m_wall += end - m_monotonic;
        m_monotonic = end;
    }
    // Moves the monotonic reading alone, as a machine asleep does while the wall clock is held.
    void advanceMonotonic(double seconds) { m_monotonic += seconds; }
    int pendingTimers() const { return int(m_pending.size()); }

private:
    struct Entry {
        double due;
        std::function<void()> action;
    };
    class Handle final : public Clock::Timer {
    public:
        Handle(const FakeClock* clock, quint64 id)
            : m_clock(clock)
            , m_id(id)
        {
        }
        ~Handle() override { m_clock->m_pending.erase(m_id); }

    private:
        const FakeClock* m_clock;
        quint64 m_id;
    };

    TimePoint m_wall;
    double m_monotonic;
    mutable quint64 m_next = 0;
    mutable std::map<quint64, Entry> m_pending;
};

} // namespace vantorel::test
