#include "platform/linux/DesktopWindowMaterial.h"

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace vantorel {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t* x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const QByteArray& name, bool onlyIfExists)
{
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, onlyIfExists, uint16_t(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_screen_t* defaultScreen(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data;
}

bool compositorRunning(xcb_connection_t* c)
{
    // The first screen is the one Qt's connection uses.
    const xcb_atom_t selection = atom(c, QByteArrayLiteral("_NET_WM_CM_S0"), false);
    if (selection == XCB_ATOM_NONE) return false;
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

bool listed(const xcb_atom_t* atoms, int count, xcb_atom_t wanted)
{
    return std::find(atoms, atoms + count, wanted) != atoms + count;
}

// A compositor that blurs on request says so in one of two ways: KWin's blur effect, while it is
// loaded, puts a property of that name on the root window; others list the atom in
// _NET_SUPPORTED. KWin without its effect (software rendering, or the effect switched off) does
// neither, and its windows are not blurred.
bool blurSupported(xcb_connection_t* c)
{
    const xcb_atom_t blur = atom(c, QByteArrayLiteral("_KDE_NET_WM_BLUR_BEHIND_REGION"), true);
    xcb_screen_t* screen = defaultScreen(c);
    if (blur == XCB_ATOM_NONE || !screen) return false;
    XcbReply<xcb_list_properties_reply_t> properties(
        xcb_list_properties_reply(c, xcb_list_properties(c, screen->root), nullptr));
    if (properties
        && listed(xcb_list_properties_atoms(properties.get()), xcb_list_properties_atoms_length(properties.get()), blur))
        return true;
    const xcb_atom_t supported = atom(c, QByteArrayLiteral("_NET_SUPPORTED"), true);
    if (supported == XCB_ATOM_NONE) return false;
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, false, screen->root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    return listed(atoms, xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t)), blur);
}

} // namespace

WindowMaterial::Support DesktopWindowMaterial::support() const
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return Support::translucent;
    xcb_connection_t* c = x11Connection();
    if (!c || !compositorRunning(c)) return Support::opaque;
    return blurSupported(c) ? Support::blur : Support::translucent;
}

bool DesktopWindowMaterial::setBlurBehind(QWindow* window, bool enabled)
{
    xcb_connection_t* c = x11Connection();
    if (!c || !window) return false;
    const xcb_atom_t blur = atom(c, QByteArrayLiteral("_KDE_NET_WM_BLUR_BEHIND_REGION"), !enabled);
    if (blur == XCB_ATOM_NONE) return false;
    const auto id = xcb_window_t(window->winId());
    // An empty region asks for the whole window.
    if (enabled)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, blur, XCB_ATOM_CARDINAL, 32, 0, nullptr);
    else
        xcb_delete_property(c, id, blur);
    xcb_flush(c);
    return true;
}

} // namespace vantorel
