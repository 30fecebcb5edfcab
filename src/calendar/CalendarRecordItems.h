#pragma once

#include "platform/CalendarStore.h"
#include "calendar/CalendarItemRecord.h"

namespace vantorel::CalendarRecordItems {

// Where an item lives, as a store names it.
struct Place {
    QString itemIdentifier;
    QString calendarIdentifier;
    QString calendarTitle;
    bool writable = true;
};

// One instance of an event as the store hands it out.
CalendarStoreEvent event(const CalendarItemRecord& record, const ItemInstance& instance, const Place& place);

// True for a to-do neither completed nor cancelled whose due moment lies in [start, end].
bool isIncompleteAndDue(
    const CalendarItemRecord& record, TimePoint start, TimePoint end, const QTimeZone& localZone);

// The reminder a to-do's main entry describes; the record must have one.
CalendarStoreReminder reminder(const CalendarItemRecord& record, const Place& place);

} // namespace vantorel::CalendarRecordItems
