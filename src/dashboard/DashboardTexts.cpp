#include "dashboard/DashboardTexts.h"

#include "platform/DesktopNames.h"

namespace vantorel::DashboardTexts {

QString subtitle(Destination destination)
{
    switch (destination) {
    case Destination::today: return QStringLiteral("Your meetings and reminders for the next seven days.");
    case Destination::calendars: return QStringLiteral("Choose the calendars and task lists that can alert you.");
    case Destination::reminders: return QStringLiteral("Personal reminders, stored on this computer.");
    case Destination::account: return QStringLiteral("Manage the account that connects your cloud calendars.");
    }
    return {};
}

QString internetAccountsSubtitle()
{
    // The place keeps the original's separator between a settings window and its page.
    QString place = DesktopNames::onlineAccounts();
    place.replace(QStringLiteral(" → "), QStringLiteral(" › "));
    return QStringLiteral("Add the account in ") + place
        + QStringLiteral(" and its calendars appear here automatically.");
}

QString accountsElsewhereSubtitle()
{
    return QStringLiteral("Add the account to your desktop’s calendar service or sync it into the calendar folder, "
                          "and its calendars appear here automatically.");
}

QString internetAccountsButton()
{
    return QStringLiteral("Open ") + DesktopNames::onlineAccountsPanel() + QStringLiteral("…");
}

namespace {

// Where the desktop's accounts are added: its online accounts on GNOME and KDE; elsewhere the
// calendar service or the calendar folder, as the desktop has no such place.
QString accountsAddedIn()
{
    switch (DesktopNames::current()) {
    case DesktopNames::Desktop::gnome: return QStringLiteral("in ") + DesktopNames::onlineAccountsPanel();
    case DesktopNames::Desktop::kde: return QStringLiteral("in ") + DesktopNames::onlineAccounts();
    case DesktopNames::Desktop::other: break;
    }
    return QStringLiteral("to your desktop’s calendar service or synced into the calendar folder");
}

} // namespace

QString accessFooter()
{
    return QStringLiteral("Google, Microsoft, Nextcloud, CalDAV and subscribed calendars added ") + accountsAddedIn()
        + QStringLiteral(". Calendar content stays on this computer.");
}

QString kindWord(bool reminders)
{
    return reminders ? QStringLiteral("task list") : QStringLiteral("calendar");
}

QString folderNote(const QString& folder)
{
    return QStringLiteral("Vantorel reads the calendar folder ") + folder + u'.';
}

QString noCalendarsOrLists()
{
    return QStringLiteral("No calendars or task lists are available yet. Add an account in ")
        + DesktopNames::onlineAccounts() + QStringLiteral(", let it sync, then refresh.");
}

QString noCalendars()
{
    return QStringLiteral("No calendars are available. Add a calendar in ") + DesktopNames::calendarApp()
        + QStringLiteral(", let it sync, then refresh.");
}

QString noTaskLists()
{
    return QStringLiteral("No task lists are available. Create a list in ") + DesktopNames::tasksApp()
        + QStringLiteral(", let it sync, then refresh.");
}

QString addAccountSubtitle()
{
    return QStringLiteral("Google, Microsoft, Nextcloud or CalDAV in ") + DesktopNames::onlineAccounts();
}

QString subscribeSubtitle()
{
    return QStringLiteral("Add an iCalendar feed through ") + DesktopNames::calendarApp();
}

QString importSubtitle()
{
    return QStringLiteral("Add its events to ") + DesktopNames::calendarApp();
}

QString openCalendarTitle()
{
    return QStringLiteral("Open ") + DesktopNames::calendarApp();
}

QString openTasksTitle()
{
    return QStringLiteral("Open ") + DesktopNames::tasksApp();
}

QString subscriptionGuide()
{
    return DesktopNames::capitalized(DesktopNames::calendarApp())
        + QStringLiteral(" manages feed subscriptions and refreshes. Finish subscribing there, allow calendar "
                         "access here, then select the new calendar for vantorel alerts.");
}

QString secureAddressNote()
{
    return QStringLiteral("Your secure address will be copied. In ") + DesktopNames::calendarApp()
        + QStringLiteral(" add a new calendar subscription and paste it. The HTTPS connection is preserved.");
}

QString openInCalendar()
{
    return QStringLiteral("Open in ") + DesktopNames::calendarApp();
}

QString copyAndOpenCalendar()
{
    return QStringLiteral("Copy address & open ") + DesktopNames::calendarApp();
}

QString markCompleted()
{
    return QStringLiteral("Mark completed in ") + DesktopNames::tasksApp();
}

QStringList all()
{
    QStringList texts { statusSubtitle, filteredNote, filteredEmptyDescription };
    texts << chooseListsSubtitle << remindersEmptyDescription << reminderStorage;
    texts << preferencesExplanation << deletionMessage << markCompleted();
    for (const Destination d : Destinations::allCases()) texts.append(subtitle(d));
    texts << internetAccountsSubtitle() << accountsElsewhereSubtitle() << internetAccountsButton();
    texts << onThisComputer << taskListsHeading << accessFooter() << folderNote(QString()) << noCalendarsOrLists() << noCalendars()
          << noTaskLists() << addAccountSubtitle() << subscribeSubtitle() << importSubtitle() << openCalendarTitle()
          << openTasksTitle() << subscriptionGuide() << secureAddressNote() << openInCalendar()
          << copyAndOpenCalendar();
    return texts;
}

} // namespace vantorel::DashboardTexts
