#include "platform/DesktopNames.h"

#include <QStringList>
#include <optional>

namespace vantorel {

namespace {

std::optional<DesktopNames::Desktop> g_desktop;

QString pick(const char* gnome, const char* kde, const char* other)
{
    switch (DesktopNames::current()) {
    case DesktopNames::Desktop::gnome: return QString::fromUtf8(gnome);
    case DesktopNames::Desktop::kde: return QString::fromUtf8(kde);
    case DesktopNames::Desktop::other: break;
    }
    return QString::fromUtf8(other);
}

} // namespace

DesktopNames::Desktop DesktopNames::current()
{
    if (g_desktop) return *g_desktop;
    // A colon-separated list, most specific first ("ubuntu:GNOME").
    const QStringList names = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    for (const QString& name : names) {
        if (name.compare(u"GNOME", Qt::CaseInsensitive) == 0) return Desktop::gnome;
        if (name.compare(u"KDE", Qt::CaseInsensitive) == 0) return Desktop::kde;
    }
    return Desktop::other;
}

void DesktopNames::setCurrent(Desktop desktop)
{
    g_desktop = desktop;
}

void DesktopNames::reset()
{
    g_desktop.reset();
}

QString DesktopNames::calendarApp()
{
    return pick("Calendar", "the calendar app", "your calendar app");
}

QString DesktopNames::tasksApp()
{
    return pick("the tasks app", "the tasks app", "your tasks app");
}

QString DesktopNames::onlineAccounts()
{
    return pick("Settings → Online Accounts", "System Settings → Online Accounts",
        "your desktop’s online accounts");
}

QString DesktopNames::onlineAccountsPanel()
{
    return pick("Online Accounts", "Online Accounts", "your desktop’s online accounts");
}

QString DesktopNames::notificationSettings()
{
    return pick("Settings → Notifications", "System Settings → Notifications",
        "your desktop’s notification settings");
}

QString DesktopNames::powerSaving()
{
    return pick("Power Saver mode", "power save mode", "power saving");
}

QString DesktopNames::highContrast()
{
    return pick("High Contrast (Settings → Accessibility)", "a high-contrast colour scheme", "high contrast");
}

QString DesktopNames::capitalized(const QString& name)
{
    if (name.isEmpty()) return name;
    return name.front().toUpper() + name.mid(1);
}

} // namespace vantorel
