/*
 * Maps the store's authorization status to the three permission states a row shows, and supplies
 * the explanation shown for a permission without access.
 */
#include "sources/CalendarPermission.h"

namespace vantorel {

CalendarPermission calendarPermission(CalendarAuthorizationStatus authorizationStatus)
{
    switch (authorizationStatus) {
    case CalendarAuthorizationStatus::notDetermined:
        return CalendarPermission::notRequested;
    case CalendarAuthorizationStatus::fullAccess:
        return CalendarPermission::allowed;
    // Denied leaves the switch and falls to the return below, so it shares the denied answer with
    // any value not listed.
    case CalendarAuthorizationStatus::denied:
        break;
    }
    return CalendarPermission::denied;
}

std::optional<QString> description(CalendarPermission permission)
{
    switch (permission) {
    case CalendarPermission::denied:
        return QStringLiteral("Turned off. Check that the calendar folder can be read.");
    case CalendarPermission::notRequested:
    case CalendarPermission::allowed:
        break;
    }
    // Not requested and allowed reach here and get no explanation, so their rows show none.
    return std::nullopt;
}

} // namespace vantorel
