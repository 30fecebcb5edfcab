#pragma once

#include "engine/Url.h"
#include "calendar/CalendarTimeZones.h"
#include "engine/CompactText.h"
#include "platform/CalendarStore.h"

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

// An extra instance with a length of its own (RDATE;VALUE=PERIOD): it ends at `end` when the
// period names one, else after `seconds`.
struct ItemPeriod {
    ItemTime start;
    std::optional<ItemTime> end;
    qint64 seconds = 0;
};

// One VEVENT or VTODO, reduced to what the calendar service reads.
struct CalendarEntry {
    std::optional<QString> summary;
    std::optional<QString> location;
    std::optional<CompactText> description; // notes run long: kept compact
    std::optional<Url> url;
    std::optional<ItemTime> start;
    std::optional<ItemTime> end;
    std::optional<qint64> durationSeconds;
    std::optional<ItemTime> due;
    std::optional<ItemTime> recurrenceId;
    QByteArray rule;
    QList<ItemTime> extraDates;
    QList<ItemPeriod> extraPeriods;
    QList<ItemTime> excludedDates;
    // Which of two revisions of one entry is the current one: the higher sequence, then the
    // later stamp (the later of DTSTAMP and LAST-MODIFIED, in seconds since 1970).
    qint64 stamp = 0;
    int sequence = 0;
    bool thisAndFuture = false; // an override that moves its instance and every later one
    EventStatus status = EventStatus::none;
    EventAvailability availability = EventAvailability::busy;
    bool hasAlarms = false;
    bool organizerIsCurrentUser = false;
    QList<ParticipantStatus> currentUserStatuses;
    bool completed = false;
    bool cancelled = false;

    // Whether this revision replaces `other`, an earlier-read revision of the same entry.
    bool supersedes(const CalendarEntry& other) const
    {
        return sequence != other.sequence ? sequence > other.sequence : stamp > other.stamp;
    }
};

// One instance of an item in time; `entry` is -1 for the main entry, else an override's index.
struct ItemInstance {
    double start = 0;
    double end = 0;
    int entry = -1;
    bool fromRule = false; // made by the rule (not the first instance, an extra date or an override)

    // Whether this instance is given for the window [from, to).
    bool within(double from, double to) const;

    bool operator==(const ItemInstance&) const = default;
};

// The instances of one item in a window, earliest start first. `complete` is false when a bound
// below cut the list short.
struct ItemExpansion {
    QList<ItemInstance> instances;
    bool complete = true;
};

// Bounds on what one item may cost. Calendar files are outside input: a rule repeating every
// second, or starting centuries ago, must cost the same small amount wherever the window lies.
namespace ItemBounds {
// Most instances one item gives in one window: the earliest by start are kept.
inline constexpr int maximumInstances = 1000;
// How far before the window an instance made by a rule may begin and still be given as running.
inline constexpr double maximumLookBackSeconds = 31 * 86'400.0;
// Most rule steps walked for one window (a rule with a count and filters is walked from its start).
inline constexpr int maximumSteps = 20'000;
} // namespace ItemBounds

// What one calendar file holds: a main entry and its overrides (RECURRENCE-ID), or overrides
// alone when the main entry is missing. A record is a value: once made it is only read, so
// several threads may read one record at once.
struct CalendarItemRecord {
    bool isTodo = false;
    QString uid;
    std::optional<CalendarEntry> main;
    QList<CalendarEntry> overrides;

    // Instances overlapping [from, to), earliest start first, within the bounds of ItemBounds.
    // The same item and window give the same answer whatever was asked before.
    ItemExpansion expansion(double from, double to, const QTimeZone& local) const;
    QList<ItemInstance> instances(double from, double to, const QTimeZone& local) const
    {
        return expansion(from, to, local).instances;
    }
    // A moment no instance of the item ends after: a bound with a day or two to spare, not the
    // exact end. None while a rule repeats without an end date (or by count), or a time cannot
    // be read.
    std::optional<double> finalEnd(const QTimeZone& local) const;
    // True when a time of the item is in a zone that only the file defines (such zones are
    // read through libical, whose zone objects must be used by one thread at a time).
    bool usesFileZone() const;
    // Deflates the notes where that saves room; overrides that share the main entry's notes
    // keep sharing them.
    void compactNotes();
    // Adds one entry read for the item: it replaces the main entry (no RECURRENCE-ID) or the
    // override of the same instance (named in the series' zone) when it is a later revision of it.
    void add(CalendarEntry entry);

private:
    void addOverride(CalendarEntry entry);
};

} // namespace vantorel
