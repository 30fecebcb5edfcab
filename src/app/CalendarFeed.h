#pragma once

#include "engine/AlertOccurrence.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

namespace vantorel {

// What the application model needs of the system calendars: the occurrences of the last read,
// whether a read has finished, access per kind, a refresh and completing a reminder.
class CalendarFeed : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual const QList<AlertOccurrence>& occurrences() const = 0;
    // Where each of `occurrences` stood, unchanged, in the list the feed gave before it (the one
    // whose data `formerList` points at); -1 where it is new or changed. Empty, with no former
    // list, when the feed cannot say: then the lists are compared.
    virtual const QList<qsizetype>& formerIndexes() const
    {
        static const QList<qsizetype> none;
        return none;
    }
    virtual const AlertOccurrence* formerList() const { return nullptr; }
    virtual bool hasRefreshed() const = 0;
    // Full access right now to events (false) or reminders (true).
    virtual bool hasAccess(bool reminders) const = 0;
    virtual QCoro::Task<> refresh() = 0;
    virtual QCoro::Task<bool> completeReminder(AlertOccurrence occurrence) = 0;

signals:
    // The calendars changed outside the application.
    void storeChanged();
};

} // namespace vantorel
