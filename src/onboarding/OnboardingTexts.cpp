/*
 * Builds the first-run flow's fixed sentences. The tray texts take their place name from the
 * running desktop, and the meeting promise names the account's providers after the local
 * calendars.
 */
#include "onboarding/OnboardingTexts.h"

#include "sources/CloudAccount.h"

namespace vantorel::OnboardingTexts {

namespace {
QString trayName(const DesktopNames& desktop)
{
    // Only GNOME gets "top bar"; every other desktop value, including an unrecognised one, falls
    // back to "system tray".
    return desktop.desktop() == DesktopNames::Desktop::gnome ? QStringLiteral("top bar") : QStringLiteral("system tray");
}
} // namespace

QString meetingPromise(const QStringList& providerLabels)
{
    // With no provider labels the sentence speaks of the computer's calendars alone. Otherwise
    // "local" heads the list handed to CloudAccount::prose, with "and" as the joining word, so a
    // single label still gives a list of two.
    if (providerLabels.isEmpty())
        return QStringLiteral("A fullscreen alert before every event on your computer’s calendars.");
    return QStringLiteral("A fullscreen alert before every ")
        + CloudAccount::prose(QStringList { QStringLiteral("local") } + providerLabels, QStringLiteral("and"))
        + QStringLiteral(" event.");
}

QString remindersPromise() { return QStringLiteral("Your own reminders and task lists, right on time."); }

QString connectionsPrivacy()
{
    return QStringLiteral("Calendar and task details never leave this computer.");
}

QString trayTitle(const DesktopNames& desktop) { return QStringLiteral("Find it in your ") + trayName(desktop); }

QString trayDetail(const DesktopNames& desktop)
{
    return QStringLiteral("Vantorel runs from the bell in your ") + trayName(desktop)
        + QStringLiteral(". Keep it running and your computer awake to get alerts.");
}

QString soundFailed()
{
    return QStringLiteral("The sound couldn’t play. Check your computer’s audio output and try again.");
}

QString matchSystem() { return QStringLiteral("Match system"); }

} // namespace vantorel::OnboardingTexts
