#pragma once

#include "platform/Fallible.h"
#include "platform/SystemHandoff.h"

#include <QStringList>

namespace vantorel {

// Hand-offs on a Linux desktop: an application that writes into the desktop's calendar service
// (GNOME's calendar or tasks application, else Evolution), else the desktop's application for
// text/calendar (one that declares that type), is the calendar or tasks application and is started from
// its desktop entry; the running desktop's settings (GNOME or KDE, after XDG_CURRENT_DESKTOP) open
// at their online accounts or notifications page; there is no page for calendar privacy. Programs
// run with argument lists, never a shell.
class LinuxSystemHandoff : public SystemHandoff {
public:
    Fallible<> openSettings(Settings place) override;
    bool offersOnlineAccounts() override;
    std::optional<QString> applicationFor(Application application) override;
    bool opens(const QString& application, const QUrl& address) override;
    Fallible<> openApplication(const QString& application) override;
    QCoro::Task<Fallible<>> open(const QList<QUrl>& urls, const QString& application) override;
    void setClipboardText(const QString& text) override;

    // The command line of a desktop entry's Exec value with its field codes filled from the
    // addresses; none when the value cannot be read or the entry takes no such addresses.
    static std::optional<QStringList> commandLine(const QString& exec, const QList<QUrl>& urls);

private:
    std::optional<QString> execOf(const QString& desktopId) const;
};

} // namespace vantorel
