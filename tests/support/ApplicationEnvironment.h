#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace vantorel::test {

// The environment in which a test runs the built application: offscreen, with its settings,
// data, cache, runtime and calendar folders inside `home`, on the session bus at `sessionBus`,
// and with no system bus and no display.
inline QProcessEnvironment applicationEnvironment(const QString& home, const QString& sessionBus)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", home + "/config");
    environment.insert("XDG_DATA_HOME", home + "/data");
    environment.insert("XDG_CACHE_HOME", home + "/cache");
    environment.insert("XDG_RUNTIME_DIR", home + "/runtime");
    environment.insert("VANTOREL_CALENDAR_DIR", home + "/calendars");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", sessionBus);
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + home + "/no-system-bus");
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    return environment;
}

} // namespace vantorel::test
