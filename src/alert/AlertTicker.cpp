#include "alert/AlertTicker.h"

#include "platform/Clock.h"

namespace vantorel {

AlertTicker::AlertTicker(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(1000);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AlertTicker::tick);
}

void AlertTicker::start()
{
    if (!m_timer.isActive())
        m_timer.start();
}

void AlertTicker::stop() { m_timer.stop(); }

void AlertTicker::tick() { emit ticked(Clock::standard().now()); }

} // namespace vantorel
