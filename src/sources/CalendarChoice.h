#pragma once

#include <QString>
#include <QStringList>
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
    // Its files not read whole, one sentence each, as the store says it.
    QStringList skippedFiles;

    bool operator==(const CalendarChoice&) const = default;
};

} // namespace vantorel
