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

QString openCalendar()
{
    return QStringLiteral("Open ") + DesktopNames::calendarApp();
}

QString markCompleted()
{
    return QStringLiteral("Mark completed in ") + DesktopNames::tasksApp();
}

QStringList all()
{
    QStringList texts { statusSubtitle, filteredNote, filteredEmptyDescription, preferencesExplanation,
        deletionMessage, openCalendar(), markCompleted() };
    for (const Destination d : Destinations::allCases()) texts.append(subtitle(d));
    return texts;
}

} // namespace vantorel::DashboardTexts
