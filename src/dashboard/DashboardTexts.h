#pragma once

#include "app/Destination.h"
#include "platform/DesktopNames.h"
#include "sources/CalendarChoice.h"

#include <QString>
#include <QStringList>

// The dashboard's texts that name the user's computer or its places, in their Linux wording; those
// that name the desktop's applications or places take its names.
namespace vantorel::DashboardTexts {

inline const QString statusSubtitle = QStringLiteral(
    "Vantorel alerts appear on your selected displays while this app is running and your computer is awake.");
inline const QString filteredNote = QStringLiteral(
    "Selected calendars and task lists only. Cloud account filters apply before events reach this computer. "
    "Open Details to restore a dismissed event or adjust its alert times.");
inline const QString filteredEmptyDescription
    = QStringLiteral("Events excluded by this computer\u2019s alert rules will appear here.");

// The Reminders page and the reminder editor.
inline const QString chooseListsSubtitle = QStringLiteral("Pick which task lists can alert you.");
inline const QString remindersEmptyDescription
    = QStringLiteral("Create a one-time, daily, or weekly reminder. It stays on this computer.");
inline const QString reminderStorage = QStringLiteral("Stored on this computer");

// The details sheet's buttons that hand an item to the desktop's calendar or tasks app.
QString markCompleted(const DesktopNames& desktop);

// The Account page's texts about what stays on this computer.
inline const QString preferencesExplanation = QStringLiteral(
    "Timing, sound and calendar choices saved on the website. Work hours and local reminders stay on this computer.");
// Beside Sign In on a build without the web service, said to the user.
inline const QString signInNeedsService = QStringLiteral("This copy of Vantorel was built without an account service.");
inline const QString deletionMessage = QStringLiteral(
    "Continue in your browser to verify your identity and permanently delete your cloud account and connections. "
    "Local reminders stay on this computer.");

// The one-line description above each page.
QString subtitle(Destination destination);

// The hint row that sends users of Google or Outlook to the desktop's online accounts.
QString internetAccountsSubtitle(const DesktopNames& desktop);
// The hint's subtitle where the desktop has no online accounts settings.
QString accountsElsewhereSubtitle();
QString internetAccountsButton(const DesktopNames& desktop);

// The calendar access screen.
inline const QString onThisComputer = QStringLiteral("On this computer");
inline const QString taskListsHeading = QStringLiteral("Task lists");
QString accessFooter(const DesktopNames& desktop);
// What a listed item is: "calendar" or "task list".
QString kindWord(bool reminders);
// What a calendar's row says under its name: why it cannot be read, and its files that are not
// read whole (the first few; the log names every one). None while it is read whole.
std::optional<QString> notRead(const CalendarChoice& choice);
// Which folder is read, and how, under the access rows: `folder` as `shownFolder` writes it.
QString folderNote(const QString& folder);
// A folder's path as the pages show it: the home folder as "~", a break allowed after each slash,
// and inside a long name as `wrappable` allows.
QString shownFolder(const QString& path);
// Text that holds names from outside (files, calendars, accounts) as a wrapped label shows it: a
// break allowed (U+200B) between the characters of every run without a space long enough to widen
// a page, so that no name asks for more width than a short word.
QString wrappable(const QString& text);
QString noCalendarsOrLists(const DesktopNames& desktop);
QString noCalendars(const DesktopNames& desktop);
QString noTaskLists(const DesktopNames& desktop);
QString addAccountSubtitle(const DesktopNames& desktop);
QString subscribeSubtitle(const DesktopNames& desktop);
QString importSubtitle(const DesktopNames& desktop);
QString openCalendarTitle(const DesktopNames& desktop);
QString openTasksTitle(const DesktopNames& desktop);
QString subscriptionGuide(const DesktopNames& desktop);
QString secureAddressNote(const DesktopNames& desktop);
QString openInCalendar(const DesktopNames& desktop);
QString copyAndOpenCalendar(const DesktopNames& desktop);

// Every text above, for the check that none names another system's places.
QStringList all(const DesktopNames& desktop);

} // namespace vantorel::DashboardTexts
