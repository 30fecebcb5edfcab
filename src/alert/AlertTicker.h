#pragma once

#include "engine/TimePoint.h"

#include <QObject>
#include <QTimer>

namespace vantorel {

// The one-second beat of the alerts on screen: every panel redraws its times from the same tick,
// so all displays agree on the second.
class AlertTicker : public QObject {
    Q_OBJECT
public:
    explicit AlertTicker(QObject* parent = nullptr);

    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }

    // Reads the wall clock and announces the time now (the timer calls it every second).
    void tick();

signals:
    void ticked(TimePoint now);

private:
    QTimer m_timer;
};

} // namespace vantorel
