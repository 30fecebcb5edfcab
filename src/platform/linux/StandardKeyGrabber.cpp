#include "platform/KeyGrabber.h"
#include "platform/linux/PortalKeyGrabber.h"
#include "platform/linux/X11KeyGrabber.h"

#include <QGuiApplication>

namespace vantorel {

namespace {

// A session without X11 and without the portal: nothing can be registered.
class UnavailableKeyGrabber : public KeyGrabber {
public:
    bool install() override { return false; }
    void remove() override { }
    std::optional<quint64> registerHotKey(quint32, quint32, quint32, quint32, const QString&) override
    {
        return std::nullopt;
    }
    void unregisterHotKey(quint64) override { }
};

} // namespace

std::unique_ptr<KeyGrabber> KeyGrabber::standard()
{
    const bool wayland = QGuiApplication::platformName() == u"wayland"
        || qgetenv("XDG_SESSION_TYPE") == "wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // Grabs on an X11 display reach only X11 clients' keys under Wayland: use the portal there.
    if (wayland) {
        if (PortalKeyGrabber::offered(QDBusConnection::sessionBus())) return std::make_unique<PortalKeyGrabber>();
        return std::make_unique<UnavailableKeyGrabber>();
    }
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) return std::make_unique<X11KeyGrabber>();
    return std::make_unique<UnavailableKeyGrabber>();
}

} // namespace vantorel
