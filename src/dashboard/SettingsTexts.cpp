/*
 * Builds the sentences of the access rows and settings. Most are fixed; the rest are put together
 * from the running desktop's names and the calendar service's report on each store. `connected`
 * makes one pass over the stores, collecting a clause for each and keeping totals. It joins the
 * clauses into one capitalized sentence, adds the unwatched and loose-file notes, and lets the
 * totals choose the closing sentence. None of the functions keep state: each returns a new string
 * built from its arguments.
 */
#include "dashboard/SettingsTexts.h"

#include "engine/Text.h"
#include "platform/DesktopNames.h"

#include <QCoreApplication>

namespace vantorel::SettingsTexts {

// The title is the in-sentence name with its first letter capitalized, so a change to `accessName`
// changes both.
QString accessTitle(const DesktopNames& desktop, bool reminders, bool application)
{
    return DesktopNames::capitalized(accessName(desktop, reminders, application));
}

QString accessName(const DesktopNames& desktop, bool reminders, bool application)
{
    // Without an application, the row is about a kind of store, so a fixed lowercase plural is
    // used. With one, the desktop supplies the application's name.
    if (!application) return reminders ? QStringLiteral("task lists") : QStringLiteral("calendars");
    return reminders ? desktop.tasksApp() : desktop.calendarApp();
}

namespace {

// Calendar files at the top of the calendar folder, which nothing reads, and what to do: a sentence
// that follows another, or nothing.
QString looseFiles(const QStringList& names)
{
    // An empty list gives an empty string, so callers can always append the result. Each sentence
    // starts with a space because it follows another.
    if (names.isEmpty()) return {};
    // The verb and pronoun follow the count: one name takes "is … it", several take "are … them".
    if (names.size() == 1)
        return QStringLiteral(" %1 is at the top of the calendar folder, where nothing is read: move it into a "
                              "folder of its own there.")
            .arg(Text::fewNamed(names));
    return QStringLiteral(" %1 are at the top of the calendar folder, where nothing is read: move them into a "
                          "folder of their own there.")
        .arg(Text::fewNamed(names));
}

} // namespace

QString connected(const DesktopNames& desktop, const QList<CalendarService::StoreReach>& stores, bool reminders)
{
    using State = CalendarService::StoreReach::State;
    // `total` and `unreadable` add up over all stores, and `folder` records whether any store is a
    // folder. These three choose the closing sentence after the loop.
    QStringList clauses;
    qsizetype total = 0;
    qsizetype unreadable = 0;
    bool folder = false;
    const auto counted = [reminders](qsizetype n) {
        return Text::counted(n, reminders ? u"task list" : u"calendar", reminders ? u"task lists" : u"calendars");
    };
    for (const CalendarService::StoreReach& s : stores) {
        total += s.calendars;
        unreadable += s.unreadable;
        folder = folder || s.folder;
        switch (s.state) {
        case State::present: {
            // If a store has 0 readable and 0 unreadable calendars, it "has no calendars". With
            // readable ones, it gets their count. With only unreadable ones, `holds` starts empty
            // and the unreadable count stands alone ("… that cannot be read").
            QString holds = s.calendars == 0 && s.unreadable == 0
                ? (reminders ? QStringLiteral("no task lists") : QStringLiteral("no calendars"))
                : s.calendars > 0 ? counted(s.calendars) : QString();
            // Listed but not read: counted apart, so that they never pass for calendars that alert.
            if (s.unreadable > 0)
                holds += (s.calendars > 0 ? QStringLiteral(" and ") + Text::counted(s.unreadable, u"other", u"others")
                                          : counted(s.unreadable))
                    + QStringLiteral(" that cannot be read");
            clauses.append(s.name + QStringLiteral(" has ") + holds);
            break;
        }
        case State::absent:
            // An absent folder store "does not exist yet". Any other absent store "is not
            // running".
            clauses.append(s.name + (s.folder ? QStringLiteral(" does not exist yet") : QStringLiteral(" is not running")));
            break;
        case State::unreadable:
            // The reason is added after a colon only when the service gave one.
            clauses.append(s.name + QStringLiteral(" cannot be read")
                + (s.why ? QStringLiteral(": ") + *s.why : QString()));
            break;
        }
    }
    QString said;
    // Three clauses A, B and C join as "A, B and C". Two join as "A and B". One stands alone.
    for (qsizetype i = 0; i < clauses.size(); ++i)
        said += (i == 0 ? QString() : i + 1 == clauses.size() ? QStringLiteral(" and ") : QStringLiteral(", ")) + clauses[i];
    // An empty list of clauses stays empty, so no lone period is written.
    if (!said.isEmpty()) said = DesktopNames::capitalized(said) + QStringLiteral(". ");
    // The polling notes go on the calendars' row only, so both rows do not repeat them.
    if (!reminders) said += unwatched(stores);
    // Named on the calendars' row alone: they are calendar files, and the two rows stand together.
    QStringList loose;
    if (!reminders)
        for (const CalendarService::StoreReach& s : stores)
            loose += s.loose;
    // Any readable calendar in any store, or no stores at all, leads to the sentence that alerts
    // will come.
    if (total > 0 || stores.isEmpty())
        return said
            + (reminders ? QStringLiteral("Due reminders will alert you.")
                         : QStringLiteral("Your meetings will alert you."))
            + looseFiles(loose);
    // Listed, yet none can be read: nothing alerts, whatever the list shows.
    if (unreadable > 0)
        return said + QStringLiteral("Nothing can alert you until they can be read.") + looseFiles(loose);
    // Nothing to read: where calendars come from. The folder reads one folder per calendar.
    QString todo = reminders ? QStringLiteral("Add a task list in ") + desktop.tasksApp()
                             : QStringLiteral("Add a calendar in ") + desktop.calendarApp();
    // Only a folder store can take calendars from files, so only then is the second way offered.
    if (folder)
        todo += reminders
            ? QStringLiteral(", or put to-dos in a folder of their own inside the calendar folder")
            : QStringLiteral(", or put its .ics files in a folder of their own inside the calendar folder");
    return said + todo + u'.' + looseFiles(loose);
}

QString unwatched(const QList<CalendarService::StoreReach>& stores)
{
    QString said;
    // Only stores that report a reason they cannot be watched get a sentence. The name is
    // capitalized because it starts the sentence.
    for (const CalendarService::StoreReach& s : stores)
        if (s.unwatched)
            said += DesktopNames::capitalized(s.name)
                + QStringLiteral(" is looked at every second for changes, as it cannot be watched: ") + *s.unwatched
                + QStringLiteral(". ");
    return said;
}

QString calendarsNotRequested(const DesktopNames& desktop)
{
    // GNOME and KDE each name their own accounts place. Any other desktop falls through to the
    // general sentence after the switch.
    switch (desktop.desktop()) {
    case DesktopNames::Desktop::gnome:
        return QStringLiteral("Google, Microsoft and CalDAV calendars added in ")
            + desktop.onlineAccountsPanel() + u'.';
    case DesktopNames::Desktop::kde:
        return QStringLiteral("Google, Microsoft and CalDAV calendars added in ")
            + desktop.onlineAccounts() + u'.';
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
    // Starts with the same title, so the full sentence reads as the same setting as the stepper's
    // label.
    return reminderLeadTitle() + QStringLiteral(": ") + Text::counted(minutes, u"minute", u"minutes")
        + QStringLiteral(" before");
}

QString reminderLeadTitle()
{
    return QStringLiteral("Task lists");
}

QString calendarAlarmsNote()
{
    // `fromUtf8` is used because these texts hold a curly apostrophe or may hold other non-ASCII
    // characters.
    return QString::fromUtf8("An event alerts at these times, even when its calendar sets an alarm of its own.");
}

} // namespace vantorel::SettingsTexts
