/*
 * Builds the standard tray on the session bus and reads a tray's announced colour numbers.
 */
#include "platform/SystemTray.h"

#include "platform/linux/LinuxSystemTray.h"

#include <QDBusConnection>
#include <QGuiApplication>

namespace vantorel {

SystemTray& SystemTray::standard()
{
    // Made once, on first use; the last argument is true only under the xcb platform plugin.
    static LinuxSystemTray tray(QDBusConnection::sessionBus(), {}, QGuiApplication::platformName() == u"xcb");
    return tray;
}

std::optional<SystemTray::Colors> SystemTray::colorsFrom(const QList<quint32>& values)
{
    constexpr quint32 top = 65535;
    // Any count but twelve, or any value above 65535, announces no colours at all.
    if (values.size() != 12) return std::nullopt;
    for (const quint32 value : values)
        if (value > top) return std::nullopt;
    const auto colour = [&values](qsizetype first) {
        return QColor::fromRgba64(
            quint16(values[first]), quint16(values[first + 1]), quint16(values[first + 2]));
    };
    // Each colour takes three numbers in turn: normal from 0–2, success from 9–11.
    return Colors { .normal = colour(0), .error = colour(3), .warning = colour(6), .success = colour(9) };
}

} // namespace vantorel
