#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

namespace vantorel {

// One event of a connected calendar, as the web service sends it. Dates stay texts here
// (ISO 8601 date-times and yyyy-MM-dd days); they are parsed where the event becomes an
// occurrence.
struct CloudEvent {
    QString id;
    QString title;
    QString startAt;
    QString endAt;
    std::optional<QString> joinUrl;
    std::optional<QStringList> joinUrls;
    QString calendarId;
    QString provider;
    std::optional<bool> allDay;
    std::optional<bool> accepted;
    std::optional<QString> attendance;
    std::optional<QString> availability;
    std::optional<bool> hasAlarms;
    std::optional<QString> location;
    std::optional<QString> notes;
    std::optional<QString> allDayDate;
    std::optional<QString> allDayEndDate;

    // Every required key present with its type; an optional key missing, null or of its type.
    static std::optional<CloudEvent> fromJson(const QJsonValue& value);

    bool operator==(const CloudEvent&) const = default;
};

} // namespace vantorel
