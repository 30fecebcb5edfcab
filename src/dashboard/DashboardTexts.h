#pragma once

#include "app/Destination.h"

#include <QString>
#include <QStringList>

// The dashboard's texts that name the user's computer or its places, in their Linux wording.
namespace vantorel::DashboardTexts {

inline const QString statusSubtitle = QStringLiteral(
    "Vantorel alerts appear on your selected displays while this app is running and your computer is awake.");
inline const QString filteredNote = QStringLiteral(
    "Selected calendars and task lists only. Cloud account filters apply before events reach this computer. "
    "Open Details to restore a dismissed event or adjust its alert times.");
inline const QString filteredEmptyDescription
    = QStringLiteral("Events excluded by this computer\u2019s alert rules will appear here.");

// The one-line description above each page.
QString subtitle(Destination destination);

// The hint row that sends users of Google or Outlook to the desktop's online accounts.
QString internetAccountsSubtitle();
QString internetAccountsButton();

// Every text above, for the check that none names another system's places.
QStringList all();

} // namespace vantorel::DashboardTexts
