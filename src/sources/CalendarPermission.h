#pragma once

#include "platform/CalendarStore.h"

#include <QString>
#include <optional>

namespace vantorel {

// The access the user granted for one kind of calendar data, as the stores report it. Only
// `allowed` lets anything be read.
enum class CalendarPermission { notRequested, allowed, denied };

CalendarPermission calendarPermission(CalendarAuthorizationStatus authorizationStatus);

// The explanation a permission row shows for the states without access; none for the others.
std::optional<QString> description(CalendarPermission permission);

} // namespace vantorel
