/*
 * Gives each priority a stored raw value and a user-facing label, and parses raw values back by
 * scanning allAlertPriorities. Raw values are the enumerator names; labels are only for display
 * and are never parsed.
 */
#include "engine/AlertPriority.h"

namespace vantorel {

QString rawValue(AlertPriority priority)
{
    switch (priority) {
    case AlertPriority::informational: return QStringLiteral("informational");
    case AlertPriority::gentle: return QStringLiteral("gentle");
    case AlertPriority::timeSensitive: return QStringLiteral("timeSensitive");
    case AlertPriority::urgent: return QStringLiteral("urgent");
    }
    // Reached only for a value outside the four enumerators; it yields an empty string.
    return {};
}

QString label(AlertPriority priority)
{
    switch (priority) {
    case AlertPriority::informational: return QStringLiteral("Informational");
    case AlertPriority::gentle: return QStringLiteral("Gentle reminder");
    case AlertPriority::timeSensitive: return QStringLiteral("Time-sensitive");
    case AlertPriority::urgent: return QStringLiteral("High priority");
    }
    return {};
}

std::optional<AlertPriority> alertPriorityFromRawValue(QStringView text)
{
    // An exact, case-sensitive comparison with the raw values, so "Urgent" or a label such as
    // "High priority" gives none.
    for (AlertPriority priority : allAlertPriorities)
        if (text == rawValue(priority))
            return priority;
    return std::nullopt;
}

} // namespace vantorel
