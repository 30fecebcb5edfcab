#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

namespace vantorel {

// A provider whose calendars failed to sync at the web service.
struct CalendarSyncError {
    QString provider;
    QString message;

    static std::optional<CalendarSyncError> fromJson(const QJsonValue& value);

    bool operator==(const CalendarSyncError&) const = default;
};

} // namespace vantorel
