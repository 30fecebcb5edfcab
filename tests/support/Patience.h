#pragma once

#include <QElapsedTimer>
#include <QtTest/QTest>
#include <chrono>
#include <utility>

namespace vantorel::test {

// How long a test waits for what should come at once. A wait ends as soon as its condition
// holds, so the figure costs nothing when all is well; it is long enough for a machine busy with
// other builds and for the sanitizers' unoptimised build.
inline constexpr int patienceMs = 30'000;

// Runs the event loop until `condition` holds, for as long as patience allows; whether it held.
template <typename Condition>
bool waitUntil(Condition&& condition)
{
    return QTest::qWaitFor(std::forward<Condition>(condition), patienceMs);
}

// Waits until `spy` (a QSignalSpy) records another signal, for as long as patience allows; whether
// one came.
template <typename Spy>
bool signalled(Spy& spy)
{
    return spy.wait(patienceMs);
}

// Whether a step stalled: it took longer than anything short of a real stall (a blocked read, a
// call that waits for a default bus timeout, an unbounded loop) can take, however busy the
// machine. How fast a step is belongs to the benchmarks.
class StallWatch {
public:
    explicit StallWatch(std::chrono::milliseconds bound = std::chrono::seconds(20))
        : m_bound(bound)
    {
        m_timer.start();
    }
    bool stalled() const { return m_timer.elapsed() >= m_bound.count(); }
    void restart() { m_timer.restart(); }

private:
    std::chrono::milliseconds m_bound;
    QElapsedTimer m_timer;
};

} // namespace vantorel::test
