#pragma once

#include "engine/CompactText.h"
#include "engine/TimePoint.h"
#include "engine/Url.h"
#include "platform/Fallible.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QTimeZone>
#include <expected>
#include <memory>
#include <optional>

namespace vantorel {

enum class CalendarEntityType { event = 0, reminder = 1 };

// Whether a store may be read: not known yet (its folder is not there yet, its service has not
// answered yet), refused (the folder cannot be read, the service cannot be reached), or full
// access.
enum class CalendarAuthorizationStatus { notDetermined, denied, fullAccess };

// The participation of an attendee that is the user, as the item's PARTSTAT gives it (unknown:
// a value it does not name).
enum class ParticipantStatus { unknown, pending, accepted, declined, tentative, delegated, completed, inProcess };

// An event's STATUS (none: it gives none).
enum class EventStatus { none, confirmed, tentative, cancelled };

// Whether an event takes the user's time: busy unless its TRANSP says transparent.
enum class EventAvailability { busy, free };

// One calendar (events) or reminder list (to-dos).
struct CalendarStoreCalendar {
    QString identifier;
    QString title;
    QString sourceTitle;
    bool isSubscribed = false;
    bool allowsContentModifications = true;
    std::optional<QString> color; // "#rrggbb" as the store gives it
    // Why its items cannot be read now (a store may still give those it read before); none while
    // they can.
    std::optional<QString> unreadableReason;
    // One sentence for each of its files that is not read whole, naming the file and saying why.
    QStringList skippedFiles;

    bool operator==(const CalendarStoreCalendar&) const = default;
};

// One instance of an event overlapping the asked window; a recurring event gives one per
// instance, all with the same identifiers. Its content is one shared block, so that an answer
// made again after one item changed shares every other event's with the answer before (a copy
// costs one reference count, not one per text), and two events sharing it are equal at once.
class CalendarStoreEvent {
public:
    struct Content {
        std::optional<QString> eventIdentifier;
        QString calendarItemIdentifier;
        QString calendarIdentifier;
        // The item's UID, none when it has none. Unlike the identifiers, which may name the file
        // and the calendar, it stays when the item is renamed or moved to another calendar.
        std::optional<QString> uid;
        QString calendarTitle;
        std::optional<QString> title;
        std::optional<TimePoint> startDate;
        std::optional<TimePoint> endDate;
        bool isAllDay = false;
        EventStatus status = EventStatus::none;
        EventAvailability availability = EventAvailability::busy;
        std::optional<Url> url;
        std::optional<QString> location;
        std::optional<CompactText> notes; // as the store keeps them: instances of one entry share them
        bool hasAlarms = false;
        bool organizerIsCurrentUser = false;
        // Statuses of the attendees that are the current user, in attendee order.
        QList<ParticipantStatus> currentUserAttendeeStatuses;
        // Names the content of this entry of the item: two events with the same item identifier
        // and revision have the same texts and link. 0 when the store gives none.
        quint64 revision = 0;

        bool operator==(const Content&) const = default;
    };

    CalendarStoreEvent() = default;
    CalendarStoreEvent(Content content) : d(std::make_shared<Content>(std::move(content))) { }

    const Content& operator*() const { return d ? *d : empty(); }
    const Content* operator->() const { return &**this; }
    // The content to change; copied first when other events share it.
    Content& edit()
    {
        if (!d)
            d = std::make_shared<Content>();
        else if (d.use_count() > 1)
            d = std::make_shared<Content>(*d);
        return *d;
    }
    bool sharesContentWith(const CalendarStoreEvent& other) const { return d && d == other.d; }

    bool operator==(const CalendarStoreEvent& other) const { return d == other.d || **this == *other; }

private:
    static const Content& empty()
    {
        static const Content none;
        return none;
    }
    std::shared_ptr<Content> d;
};

// A due date as written: a day, with a time unless the reminder is due on the day as a whole,
// and a zone unless the time is floating (then the user's zone applies).
struct DueDateComponents {
    QDate date;
    std::optional<QTime> time;
    std::optional<QTimeZone> timeZone;

    bool operator==(const DueDateComponents&) const = default;
};

struct CalendarStoreReminder {
    QString calendarItemIdentifier;
    QString calendarIdentifier;
    // The to-do's UID, none when it has none: it stays when the to-do's file is renamed or moved.
    std::optional<QString> uid;
    QString calendarTitle;
    bool calendarAllowsContentModifications = true;
    QString title;
    std::optional<DueDateComponents> dueDateComponents;
    std::optional<QString> location;
    std::optional<CompactText> notes;
    bool isCompleted = false;

    bool operator==(const CalendarStoreReminder&) const = default;
};

struct CalendarAccessResult {
    bool granted = false;
    // Set when the request itself failed; the text says why.
    std::optional<QString> error;
};

// The user's calendars and reminder lists. One store is owned by the calendar service; it lives
// on the main thread.
class CalendarStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual CalendarAuthorizationStatus authorizationStatus(CalendarEntityType type) const = 0;
    // Why the store cannot be read, when it can say; none otherwise.
    virtual std::optional<QString> unavailableReason() const { return std::nullopt; }
    // Why changes in the store are not told as they come, while they are not (the store looks for
    // them often meanwhile); none otherwise.
    virtual std::optional<QString> unwatchedReason() const { return std::nullopt; }
    // The folder the store reads, for a store over a folder; none otherwise.
    virtual std::optional<QString> folder() const { return std::nullopt; }
    // Calendar files at the top of that folder, as of the last look: no calendar holds them, so
    // nothing reads them. Their names, sorted.
    virtual QStringList looseFiles() const { return {}; }
    // Whether there is anything to read: the folder exists, the service runs. A store may refuse
    // nothing and still hold nothing (a calendar service that does not run).
    virtual bool isPresent() const
    {
        return authorizationStatus(CalendarEntityType::event) == CalendarAuthorizationStatus::fullAccess;
    }
    virtual QCoro::Task<CalendarAccessResult> requestFullAccess(CalendarEntityType type) = 0;

    // Calendars or reminder lists, in the store's order.
    virtual QList<CalendarStoreCalendar> calendars(CalendarEntityType type) = 0;

    // Brings the store's answers up to date for an `events` call of this window that follows at
    // once, without holding the thread: reading and parsing happen elsewhere meanwhile. A store
    // that answers at once has nothing to do.
    virtual QCoro::Task<> prepareEvents(TimePoint start, TimePoint end, const QTimeZone& localZone)
    {
        (void)start;
        (void)end;
        (void)localZone;
        co_return;
    }

    // Event instances overlapping [start, end) in the given calendars. Floating times and
    // all-day dates are read in `localZone`.
    virtual QList<CalendarStoreEvent> events(
        TimePoint start, TimePoint end, const QStringList& calendarIdentifiers, const QTimeZone& localZone)
        = 0;

    // The same answer as `events`, made without holding the thread where the store can: the
    // answer is made elsewhere meanwhile.
    virtual QCoro::Task<QList<CalendarStoreEvent>> eventsElsewhere(
        TimePoint start, TimePoint end, QStringList calendarIdentifiers, QTimeZone localZone)
    {
        co_return events(start, end, calendarIdentifiers, localZone);
    }

    // Incomplete reminders whose due date lies in [start, end], in the given lists.
    virtual QCoro::Task<QList<CalendarStoreReminder>> incompleteReminders(
        TimePoint start, TimePoint end, const QStringList& calendarIdentifiers, const QTimeZone& localZone)
        = 0;

    // The reminder with this identifier as it stands in the store now (re-read); none when no
    // item has the identifier, it is not a reminder, or it no longer exists.
    virtual std::optional<CalendarStoreReminder> reminder(const QString& identifier) = 0;

    // Marks the reminder completed at `completionDate` (a repeating one moves on to its next
    // due date). The error text says why it could not be saved.
    virtual Fallible<> saveCompletedReminder(const QString& identifier, TimePoint completionDate) = 0;

signals:
    // The store's content changed (coalesced).
    void changed();
};

} // namespace vantorel
