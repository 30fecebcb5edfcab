/*
 * Works out the running desktop from XDG_CURRENT_DESKTOP. Each named place or app is worded by
 * choosing one of three literal texts, for GNOME, for KDE, or for any other desktop.
 */
#include "platform/DesktopNames.h"

#include <QStringList>

namespace vantorel {

DesktopNames DesktopNames::running()
{
    // A colon-separated list, most specific first ("ubuntu:GNOME").
    const QStringList names = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    // The first entry naming GNOME or KDE, ignoring case, decides: "ubuntu:GNOME" gives gnome. An
    // unset or empty variable gives other.
    for (const QString& name : names) {
        if (name.compare(u"GNOME", Qt::CaseInsensitive) == 0) return DesktopNames(Desktop::gnome);
        if (name.compare(u"KDE", Qt::CaseInsensitive) == 0) return DesktopNames(Desktop::kde);
    }
    return DesktopNames(Desktop::other);
}

QString DesktopNames::pick(const char* gnome, const char* kde, const char* other) const
{
    switch (m_desktop) {
    case Desktop::gnome: return QString::fromUtf8(gnome);
    case Desktop::kde: return QString::fromUtf8(kde);
    // Breaks out of the switch so the general text after it is also the answer for any value
    // outside the three.
    case Desktop::other: break;
    }
    return QString::fromUtf8(other);
}

QString DesktopNames::calendarApp() const
{
    return pick("Calendar", "the calendar app", "your calendar app");
}

QString DesktopNames::tasksApp() const
{
    return pick("the tasks app", "the tasks app", "your tasks app");
}

QString DesktopNames::onlineAccounts() const
{
    return pick("Settings → Online Accounts", "System Settings → Online Accounts",
        "your desktop’s online accounts");
}

QString DesktopNames::onlineAccountsPanel() const
{
    return pick("Online Accounts", "Online Accounts", "your desktop’s online accounts");
}

QString DesktopNames::notificationSettings() const
{
    return pick("Settings → Notifications", "System Settings → Notifications",
        "your desktop’s notification settings");
}

QString DesktopNames::powerSaving() const
{
    return pick("Power Saver mode", "power save mode", "power saving");
}

QString DesktopNames::highContrast() const
{
    return pick("High Contrast (Settings → Accessibility)", "a high-contrast colour scheme", "high contrast");
}

QString DesktopNames::capitalized(const QString& name)
{
    if (name.isEmpty()) return name;
    // Uppercases only the first character and leaves the rest as written: "your calendar app"
    // becomes "Your calendar app".
    return name.front().toUpper() + name.mid(1);
}

} // namespace vantorel
