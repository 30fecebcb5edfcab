#pragma once

#include "app/CustomReminder.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantorel {

class AppModel;
class CalendarService;
class DashboardView;
class DisplayPrefs;
class InsetGroup;
class SetupRow;

// The Reminders page: access to the task lists with the way to choose them, the calendar
// service's error, and the reminders made in the application with their next date and repeat
// period, each with Edit and Delete. It changes nothing itself: it asks the dashboard for the
// editor, the deletion dialog or the Calendars page.
class RemindersPage : public QWidget {
    Q_OBJECT
public:
    // Without the calendar service the page shows the reminders only. `prefs` are the desktop's
    // display settings.
    RemindersPage(
        DashboardView& dashboard, CalendarService* calendar, const DisplayPrefs& prefs, QWidget* parent = nullptr);

    // The reminders in the order shown: by first date, earliest first, equal dates in the order
    // of creation.
    static QList<CustomReminder> ordered(const QList<CustomReminder>& reminders);
    // The row's subtitle: the next date, a middle dot and the repeat period.
    static QString subtitle(const CustomReminder& reminder, TimePoint now, const QTimeZone& zone);
    static QString repeatLabel(qint64 repeatDays);

    // The reminder rows shown, in order.
    QList<SetupRow*> rows() const { return m_rows; }

private:
    void sync();
    void followTick();
    void updateAccess();
    void updateError();
    QWidget* makeRow(const CustomReminder& reminder);

    DashboardView& m_dashboard;
    AppModel& m_model;
    CalendarService* m_calendar;
    InsetGroup* m_access;
    QWidget* m_chooseDivider = nullptr;
    QWidget* m_chooseLists = nullptr;
    QLabel* m_error;
    QWidget* m_empty;
    QWidget* m_listBlock;
    InsetGroup* m_list;
    QList<CustomReminder> m_shown;
    QList<SetupRow*> m_rows;
};

} // namespace vantorel
