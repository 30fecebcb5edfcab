/*
 * Tells which tray protocol the desktop offers and reads the colours an X11 tray announces. The
 * host is decided once and cached: xembed only on X11 with no StatusNotifier host registered on
 * the session bus, otherwise statusNotifier. The X connection is opened at the first use, never
 * retried, and closed in the destructor. colors asks the owner of the screen's tray selection for
 * its colour property and leaves judging the numbers to colorsFrom.
 */
#include "platform/linux/LinuxSystemTray.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace vantorel {

namespace {

// xcb allocates its replies with malloc, so they are released with free.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

// Passing true as only_if_exists gives XCB_ATOM_NONE for a name the server does not know instead
// of creating it; a failed request also gives NONE.
xcb_atom_t atom(xcb_connection_t* c, const QByteArray& name)
{
    XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, true, uint16_t(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

LinuxSystemTray::LinuxSystemTray(QDBusConnection bus, QString display, bool onX11)
    : m_bus(std::move(bus))
    , m_display(std::move(display))
    , m_onX11(onX11)
{
}

LinuxSystemTray::~LinuxSystemTray()
{
    if (m_connection) xcb_disconnect(m_connection);
}

SystemTray::Host LinuxSystemTray::host() const
{
    // The answer is cached in m_host, so the bus is asked at most once per object and a host
    // registered later is not seen.
    if (!m_host) m_host = m_onX11 && !statusNotifierHostRegistered() ? Host::xembed : Host::statusNotifier;
    return *m_host;
}

bool LinuxSystemTray::statusNotifierHostRegistered() const
{
    if (!m_bus.isConnected()) return false;
    QDBusMessage get = QDBusMessage::createMethodCall(QStringLiteral("org.kde.StatusNotifierWatcher"),
        QStringLiteral("/StatusNotifierWatcher"), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierWatcher")
        << QStringLiteral("IsStatusNotifierHostRegistered");
    // The call blocks for at most answerWithinMs; an error, an empty reply or a value that is not
    // a bool counts as no host.
    const QDBusMessage reply = m_bus.call(get, QDBus::Block, answerWithinMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    return value.userType() == QMetaType::Bool && value.toBool();
}

xcb_connection_t* LinuxSystemTray::connection() const
{
    if (!m_connected) {
        // Marked before connecting, so a failed connection is not tried again and connection()
        // keeps returning null.
        m_connected = true;
        const QByteArray name = m_display.toLocal8Bit();
        // An empty name lets xcb use DISPLAY, and m_screen receives the default screen's number.
        m_connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &m_screen);
        // xcb_connect returns a connection object even on failure, and that object must still be
        // disconnected.
        if (xcb_connection_has_error(m_connection)) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
        }
    }
    return m_connection;
}

std::optional<SystemTray::Colors> LinuxSystemTray::colors() const
{
    xcb_connection_t* c = connection();
    if (!c) return std::nullopt;
    // Atoms nobody has made yet mean that no tray has announced anything.
    const xcb_atom_t selection = atom(c, "_NET_SYSTEM_TRAY_S" + QByteArray::number(m_screen));
    const xcb_atom_t property = atom(c, QByteArrayLiteral("_NET_SYSTEM_TRAY_COLORS"));
    if (selection == XCB_ATOM_NONE || property == XCB_ATOM_NONE) return std::nullopt;
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE) return std::nullopt;
    // One number more than the announcement holds, so that a longer one is seen and refused.
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, false, owner->owner, property, XCB_ATOM_CARDINAL, 0, 13), nullptr));
    // Only a CARDINAL property of 32-bit items is accepted.
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_CARDINAL) return std::nullopt;
    const auto* numbers = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    // The length is in bytes, so dividing by four gives at most 13 numbers.
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(quint32));
    return colorsFrom(QList<quint32>(numbers, numbers + count));
}

} // namespace vantorel
