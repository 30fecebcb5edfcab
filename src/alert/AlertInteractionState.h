#pragma once

#include "engine/TimePoint.h"

#include <QObject>
#include <optional>

namespace vantorel {

// What one alert on screen is doing, shared by the panels on every display so that all of them
// show the same: a break started from it, a reminder completion or a meeting link's opening under
// way. A new one for every alert shown.
class AlertInteractionState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<TimePoint> breakEndsAt() const { return m_breakEndsAt; }
    void setBreakEndsAt(std::optional<TimePoint> end);

    bool completingReminder() const { return m_completingReminder; }
    void setCompletingReminder(bool completing);

    bool openingLink() const { return m_openingLink; }
    void setOpeningLink(bool opening);

signals:
    void changed();

private:
    std::optional<TimePoint> m_breakEndsAt;
    bool m_completingReminder = false;
    bool m_openingLink = false;
};

} // namespace vantorel
