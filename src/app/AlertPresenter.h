#pragma once

#include "engine/AlertOccurrence.h"
#include "engine/TimePoint.h"

#include <QCoroTask>
#include <QList>
#include <functional>
#include <optional>

namespace vantorel {

// What the application model needs of the full-screen alert: the queue, the alert on screen and
// the user's answers through the callbacks.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;

    std::function<void(const AlertOccurrence&)> onDismiss;
    std::function<void(const AlertOccurrence&, qint64 minutes)> onSnooze;
    std::function<void(const AlertOccurrence&, TimePoint until)> onSnoozeUntil;
    std::function<QCoro::Task<bool>(AlertOccurrence)> onCompleteReminder;

    virtual void enqueue(const AlertOccurrence& occurrence) = 0;
    virtual void reconcileScheduled(const QList<AlertOccurrence>& occurrences) = 0;
    virtual std::optional<AlertOccurrence> current() const = 0;
    virtual void rebuild() = 0;
    virtual void hideAll() = 0;
};

} // namespace vantorel
