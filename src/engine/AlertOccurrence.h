#pragma once

#include "engine/AlertPriority.h"
#include "engine/AlertTone.h"
#include "engine/CompactText.h"
#include "engine/TimePoint.h"
#include "engine/Url.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace vantorel {

// The one record every alert source becomes: a calendar event or reminder, a cloud event, a
// custom reminder, a break, a chime or a sample alert. Fields are in their stored order.
struct AlertOccurrence {
    QString id;
    QString title;
    TimePoint date = 0;
    std::optional<TimePoint> endDate;
    std::optional<Url> joinURL;
    std::optional<QList<Url>> joinURLs;
    std::optional<AlertPriority> priority;
    QString source;
    std::optional<TimePoint> scheduledDate;
    std::optional<QString> calendarID;
    std::optional<QString> accountID;
    std::optional<bool> isAllDay;
    std::optional<QString> attendance;
    std::optional<QString> availability;
    std::optional<QString> location;
    std::optional<CompactText> notes; // kept compact: the text is made where it is read
    std::optional<bool> hasAlarms;
    std::optional<double> travelTime;
    std::optional<qint64> breakDurationSeconds;
    // The UID the calendar gives the item, where the item's identifier names its calendar and
    // file: a meeting renamed or moved to another calendar keeps it.
    std::optional<QString> uid;

    bool operator==(const AlertOccurrence&) const = default;

    // The source item's identifier: the id without its ":snooze:" and ":alert:" suffixes.
    QString originalID() const;
    // The time of the underlying event.
    TimePoint eventDate() const { return scheduledDate.value_or(date); }
    // Identity of one delivery: [account "|"] id "|" whole Unix seconds of `date`.
    QString occurrenceKey() const;
    // Identity of one event occurrence: (account or "local") "|" originalID "|" whole Unix seconds of eventDate.
    QString eventKey() const;
    // Identity of the same delivery of the same meeting under any name: as occurrenceKey, with a
    // digest of the UID in place of the item's identifier. None without a UID.
    std::optional<QString> uidKey() const;

    bool isPreview() const;
    bool isCloud() const;
    bool isCalendarBacked() const;
    bool isMeeting() const;

    // joinURL then joinURLs, safe and without repeats.
    QList<Url> meetingLinks() const;
    AlertTone tone(TimePoint now) const;
    AlertPriority resolvedPriority() const;

    AlertOccurrence snoozed(TimePoint until, const QString& identifier) const;

    QJsonObject toJson() const;
    // None when a required member is missing or any member has the wrong type.
    static std::optional<AlertOccurrence> fromJson(const QJsonObject& object);
};

} // namespace vantorel
