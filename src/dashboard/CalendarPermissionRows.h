#pragma once

#include "dashboard/CalendarPermissionRow.h"

#include <QWidget>

namespace vantorel {

// The calendar row and the task-list row with a divider between them, both inset, for placing
// inside an `InsetGroup`. It adds no container of its own.
class CalendarPermissionRows : public QWidget {
    Q_OBJECT
public:
    CalendarPermissionRows(
        CalendarService* calendar, CalendarPermissionRow::Refresh onRefresh, QWidget* parent = nullptr);

    CalendarPermissionRow* calendarRow() const { return m_calendar; }
    CalendarPermissionRow* remindersRow() const { return m_reminders; }

private:
    CalendarPermissionRow* m_calendar;
    CalendarPermissionRow* m_reminders;
};

} // namespace vantorel
