/*
 * Builds the dashboard's user-facing sentences, filling in the desktop's own names for its online
 * accounts, calendar and tasks apps. Some texts depend on the page, the desktop kind or a
 * calendar's read state. shownFolder and wrappable prepare outside names and paths so that a
 * word-wrapped label can break them. all() gathers every text so that a check can scan the whole
 * wording for one desktop.
 */
#include "dashboard/DashboardTexts.h"

#include "platform/DesktopNames.h"

#include <QDir>
#include <QTextBoundaryFinder>

namespace vantorel::DashboardTexts {

QString subtitle(Destination destination)
{
    switch (destination) {
    case Destination::today: return QStringLiteral("Your meetings and reminders for the next seven days.");
    case Destination::calendars: return QStringLiteral("Choose the calendars and task lists that can alert you.");
    case Destination::reminders: return QStringLiteral("Personal reminders, stored on this computer.");
    case Destination::account: return QStringLiteral("Manage the account that connects your cloud calendars.");
    }
    // Reached only for a value outside the enum's cases, and then gives an empty subtitle.
    return {};
}

QString internetAccountsSubtitle(const DesktopNames& desktop)
{
    // The place keeps the original's separator between a settings window and its page.
    QString place = desktop.onlineAccounts();
    // Only the " → " separator is replaced; the rest of the desktop's path for the place is used
    // as given.
    place.replace(QStringLiteral(" → "), QStringLiteral(" › "));
    return QStringLiteral("Add the account in ") + place
        + QStringLiteral(" and its calendars appear here automatically.");
}

QString accountsElsewhereSubtitle()
{
    return QStringLiteral("Add the account to your desktop’s calendar service or sync it into the calendar folder, "
                          "and its calendars appear here automatically.");
}

QString internetAccountsButton(const DesktopNames& desktop)
{
    return QStringLiteral("Open ") + desktop.onlineAccountsPanel() + QStringLiteral("…");
}

namespace {

// Where the desktop's accounts are added: its online accounts on GNOME and KDE; elsewhere the
// calendar service or the calendar folder, as the desktop has no such place.
QString accountsAddedIn(const DesktopNames& desktop)
{
    // GNOME names the panel and KDE names the settings place; any other desktop takes the wording
    // after the switch.
    switch (desktop.desktop()) {
    case DesktopNames::Desktop::gnome: return QStringLiteral("in ") + desktop.onlineAccountsPanel();
    case DesktopNames::Desktop::kde: return QStringLiteral("in ") + desktop.onlineAccounts();
    case DesktopNames::Desktop::other: break;
    }
    return QStringLiteral("to your desktop’s calendar service or synced into the calendar folder");
}

} // namespace

QString accessFooter(const DesktopNames& desktop)
{
    return QStringLiteral("Google, Microsoft, Nextcloud, CalDAV and subscribed calendars added ") + accountsAddedIn(desktop)
        + QStringLiteral(". Calendar content stays on this computer.");
}

QString kindWord(bool reminders)
{
    return reminders ? QStringLiteral("task list") : QStringLiteral("calendar");
}

std::optional<QString> notRead(const CalendarChoice& choice)
{
    // At most three skipped files are named. Example: five skipped files give their first three
    // names, then "2 more files are not read whole."; four give "1 more file is not read whole.".
    constexpr qsizetype shown = 3;
    QStringList lines;
    // The reason the calendar cannot be read comes first, above any file names.
    if (choice.unreadableReason) lines.append(*choice.unreadableReason);
    lines += choice.skippedFiles.mid(0, shown);
    if (const qsizetype more = choice.skippedFiles.size() - shown; more > 0)
        lines.append(more == 1 ? QStringLiteral("1 more file is not read whole.")
                               : QStringLiteral("%1 more files are not read whole.").arg(more));
    // Readable with no skipped files: no line at all, so the row shows nothing under the name.
    if (lines.isEmpty()) return std::nullopt;
    return lines.join(u'\n');
}

QString folderNote(const QString& folder)
{
    return QStringLiteral("Vantorel reads the calendar folder ") + folder
        + QStringLiteral(", one folder of .ics files inside it per calendar.");
}

QString shownFolder(const QString& path)
{
    QString shown = QDir::cleanPath(path);
    const QString home = QDir::homePath();
    // The "/" after home keeps a sibling such as "/home/annex" from being shortened when home is
    // "/home/ann"; a path equal to home itself stays in full. Example: "/home/ann//cal/" is
    // cleaned to "/home/ann/cal", then shown as "~/cal".
    if (shown.startsWith(home + u'/')) shown = u'~' + shown.mid(home.size());
    // A long path may break after any of its slashes rather than widen the page.
    shown.replace(u'/', QStringLiteral("/\u200B"));
    return wrappable(shown);
}

QString wrappable(const QString& text)
{
    // Longer than the words, addresses and file names of ordinary sentences, which keep breaking
    // between words only.
    constexpr qsizetype longestUnbroken = 30;
    // U+200B (zero width space) lets a label break a line without showing any character.
    constexpr QChar allowBreak(0x200B);
    QStringList pieces; // the text's characters (grapheme clusters)
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    // Splitting by grapheme clusters keeps a base letter and its combining marks, or an emoji
    // sequence, in one piece, so no break is put inside a character. The loop ends when
    // toNextBoundary returns -1 at the end of the text; empty text gives no pieces and an empty
    // result.
    for (qsizetype start = 0, end = graphemes.toNextBoundary(); end > start; start = end, end = graphemes.toNextBoundary())
        pieces.append(text.mid(start, end - start));
    // A run ends at any whitespace or at an existing U+200B; a piece is never empty, so front() is
    // always valid.
    const auto breaks = [&](const QString& piece) { return piece.front().isSpace() || piece.front() == allowBreak; };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < pieces.size();) {
        qsizetype end = i;
        while (end < pieces.size() && !breaks(pieces[end])) ++end;
        // Example: a run of 31 characters gets 30 breaks, one between each pair; a run of 30 is
        // copied unchanged.
        const bool tooLong = end - i > longestUnbroken;
        for (; i < end; ++i) {
            out += pieces[i];
            // No break is added after a run's last character, since the break piece or the text's
            // end follows it.
            if (tooLong && i + 1 < end) out += allowBreak;
        }
        // Copies the space or U+200B that ended the run, so the next pass starts on a new run.
        if (i < pieces.size()) out += pieces[i++];
    }
    return out;
}

QString noCalendarsOrLists(const DesktopNames& desktop)
{
    return QStringLiteral("No calendars or task lists are available yet. Add an account in ")
        + desktop.onlineAccounts() + QStringLiteral(", let it sync, then refresh.");
}

QString noCalendars(const DesktopNames& desktop)
{
    return QStringLiteral("No calendars are available. Add a calendar in ") + desktop.calendarApp()
        + QStringLiteral(", let it sync, then refresh.");
}

QString noTaskLists(const DesktopNames& desktop)
{
    return QStringLiteral("No task lists are available. Create a list in ") + desktop.tasksApp()
        + QStringLiteral(", let it sync, then refresh.");
}

QString addAccountSubtitle(const DesktopNames& desktop)
{
    return QStringLiteral("Google, Microsoft, Nextcloud or CalDAV in ") + desktop.onlineAccounts();
}

QString subscribeSubtitle(const DesktopNames& desktop)
{
    return QStringLiteral("Add an iCalendar feed through ") + desktop.calendarApp();
}

QString importSubtitle(const DesktopNames& desktop)
{
    return QStringLiteral("Add its events to ") + desktop.calendarApp();
}

QString openCalendarTitle(const DesktopNames& desktop)
{
    return QStringLiteral("Open ") + desktop.calendarApp();
}

QString openTasksTitle(const DesktopNames& desktop)
{
    return QStringLiteral("Open ") + desktop.tasksApp();
}

QString subscriptionGuide(const DesktopNames& desktop)
{
    return DesktopNames::capitalized(desktop.calendarApp())
        + QStringLiteral(" manages feed subscriptions and refreshes. Finish subscribing there, allow calendar "
                         "access here, then select the new calendar for vantorel alerts.");
}

QString secureAddressNote(const DesktopNames& desktop)
{
    return QStringLiteral("Your secure address will be copied. In ") + desktop.calendarApp()
        + QStringLiteral(" add a new calendar subscription and paste it. The HTTPS connection is preserved.");
}

QString openInCalendar(const DesktopNames& desktop)
{
    return QStringLiteral("Open in ") + desktop.calendarApp();
}

QString copyAndOpenCalendar(const DesktopNames& desktop)
{
    return QStringLiteral("Copy address & open ") + desktop.calendarApp();
}

QString markCompleted(const DesktopNames& desktop)
{
    return QStringLiteral("Mark completed in ") + desktop.tasksApp();
}

QStringList all(const DesktopNames& desktop)
{
    // The fixed texts come first, then every text built from the desktop, so the check covers both
    // kinds.
    QStringList texts { statusSubtitle, filteredNote, filteredEmptyDescription };
    texts << chooseListsSubtitle << remindersEmptyDescription << reminderStorage;
    texts << preferencesExplanation << deletionMessage << markCompleted(desktop);
    // One subtitle for each destination, so a destination added to Destinations is checked too.
    for (const Destination d : Destinations::allCases()) texts.append(subtitle(d));
    texts << internetAccountsSubtitle(desktop) << accountsElsewhereSubtitle() << internetAccountsButton(desktop);
    texts << onThisComputer << taskListsHeading << accessFooter(desktop) << folderNote(QString()) << noCalendarsOrLists(desktop) << noCalendars(desktop)
          << noTaskLists(desktop) << addAccountSubtitle(desktop) << subscribeSubtitle(desktop) << importSubtitle(desktop) << openCalendarTitle(desktop)
          << openTasksTitle(desktop) << subscriptionGuide(desktop) << secureAddressNote(desktop) << openInCalendar(desktop)
          << copyAndOpenCalendar(desktop);
    return texts;
}

} // namespace vantorel::DashboardTexts
