/*
 * Adapts a CalendarService to CalendarFeed by passing each call straight to the referenced service
 * and keeping no state of its own; the service's storeChanged signal is relayed as the feed's
 * storeChanged.
 */
#include "app/CalendarServiceFeed.h"

#include "sources/CalendarService.h"

namespace vantorel {

CalendarServiceFeed::CalendarServiceFeed(CalendarService& service, QObject* parent)
    : CalendarFeed(parent)
    , m_service(service)
{
    connect(&service, &CalendarService::storeChanged, this, &CalendarFeed::storeChanged);
}

const QList<AlertOccurrence>& CalendarServiceFeed::occurrences() const
{
    return m_service.occurrences();
}

const QList<qsizetype>& CalendarServiceFeed::formerIndexes() const
{
    return m_service.formerIndexes();
}

const AlertOccurrence* CalendarServiceFeed::formerList() const
{
    return m_service.formerList();
}

bool CalendarServiceFeed::hasRefreshed() const
{
    return m_service.hasRefreshed();
}

bool CalendarServiceFeed::hasAccess(bool reminders) const
{
    // The flag picks reminders access when true and calendar access when false.
    return reminders ? m_service.remindersAccess() : m_service.calendarAccess();
}

QCoro::Task<> CalendarServiceFeed::refresh()
{
    return m_service.refresh();
}

QCoro::Task<bool> CalendarServiceFeed::completeReminder(AlertOccurrence occurrence)
{
    return m_service.completeReminder(std::move(occurrence));
}

} // namespace vantorel
