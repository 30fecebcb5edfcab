/*
 * Implements the monotonic clock with a QElapsedTimer started at construction and one-shot precise
 * Qt timers; each call to after returns a handle whose destruction cancels the pending action.
 */
#include "platform/linux/SteadyClock.h"

#include <QTimer>
#include <cmath>

namespace vantorel {

namespace {

class QtTimer final : public MonotonicClock::Timer {
public:
    QtTimer(double seconds, std::function<void()> action)
    {
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer, &QTimer::timeout, std::move(action));
        // Rounds up to whole milliseconds so the action never fires early, and negative delays
        // become zero; for example, 0.0014 seconds becomes 2 ms.
        m_timer->start(std::max(0, int(std::ceil(seconds * 1000))));
    }
    // The action may drop its own handle while it runs, so the timer goes later.
    ~QtTimer() override
    {
        m_timer->stop();
        m_timer->disconnect();
        m_timer->deleteLater();
    }

private:
    QTimer* m_timer = new QTimer;
};

} // namespace

SteadyClock::SteadyClock()
{
    m_elapsed.start();
}

double SteadyClock::uptime() const
{
    return double(m_elapsed.nsecsElapsed()) / 1e9;
}

std::unique_ptr<MonotonicClock::Timer> SteadyClock::after(double seconds, std::function<void()> action)
{
    return std::make_unique<QtTimer>(seconds, std::move(action));
}

} // namespace vantorel
