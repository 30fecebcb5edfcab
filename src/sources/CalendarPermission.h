#pragma once

#include <QString>
#include <optional>

namespace vantorel {

// The access the user granted for one kind of calendar data. Only `allowed` lets anything be
// read; `writeOnly` counts as no access.
enum class CalendarPermission { notRequested, allowed, denied, restricted, writeOnly };

// From the store's authorisation value; values it does not know count as denied.
CalendarPermission calendarPermission(int authorizationStatus);

// The explanation a permission row shows for the states without access; none for the others.
std::optional<QString> description(CalendarPermission permission);

} // namespace vantorel
