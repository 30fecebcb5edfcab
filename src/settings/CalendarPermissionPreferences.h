#pragma once

#include "dashboard/CalendarPermissionRow.h"
#include "settings/SettingsSection.h"

class QLabel;

namespace vantorel {

// The settings section of calendar access: the two rows, a note, and the calendar service's last
// failure in red while there is one.
class CalendarPermissionPreferences : public SettingsSection {
    Q_OBJECT
public:
    CalendarPermissionPreferences(
        CalendarService* calendar, CalendarPermissionRow::Refresh onRefresh, QWidget* parent = nullptr);

    CalendarPermissionRow* calendarRow() const { return m_calendarRow; }
    CalendarPermissionRow* remindersRow() const { return m_remindersRow; }
    QLabel* note() const { return m_note; }
    QLabel* errorLine() const { return m_error; }

private:
    void showError();

    QPointer<CalendarService> m_calendar;
    CalendarPermissionRow* m_calendarRow;
    CalendarPermissionRow* m_remindersRow;
    QLabel* m_note;
    QLabel* m_error;
};

} // namespace vantorel
