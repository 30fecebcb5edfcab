/*
 * Shared helpers and a fixture for the calendar service tests. The helpers build store events and
 * reminders with predictable identifiers and titles, turn ISO text into time points, and block on
 * coroutine tasks. The fixture owns the service, and the service owns the store and hand-off. The
 * test keeps raw pointers to the store and hand-off so it can stage answers before calling
 * refresh.
 */
#pragma once

#include "platform/DesktopNames.h"
#include "support/FakeClock.h"
#include "platform/UserDefaults.h"
#include "sources/CalendarService.h"
#include "support/FakeCalendarStore.h"
#include "support/FakeSystemHandoff.h"
#include "support/TestPrinters.h"

#include <QCoroTask>
#include <gtest/gtest.h>

namespace vantorel::testing {


// Parses ISO 8601 text such as 2026-03-10T12:00:00Z; the Z suffix makes the time UTC.
inline TimePoint at(const char* iso)
{
    return TimePoints::fromDateTime(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate));
}

// Runs an event loop until the task finishes, so signals and timers keep firing while a test
// waits.
template <typename T> T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}
inline void await(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}

inline CalendarStoreEvent::Content storeEvent(const QString& id, const QString& calendar, TimePoint start)
{
    CalendarStoreEvent::Content e;
    e.eventIdentifier = id;
    // The item identifier is always "item-" plus the id. An occurrence falls back to this id when
    // the event identifier is missing.
    e.calendarItemIdentifier = QStringLiteral("item-") + id;
    e.calendarIdentifier = calendar;
    e.calendarTitle = QStringLiteral("Title of ") + calendar;
    e.title = QStringLiteral("Event ") + id;
    e.startDate = start;
    // Every event ends 1800 seconds, half an hour, after its start.
    e.endDate = start + 1800;
    return e;
}

inline CalendarStoreReminder storeReminder(const QString& id, const QString& list, DueDateComponents due)
{
    CalendarStoreReminder r;
    r.calendarItemIdentifier = id;
    r.calendarIdentifier = list;
    // Every reminder gets the same list title, whatever list it belongs to.
    r.calendarTitle = QStringLiteral("Errands");
    r.title = QStringLiteral("Reminder ") + id;
    r.dueDateComponents = due;
    return r;
}

// A service over the fake store and hand-offs, with its own settings and a fixed clock and zone.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.set(at("2026-03-10T12:00:00Z"));
        auto s = std::make_unique<FakeCalendarStore>();
        auto h = std::make_unique<FakeSystemHandoff>();
        // Raw pointers are taken before ownership moves into the service, so they are valid only
        // while service exists.
        store = s.get();
        handoff = h.get();
        store->eventCalendars = { { "work", "Work", "Office", false, true } };
        store->reminderLists = { { "errands", "Errands", "Office", false, true } };
        // Texts name the desktop's places: GNOME's, whatever desktop runs the tests.
        service = std::make_unique<CalendarService>(std::move(s), std::move(h), defaults, clock, DesktopNames(DesktopNames::Desktop::gnome));
        service->setTimeZone(QTimeZone("Europe/Berlin"));
    }
    void TearDown() override
    {
        // Destroys the service, and with it the store and hand-off, while the settings and clock
        // it refers to still exist.
        service.reset();
    }

public:
    UserDefaults defaults { QString() };
    test::FakeClock clock;
    FakeCalendarStore* store = nullptr;
    FakeSystemHandoff* handoff = nullptr;
    std::unique_ptr<CalendarService> service;
};

} // namespace vantorel::testing
