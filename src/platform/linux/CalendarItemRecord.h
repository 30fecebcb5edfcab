#pragma once

#include "engine/Url.h"
#include "platform/linux/CalendarTimeZones.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace vantorel {

// A date or date-time as an item wrote it.
struct ItemTime {
    QDate date;
    QTime time; // midnight for a date
    bool isDate = false;
    const CalendarZone* zone = nullptr; // none: floating, read in the user's zone

    // The moment, as seconds since 2001; a date means its midnight, floating times use `local`.
    std::optional<double> moment(const QTimeZone& local) const;
};

// One VEVENT or VTODO, reduced to what the calendar service reads.
struct CalendarEntry {
    std::optional<QString> summary;
    std::optional<QString> location;
    std::optional<QString> description;
    std::optional<Url> url;
    std::optional<ItemTime> start;
    std::optional<ItemTime> end;
    std::optional<qint64> durationSeconds;
    std::optional<ItemTime> due;
    std::optional<ItemTime> recurrenceId;
    QByteArray rule;
    QList<ItemTime> extraDates;
    QList<ItemTime> excludedDates;
    int status = 0;
    int availability = 0;
    bool hasAlarms = false;
    bool organizerIsCurrentUser = false;
    QList<int> currentUserStatuses;
    bool completed = false;
    bool cancelled = false;
};

// One instance of an item in time; `entry` is -1 for the main entry, else an override's index.
struct ItemInstance {
    double start = 0;
    double end = 0;
    int entry = -1;
};

// What one calendar file holds: a main entry and its overrides (RECURRENCE-ID), or overrides
// alone when the main entry is missing.
struct CalendarItemRecord {
    bool isTodo = false;
    QString uid;
    std::optional<CalendarEntry> main;
    QList<CalendarEntry> overrides;

    // Instances overlapping [from, to). Kept for a span around the last window, so that the
    // next refresh a few minutes later expands nothing.
    QList<ItemInstance> instances(double from, double to, const QTimeZone& local) const;

private:
    QList<ItemInstance> expand(double from, double to, const QTimeZone& local) const;
    mutable QByteArray m_cachedZone;
    mutable double m_cachedFrom = 0;
    mutable double m_cachedTo = -1;
    mutable QList<ItemInstance> m_cached;
};

} // namespace vantorel
