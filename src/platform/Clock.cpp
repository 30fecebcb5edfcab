/*
 * Reads the wall and monotonic clocks through clock_gettime, and makes each timer a single-shot,
 * precise QTimer owned by the handle that after() returns, so dropping that handle stops and
 * disconnects the timer and no call follows.
 */
#include "platform/Clock.h"

#include <QTimer>
#include <cmath>
#include <ctime>

namespace vantorel {

namespace {

class QtTimer final : public Clock::Timer {
public:
    QtTimer(double seconds, std::function<void()> action)
    {
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer, &QTimer::timeout, std::move(action));
        // Rounds up to whole milliseconds so the action never fires early: 0.0004 s becomes 1 ms,
        // and any negative delay clamps to 0.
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

double Clock::read(clockid_t id)
{
    timespec ts {};
    ::clock_gettime(id, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

TimePoint Clock::now() const
{
    return TimePoints::fromUnix(read(CLOCK_REALTIME));
}

double Clock::monotonic() const
{
    // CLOCK_BOOTTIME, unlike CLOCK_MONOTONIC, keeps counting while the machine is suspended.
    return read(CLOCK_BOOTTIME);
}

std::unique_ptr<Clock::Timer> Clock::after(double seconds, std::function<void()> action) const
{
    return std::make_unique<QtTimer>(seconds, std::move(action));
}

} // namespace vantorel
