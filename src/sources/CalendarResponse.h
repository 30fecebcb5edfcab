#pragma once

#include "sources/CalendarSyncError.h"
#include "sources/CloudCalendar.h"
#include "sources/CloudEvent.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace vantorel {

// The reply of "GET v1/calendar/events".
struct CalendarResponse {
    QList<CloudEvent> events;
    QList<CloudCalendar> calendars;
    std::optional<QList<CalendarSyncError>> errors;

    // One bad event, calendar or error entry fails the whole reply.
    static std::optional<CalendarResponse> fromJson(const QJsonValue& value);
    static std::optional<CalendarResponse> decoded(const QByteArray& body);

    bool operator==(const CalendarResponse&) const = default;
};

} // namespace vantorel
