#pragma once

#include "engine/AlertOccurrence.h"
#include "engine/TimePoint.h"

#include <QJsonValue>
#include <QTimeZone>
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

    // The providers whose events become occurrences, in the order they are named.
    static const QStringList& knownProviders();

    // Where the links of an event's location and notes are looked for.
    struct LinkSearch {
        QStringList customDomains;
        QStringList customPatterns;
    };

    // The occurrence of this event for the signed-in user, or none when its dates do not make
    // sense, its provider is not one of ours, or its identifier could not be told apart from
    // the delivery suffixes and keys the application builds on it.
    std::optional<AlertOccurrence> occurrence(
        const QString& accountID, qint64 allDayHour, const QTimeZone& zone, const LinkSearch& links) const;

    // The first moment of a "yyyy-MM-dd" day in the zone; none for any other text or a day the
    // calendar does not have (30 February).
    static std::optional<TimePoint> day(const std::optional<QString>& text, const QTimeZone& zone);
    // An internet date-time (RFC 3339) with a zone designator, with or without fractional seconds.
    static std::optional<TimePoint> internetDateTime(const QString& text);

    bool operator==(const CloudEvent&) const = default;
};

} // namespace vantorel
