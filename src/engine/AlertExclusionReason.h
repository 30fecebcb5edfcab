#pragma once

#include <QString>
#include <array>
#include <optional>

namespace vantorel {

// Why an item will not alert. Each case stands for the sentence the user sees; never stored.
enum class AlertExclusionReason {
    dismissed,
    fieldRule,
    allDayEvent,
    notAccepted,
    noMeetingLink,
    freeEvent,
    noCalendarAlarm,
    dateOnlyReminder,
    keyword,
    noAlertTimes,
    outsideWorkHours,
};

inline constexpr std::array allAlertExclusionReasons {
    AlertExclusionReason::dismissed,
    AlertExclusionReason::fieldRule,
    AlertExclusionReason::allDayEvent,
    AlertExclusionReason::notAccepted,
    AlertExclusionReason::noMeetingLink,
    AlertExclusionReason::freeEvent,
    AlertExclusionReason::noCalendarAlarm,
    AlertExclusionReason::dateOnlyReminder,
    AlertExclusionReason::keyword,
    AlertExclusionReason::noAlertTimes,
    AlertExclusionReason::outsideWorkHours,
};

// The user-visible sentence.
QString rawValue(AlertExclusionReason reason);
// The case whose sentence is exactly `text`.
std::optional<AlertExclusionReason> alertExclusionReasonFromRawValue(QStringView text);

} // namespace vantorel
