#pragma once

#include "platform/SystemHandoff.h"

#include <QStringList>

namespace vantorel {

// Hand-offs on a Linux desktop: an application that writes into the desktop's calendar service
// (GNOME's calendar or tasks application, else Evolution), else the default application for
// text/calendar (as xdg-mime names it), stands for the calendar and reminders applications and
// is started from its desktop entry; the online accounts pane of the running desktop's settings
// (GNOME or KDE, after XDG_CURRENT_DESKTOP) stands for Internet Accounts, its notifications pane
// for Notifications; there is no pane for calendar privacy. Programs run with argument lists, never a shell.
class LinuxSystemHandoff : public SystemHandoff {
public:
    bool openURL(const QString& address) override;
    bool offersOnlineAccounts() override;
    std::optional<QString> applicationFor(const QString& identifier) override;
    bool openApplication(const QString& application) override;
    QCoro::Task<std::expected<void, QString>> open(
        const QList<QUrl>& urls, const QString& application) override;
    void setClipboardText(const QString& text) override;

    // The command line of a desktop entry's Exec value with its field codes filled from the
    // addresses; none when the value cannot be read or the entry takes no such addresses.
    static std::optional<QStringList> commandLine(const QString& exec, const QList<QUrl>& urls);

private:
    std::optional<QString> execOf(const QString& desktopId) const;
};

} // namespace vantorel
