#pragma once

#include "platform/SystemTray.h"

#include <QDBusConnection>
#include <QString>

struct xcb_connection_t;

namespace vantorel {

// Qt (6.4) hands its tray icon to a StatusNotifierItem host when the StatusNotifierWatcher on the
// session bus says that a host is registered (and always off X11, where it has no other way);
// otherwise to the X11 tray that owns the _NET_SYSTEM_TRAY_S<screen> selection. Qt decides once,
// for the first tray icon, and so does `host`. The X11 tray's colours are the
// _NET_SYSTEM_TRAY_COLORS property of the owner's window, read through a connection of its own.
class LinuxSystemTray final : public SystemTray {
public:
    // `display` as for xcb_connect; empty means $DISPLAY. `onX11`: the application's windows are
    // on an X11 display.
    LinuxSystemTray(QDBusConnection bus, QString display, bool onX11);
    ~LinuxSystemTray() override;
    LinuxSystemTray(const LinuxSystemTray&) = delete;
    LinuxSystemTray& operator=(const LinuxSystemTray&) = delete;

    Host host() const override;
    std::optional<Colors> colors() const override;

private:
    // How long the watcher may take to answer.
    static constexpr int answerWithinMs = 2000;

    bool statusNotifierHostRegistered() const;
    xcb_connection_t* connection() const;

    QDBusConnection m_bus;
    QString m_display;
    bool m_onX11;
    mutable std::optional<Host> m_host;
    mutable xcb_connection_t* m_connection = nullptr;
    mutable int m_screen = 0;
    mutable bool m_connected = false;
};

} // namespace vantorel
