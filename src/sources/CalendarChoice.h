#pragma once

#include <QString>

namespace vantorel {

// One calendar or reminder list as the calendar list shows it with its switch.
struct CalendarChoice {
    QString id; // the value stored in "excludedCalendars" when switched off
    QString title;
    bool isReminder = false;
    QString accountName;
    bool isSubscribed = false;

    bool operator==(const CalendarChoice&) const = default;
};

} // namespace vantorel
