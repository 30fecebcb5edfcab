#pragma once

#include "engine/TimePoint.h"
#include "platform/Clock.h"

#include <QObject>
#include <QTimer>

namespace vantorel {

// The one-second beat of the alerts on screen: every panel redraws its times from the same tick,
// so all displays agree on the second.
class AlertTicker : public QObject {
    Q_OBJECT
public:
    explicit AlertTicker(const Clock& clock, QObject* parent = nullptr);

    const Clock& clock() const { return m_clock; }

    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }

    // Reads the wall clock and announces the time now (the timer calls it every second).
    void tick();

signals:
    void ticked(TimePoint now);

private:
    const Clock& m_clock;
    QTimer m_timer;
};

} // namespace vantorel
