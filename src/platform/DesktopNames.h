#pragma once

#include <QString>

namespace vantorel {

// The one table of the places and applications of the user's desktop that texts name. GNOME and
// KDE Plasma have their own names; any other desktop gets general words. The desktop that runs
// is read once by the program's start and handed to whatever words such texts.
class DesktopNames {
public:
    enum class Desktop { gnome, kde, other };

    explicit DesktopNames(Desktop desktop)
        : m_desktop(desktop)
    {
    }
    // The desktop that runs (XDG_CURRENT_DESKTOP).
    static DesktopNames running();

    Desktop desktop() const { return m_desktop; }

    // "Calendar" / "the calendar app" / "your calendar app"
    QString calendarApp() const;
    // "the tasks app" / "the tasks app" / "your tasks app"
    QString tasksApp() const;
    // "Settings → Online Accounts" / "System Settings → Online Accounts" / "your desktop’s online accounts"
    QString onlineAccounts() const;
    // "Online Accounts" / "Online Accounts" / "your desktop’s online accounts"
    QString onlineAccountsPanel() const;
    // "Settings → Notifications" / "System Settings → Notifications" / "your desktop’s notification settings"
    QString notificationSettings() const;
    // "Power Saver mode" / "power save mode" / "power saving"
    QString powerSaving() const;
    // "High Contrast (Settings → Accessibility)" / "a high-contrast colour scheme" / "high contrast"
    QString highContrast() const;

    // The same name at the start of a sentence.
    static QString capitalized(const QString& name);

private:
    QString pick(const char* gnome, const char* kde, const char* other) const;

    Desktop m_desktop;
};

} // namespace vantorel
