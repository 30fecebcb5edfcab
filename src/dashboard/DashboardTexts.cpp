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

QString internetAccountsButton()
{
    return QStringLiteral("Open ") + DesktopNames::onlineAccountsPanel() + QStringLiteral("…");
}

QStringList all()
{
    QStringList texts { statusSubtitle, filteredNote, filteredEmptyDescription };
    for (const Destination d : Destinations::allCases()) texts.append(subtitle(d));
    texts << internetAccountsSubtitle() << internetAccountsButton();
    return texts;
}

} // namespace vantorel::DashboardTexts
