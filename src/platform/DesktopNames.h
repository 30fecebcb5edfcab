#pragma once

#include <QString>

namespace vantorel {

// The one table of the places and applications of the user's desktop that texts name. The
// desktop is the one running (XDG_CURRENT_DESKTOP): GNOME and KDE Plasma have their own names;
// any other desktop gets general words.
class DesktopNames {
public:
    enum class Desktop { gnome, kde, other };

    static Desktop current();
    // Replaces the running desktop (tests); `reset` goes back to the environment's.
    static void setCurrent(Desktop desktop);
    static void reset();

    // "Calendar" / "the calendar app" / "your calendar app"
    static QString calendarApp();
    // "the tasks app" / "the tasks app" / "your tasks app"
    static QString tasksApp();
    // "Settings → Online Accounts" / "System Settings → Online Accounts" / "your desktop’s online accounts"
    static QString onlineAccounts();
    // "Online Accounts" / "Online Accounts" / "your desktop’s online accounts"
    static QString onlineAccountsPanel();
    // "Settings → Notifications" / "System Settings → Notifications" / "your desktop’s notification settings"
    static QString notificationSettings();
    // "Power Saver mode" / "power save mode" / "power saving"
    static QString powerSaving();
    // "High Contrast (Settings → Accessibility)" / "a high-contrast colour scheme" / "high contrast"
    static QString highContrast();

    // The same name at the start of a sentence.
    static QString capitalized(const QString& name);
};

} // namespace vantorel
