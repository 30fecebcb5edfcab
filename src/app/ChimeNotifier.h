#pragma once

#include "engine/AlertOccurrence.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <functional>

namespace vantorel {

// What the application model needs of the chime notifications.
class ChimeNotifier {
public:
    virtual ~ChimeNotifier() = default;

    // The user opened one of the notifications.
    std::function<void()> onOpenApp;

    virtual void setEnabledIDs(const QSet<QString>& ids) = 0;
    // True when the notification reached the desktop.
    virtual QCoro::Task<bool> deliver(AlertOccurrence occurrence) = 0;
    virtual void remove(const AlertOccurrence& occurrence) = 0;
};

} // namespace vantorel
