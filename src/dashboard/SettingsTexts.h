#pragma once

#include "sources/CalendarService.h"

#include <QString>
#include <QStringList>

// The texts of the access rows and the settings that name a place of the user's computer or
// desktop, kept together so that they follow the desktop that runs (see DesktopNames) and can be
// checked in one place. Here, above the settings, because the main window shows the rows too.
namespace vantorel::SettingsTexts {

// The name of the calendar or the task kind of access, as a row title: the desktop's application
// for it where it has one ("Calendar", "The tasks app"), else what the row is about ("Calendars",
// "Task lists"), since no application of that name exists.
QString accessTitle(const DesktopNames& desktop, bool reminders, bool application);
// The same name inside a sentence ("Calendar", "the tasks app", "calendars").
QString accessName(const DesktopNames& desktop, bool reminders, bool application);
// What a row with access says: what each store holds ("The calendar folder has 2 calendars and
// the desktop calendar service is not running."), then that it will alert, or, with nothing to
// read, what to do; and, on the calendars' row, the calendar files at the top of the calendar
// folder, which nothing reads, with what to do.
QString connected(const DesktopNames& desktop, const QList<CalendarService::StoreReach>& stores, bool reminders);
// A sentence for each store whose changes are looked for instead of told ("The calendar folder is
// looked at every second for changes, as it cannot be watched: ..."), each followed by a space;
// said with the calendars, once for the folder.
QString unwatched(const QList<CalendarService::StoreReach>& stores);
// What the calendar row says before access was asked for.
QString calendarsNotRequested(const DesktopNames& desktop);
// The help of "Open Settings" for refused access.
QString deniedHelp(bool reminders);
// The header and the note of the access section.
QString accessHeader();
QString accessNote();
// The label of the lead time of task-list items: the title alone beside a stepper that shows the
// number, the whole sentence for a stored number the stepper cannot show.
QString reminderLeadTitle();
QString reminderLead(qint64 minutes);
// Under the alert times: a calendar's own alarms do not set when an event alerts.
QString calendarAlarmsNote();

} // namespace vantorel::SettingsTexts
