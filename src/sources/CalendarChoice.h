#pragma once

#include <QString>
#include <optional>

namespace vantorel {

// One calendar or reminder list as the calendar list shows it with its switch.
struct CalendarChoice {
    QString id; // the value stored in "excludedCalendars" when switched off
    QString title;
    bool isReminder = false;
    QString accountName;
    bool isSubscribed = false;
    // Why its items cannot be read now, as the store says it; none while they can.
    std::optional<QString> unreadableReason;

    bool operator==(const CalendarChoice&) const = default;
};

} // namespace vantorel
