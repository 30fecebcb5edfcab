#pragma once

#include <QString>

// The texts of the access rows and the settings that name a place of the user's computer or
// desktop, kept together so that they follow the desktop that runs (see DesktopNames) and can be
// checked in one place. Here, above the settings, because the main window shows the rows too.
namespace vantorel::SettingsTexts {

// The name of the calendar or the task kind of access, as a row title ("Calendar", "The tasks app").
QString accessTitle(bool reminders);
// The same name inside a sentence ("Calendar", "the tasks app").
QString accessName(bool reminders);
// What the calendar row says before access was asked for.
QString calendarsNotRequested();
// The help of "Open Settings" for refused and for restricted access.
QString deniedHelp(bool reminders);
QString restrictedHelp();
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
