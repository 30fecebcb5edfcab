/*
 * Runs the fake clock's timers. `after` files each action under a rising id, and its Handle
 * removes that entry when destroyed. `advance` runs the actions that fall due, in order of due
 * time.
 */
#include "support/FakeClock.h"

#include <limits>

namespace vantorel::test {

class FakeClock::Handle final : public MonotonicClock::Timer {
public:
    Handle(FakeClock* clock, quint64 id)
        : m_clock(clock)
        , m_id(id)
    {
    }
    ~Handle() override { m_clock->m_pending.erase(m_id); }

private:
    FakeClock* m_clock;
    quint64 m_id;
};

std::unique_ptr<MonotonicClock::Timer> FakeClock::after(double seconds, std::function<void()> action)
{
    const quint64 id = m_next++;
    m_pending.emplace(id, Entry { m_now + std::max(0.0, seconds), std::move(action) });
    return std::make_unique<Handle>(this, id);
}

void FakeClock::advance(double seconds)
{
    const double end = m_now + seconds;
    for (;;) {
        auto first = m_pending.end();
        double due = std::numeric_limits<double>::infinity();
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
            if (it->second.due <= end && it->second.due < due) {
                due = it->second.due;
                first = it;
            }
        if (first == m_pending.end()) break;
        m_now = std::max(m_now, due);
        // The action is moved out and its entry erased before it runs, so the action may add or
        // cancel timers.
        auto action = std::move(first->second.action);
        m_pending.erase(first);
        action();
    }
    m_now = end;
}

} // namespace vantorel::test
