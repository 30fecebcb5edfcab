/*
 * Maps each exclusion reason to the sentence shown to the user, and maps a sentence back to its
 * reason. The sentence is also the raw value: parsing compares text with each case's sentence in
 * the order of allAlertExclusionReasons, so rewording a sentence also changes which text parses.
 */
#include "engine/AlertExclusionReason.h"

namespace vantorel {

QString rawValue(AlertExclusionReason reason)
{
    switch (reason) {
    case AlertExclusionReason::dismissed:
        return QStringLiteral("Alerts dismissed for this occurrence");
    case AlertExclusionReason::fieldRule:
        return QStringLiteral("Matches an exclusion rule");
    case AlertExclusionReason::allDayEvent:
        return QStringLiteral("All-day events are turned off");
    case AlertExclusionReason::notAccepted:
        return QStringLiteral("Only accepted or organized meetings are enabled");
    case AlertExclusionReason::noMeetingLink:
        return QStringLiteral("No recognized video-call link");
    case AlertExclusionReason::freeEvent:
        return QStringLiteral("Events marked free are excluded");
    case AlertExclusionReason::noCalendarAlarm:
        return QStringLiteral("No calendar alarm supplied by this source");
    case AlertExclusionReason::dateOnlyReminder:
        return QStringLiteral("Reminders without a due time are turned off");
    case AlertExclusionReason::keyword:
        return QStringLiteral("Matches an excluded word or phrase");
    case AlertExclusionReason::noAlertTimes:
        return QStringLiteral("No valid alert times configured");
    case AlertExclusionReason::outsideWorkHours:
        return QStringLiteral("Every alert time falls outside your work hours");
    }
    // Reached only for a value outside the enumerators, such as an integer cast to the enum; it
    // yields an empty string.
    return {};
}

std::optional<AlertExclusionReason> alertExclusionReasonFromRawValue(QStringView text)
{
    // A linear scan over every case with an exact, case-sensitive comparison; text that matches no
    // sentence gives nullopt.
    for (AlertExclusionReason reason : allAlertExclusionReasons)
        if (text == rawValue(reason)) return reason;
    return std::nullopt;
}

} // namespace vantorel
