#pragma once

#include "platform/CalendarStore.h"
#include "platform/Fallible.h"

#include <QHash>
#include <functional>

namespace vantorel::testing {

// A calendar store held in memory. Tests set its content and answers, may hold access requests
// and reminder fetches open until they release them, and read what the service asked.
class FakeCalendarStore : public CalendarStore {
    Q_OBJECT
public:
    struct EventQuery {
        TimePoint start;
        TimePoint end;
        QStringList calendars;
    };

    CalendarAuthorizationStatus eventStatus = CalendarAuthorizationStatus::fullAccess;
    CalendarAuthorizationStatus reminderStatus = CalendarAuthorizationStatus::fullAccess;
    QList<CalendarStoreCalendar> eventCalendars;
    QList<CalendarStoreCalendar> reminderLists;
    QList<CalendarStoreEvent> storedEvents; // returned for their calendars, window left to the test
    QList<CalendarStoreReminder> storedReminders; // returned for their lists

    // Access requests: the answer, and the status each kind has once the answer is given.
    CalendarAccessResult accessAnswer { true, std::nullopt };
    std::optional<CalendarAuthorizationStatus> statusAfterAnswer;
    bool holdAccessRequests = false;
    bool holdReminderFetches = false;
    // Runs while a reminder fetch is under way (before it is held or answered).
    std::function<void()> duringReminderFetch;

    std::optional<QString> saveError;
    std::optional<QString> reason; // why the store cannot be read
    std::optional<QString> folderPath; // a store over a folder reads this one
    std::optional<bool> present; // none: there while it grants full access
    QStringList loose; // calendar files at the top of its folder
    std::optional<QString> unwatched; // why its changes are looked for instead of told

    QList<CalendarEntityType> accessRequests;
    QList<EventQuery> eventQueries;
    QList<EventQuery> reminderQueries;
    QStringList reminderLookups;
    QList<std::pair<QString, TimePoint>> saved;

    // Lets held requests and fetches go on.
    void release() { emit released(); }

    CalendarAuthorizationStatus authorizationStatus(CalendarEntityType type) const override;
    std::optional<QString> unavailableReason() const override { return reason; }
    std::optional<QString> unwatchedReason() const override { return unwatched; }
    std::optional<QString> folder() const override { return folderPath; }
    QStringList looseFiles() const override { return loose; }
    bool isPresent() const override { return present.value_or(CalendarStore::isPresent()); }
    QCoro::Task<CalendarAccessResult> requestFullAccess(CalendarEntityType type) override;
    QList<CalendarStoreCalendar> calendars(CalendarEntityType type) override;
    QList<CalendarStoreEvent> events(TimePoint start, TimePoint end, const QStringList& calendarIdentifiers,
        const QTimeZone& localZone) override;
    QCoro::Task<QList<CalendarStoreReminder>> incompleteReminders(TimePoint start, TimePoint end,
        const QStringList& calendarIdentifiers, const QTimeZone& localZone) override;
    std::optional<CalendarStoreReminder> reminder(const QString& identifier) override;
    Fallible<> saveCompletedReminder(const QString& identifier, TimePoint completionDate) override;

    void notifyChanged() { emit changed(); }

signals:
    void released();
};

} // namespace vantorel::testing
