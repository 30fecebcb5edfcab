#include "dashboard/SettingsTexts.h"

#include "engine/Text.h"
#include "platform/DesktopNames.h"

#include <QCoreApplication>

namespace vantorel::SettingsTexts {

QString accessTitle(bool reminders, bool application)
{
    return DesktopNames::capitalized(accessName(reminders, application));
}

QString accessName(bool reminders, bool application)
{
    if (!application) return reminders ? QStringLiteral("task lists") : QStringLiteral("calendars");
    return reminders ? DesktopNames::tasksApp() : DesktopNames::calendarApp();
}

QString connected(const QStringList& stores, bool reminders)
{
    QString where;
    for (qsizetype i = 0; i < stores.size(); ++i)
        where += (i == 0 ? QString() : i + 1 == stores.size() ? QStringLiteral(" and ") : QStringLiteral(", ")) + stores[i];
    const QString alerts
        = reminders ? QStringLiteral("Due reminders will alert you.") : QStringLiteral("Your meetings will alert you.");
    return (where.isEmpty() ? QStringLiteral("Connected. ") : QStringLiteral("Connected to ") + where + QStringLiteral(". "))
        + alerts;
}

QString calendarsNotRequested()
{
    switch (DesktopNames::current()) {
    case DesktopNames::Desktop::gnome:
        return QStringLiteral("Google, Microsoft and CalDAV calendars added in ")
            + DesktopNames::onlineAccountsPanel() + u'.';
    case DesktopNames::Desktop::kde:
        return QStringLiteral("Google, Microsoft and CalDAV calendars added in ")
            + DesktopNames::onlineAccounts() + u'.';
    case DesktopNames::Desktop::other:
        break;
    }
    return QString::fromUtf8(
        "Calendars added to your desktop’s calendar service or synced into the calendar folder.");
}

QString deniedHelp(bool reminders)
{
    // The same places the calendar service names when they cannot be opened.
    return reminders ? QStringLiteral("Check that the task lists in the calendar folder can be read.")
                     : QStringLiteral("Check that the calendar folder can be read.");
}

QString restrictedHelp()
{
    return QString::fromUtf8(
        "Access may need to be changed by this computer’s administrator or parental controls.");
}

QString accessHeader()
{
    return QStringLiteral("Access on this computer");
}

QString accessNote()
{
    return QString::fromUtf8(
        "Calendars and task lists are read on their own, from the calendar folder and the desktop’s "
        "calendar service. Choose the calendars and task lists you want in the app’s Calendars view.");
}

QString reminderLead(qint64 minutes)
{
    return reminderLeadTitle() + QStringLiteral(": ") + Text::counted(minutes, u"minute", u"minutes")
        + QStringLiteral(" before");
}

QString reminderLeadTitle()
{
    return QStringLiteral("Task lists");
}

QString calendarAlarmsNote()
{
    return QString::fromUtf8("An event alerts at these times, even when its calendar sets an alarm of its own.");
}

} // namespace vantorel::SettingsTexts
