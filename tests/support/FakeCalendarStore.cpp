/*
 * Answers calendar queries from lists a test fills in, and records each request before answering
 * it. The two coroutine methods can stay suspended until `release` emits `released`. A QPointer
 * lets them notice whether the store was destroyed meanwhile, and if so return an empty answer
 * without touching it.
 */
#include "support/FakeCalendarStore.h"

#include <QCoroSignal>
#include <QPointer>

namespace vantorel::testing {

CalendarAuthorizationStatus FakeCalendarStore::authorizationStatus(CalendarEntityType type) const
{
    return type == CalendarEntityType::event ? eventStatus : reminderStatus;
}

QCoro::Task<CalendarAccessResult> FakeCalendarStore::requestFullAccess(CalendarEntityType type)
{
    accessRequests.append(type);
    QPointer<FakeCalendarStore> self(this);
    // Resumed by release(). If the store was deleted while this waited, a default result comes
    // back and no member is read.
    if (holdAccessRequests) co_await qCoro(this, &FakeCalendarStore::released);
    if (!self) co_return CalendarAccessResult {};
    // Only the status of the requested kind is replaced, so later authorizationStatus calls for
    // that kind reflect the answer.
    if (statusAfterAnswer)
        (type == CalendarEntityType::event ? eventStatus : reminderStatus) = *statusAfterAnswer;
    co_return accessAnswer;
}

QList<CalendarStoreCalendar> FakeCalendarStore::calendars(CalendarEntityType type)
{
    return type == CalendarEntityType::event ? eventCalendars : reminderLists;
}

QList<CalendarStoreEvent> FakeCalendarStore::events(
    TimePoint start, TimePoint end, const QStringList& calendarIdentifiers, const QTimeZone&)
{
    eventQueries.append({ start, end, calendarIdentifiers });
    QList<CalendarStoreEvent> out;
    // Events are filtered by calendar only; start and end are recorded but not applied.
    for (const auto& e : storedEvents) {
        if (calendarIdentifiers.contains(e->calendarIdentifier)) out.append(e);
    }
    return out;
}

QCoro::Task<QList<CalendarStoreReminder>> FakeCalendarStore::incompleteReminders(
    TimePoint start, TimePoint end, const QStringList& calendarIdentifiers, const QTimeZone&)
{
    reminderQueries.append({ start, end, calendarIdentifiers });
    QPointer<FakeCalendarStore> self(this);
    // This runs before any hold, so it already sees the query recorded.
    if (duringReminderFetch) duringReminderFetch();
    if (holdReminderFetches) co_await qCoro(this, &FakeCalendarStore::released);
    QList<CalendarStoreReminder> out;
    if (!self) co_return out;
    for (const auto& r : storedReminders) {
        if (calendarIdentifiers.contains(r.calendarIdentifier) && !r.isCompleted) out.append(r);
    }
    co_return out;
}

std::optional<CalendarStoreReminder> FakeCalendarStore::reminder(const QString& identifier)
{
    reminderLookups.append(identifier);
    for (const auto& r : storedReminders) {
        if (r.calendarItemIdentifier == identifier) return r;
    }
    return std::nullopt;
}

Fallible<> FakeCalendarStore::saveCompletedReminder(const QString& identifier, TimePoint completionDate)
{
    // saveError comes before everything else: no reminder is marked and nothing is added to saved.
    if (saveError) return std::unexpected(*saveError);
    for (auto& r : storedReminders) {
        if (r.calendarItemIdentifier == identifier) {
            r.isCompleted = true;
            saved.append({ identifier, completionDate });
            return {};
        }
    }
    return std::unexpected(QStringLiteral("no such reminder"));
}

} // namespace vantorel::testing
