/*
 * A precise one-second timer whose every timeout reads the clock and emits the current time.
 */
#include "alert/AlertTicker.h"

namespace vantorel {

AlertTicker::AlertTicker(const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
{
    setObjectName(QStringLiteral("alertTicker"));
    m_timer.setInterval(1000);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AlertTicker::tick);
}

void AlertTicker::start()
{
    // QTimer::start would restart a running timer and delay the next tick.
    if (!m_timer.isActive()) m_timer.start();
}

void AlertTicker::stop()
{
    m_timer.stop();
}

void AlertTicker::tick()
{
    emit ticked(m_clock.now());
}

} // namespace vantorel
