#include "sources/CalendarPermission.h"

#include "platform/CalendarStore.h"

namespace vantorel {

CalendarPermission calendarPermission(int authorizationStatus)
{
    switch (authorizationStatus) {
    case CalendarAuthorizationStatus::notDetermined:
        return CalendarPermission::notRequested;
    case CalendarAuthorizationStatus::restricted:
        return CalendarPermission::restricted;
    case CalendarAuthorizationStatus::denied:
        return CalendarPermission::denied;
    case CalendarAuthorizationStatus::fullAccess:
        return CalendarPermission::allowed;
    case CalendarAuthorizationStatus::writeOnly:
        return CalendarPermission::writeOnly;
    default:
        return CalendarPermission::denied;
    }
}

std::optional<QString> description(CalendarPermission permission)
{
    switch (permission) {
    case CalendarPermission::denied:
        return QStringLiteral("Turned off. Check that the calendar folder can be read.");
    case CalendarPermission::restricted:
        return QStringLiteral("Restricted by this computer’s management or parental controls.");
    case CalendarPermission::writeOnly:
        return QStringLiteral("Needs full access to read your events.");
    case CalendarPermission::notRequested:
    case CalendarPermission::allowed:
        break;
    }
    return std::nullopt;
}

} // namespace vantorel
