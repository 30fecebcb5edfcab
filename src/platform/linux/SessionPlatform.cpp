/*
 * Picks the xcb platform when the environment shows both a Wayland and an X11 display, and exports
 * it so Qt sees it at startup.
 */
#include "platform/linux/SessionPlatform.h"

namespace vantorel {

QByteArray SessionPlatform::choose(const QProcessEnvironment& environment)
{
    // A nonempty QT_QPA_PLATFORM wins, and nothing is changed.
    if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty()) return {};
    // Wayland counts if WAYLAND_DISPLAY is set or the session type says so; X11 counts only if
    // DISPLAY is set.
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()
        || environment.value(QStringLiteral("XDG_SESSION_TYPE")) == u"wayland";
    const bool x11 = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    if (wayland && x11) return QByteArrayLiteral("xcb");
    return {};
}

void SessionPlatform::apply()
{
    const QByteArray platform = choose(QProcessEnvironment::systemEnvironment());
    if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform);
}

} // namespace vantorel
