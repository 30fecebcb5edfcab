/*
 * Maps a CalendarItemRecord to what the calendar store hands out: one event per expanded instance,
 * a due test for to-dos, and a to-do's reminder. Each function reads the record only, taking
 * identifiers and title from the given Place.
 */
#include "calendar/CalendarRecordItems.h"

namespace vantorel::CalendarRecordItems {

CalendarStoreEvent event(const CalendarItemRecord& r, const ItemInstance& i, const Place& place)
{
    // An entry of -1 selects the main entry, which must then be present; any other value indexes
    // the overrides.
    const CalendarEntry& e = i.entry < 0 ? *r.main : r.overrides[i.entry];
    CalendarStoreEvent::Content ev;
    ev.eventIdentifier = place.itemIdentifier;
    ev.calendarItemIdentifier = place.itemIdentifier;
    ev.calendarIdentifier = place.calendarIdentifier;
    if (!r.uid.isEmpty()) ev.uid = r.uid;
    ev.calendarTitle = place.calendarTitle;
    ev.title = e.summary;
    ev.startDate = i.start;
    ev.endDate = i.end;
    // All-day comes from the entry's own start, else the main entry's start, else the override's
    // RECURRENCE-ID.
    const std::optional<ItemTime>& startTime = e.start ? e.start : (r.main ? r.main->start : e.recurrenceId);
    ev.isAllDay = startTime && startTime->isDate;
    ev.status = e.status;
    ev.availability = e.availability;
    ev.url = e.url;
    ev.location = e.location;
    ev.notes = e.description; // the record's bytes, shared by its instances
    ev.hasAlarms = e.hasAlarms;
    ev.organizerIsCurrentUser = e.organizerIsCurrentUser;
    ev.currentUserAttendeeStatuses = e.currentUserStatuses;
    return ev;
}

bool isIncompleteAndDue(const CalendarItemRecord& r, TimePoint start, TimePoint end, const QTimeZone& localZone)
{
    if (!r.isTodo || !r.main) return false;
    const CalendarEntry& e = *r.main;
    if (e.completed || e.cancelled || !e.due) return false;
    const auto due = e.due->moment(localZone);
    // The window is closed at both ends; a due time whose moment cannot be read never counts as
    // due.
    return due && *due >= start && *due <= end;
}

CalendarStoreReminder reminder(const CalendarItemRecord& record, const Place& place)
{
    // Dereferenced without a check: callers must pass a record with a main entry.
    const CalendarEntry& e = *record.main;
    CalendarStoreReminder r;
    r.calendarItemIdentifier = place.itemIdentifier;
    r.calendarIdentifier = place.calendarIdentifier;
    if (!record.uid.isEmpty()) r.uid = record.uid;
    r.calendarTitle = place.calendarTitle;
    r.calendarAllowsContentModifications = place.writable;
    r.title = e.summary.value_or(QString());
    if (e.due) {
        // A date-only due gives the date with no time and no zone.
        DueDateComponents due { e.due->date, std::nullopt, std::nullopt };
        if (!e.due->isDate) {
            due.time = e.due->time;
            if (e.due->zone && e.due->zone->system.isValid()) {
                due.timeZone = e.due->zone->system;
            } else if (e.due->zone) {
                // A zone only the item defines: the same moment, written in UTC.
                if (auto moment = e.due->zone->moment(e.due->date, e.due->time)) {
                    // If the file's zone cannot place this wall time, the due keeps its wall time
                    // with no zone.
                    const QDateTime utc = TimePoints::toDateTime(*moment, QTimeZone::utc());
                    due = { utc.date(), utc.time(), QTimeZone::utc() };
                }
            }
        }
        r.dueDateComponents = due;
    }
    r.location = e.location;
    r.notes = e.description;
    r.isCompleted = e.completed;
    return r;
}

} // namespace vantorel::CalendarRecordItems
