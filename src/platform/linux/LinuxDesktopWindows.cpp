/*
 * Shows full-screen panels and moves the keyboard focus, using Qt for all it can and, only when Qt
 * runs on the xcb platform, sending extended window-manager hint requests to the root window.
 * presentPanel shows the panel through Qt first, then asks the window manager to keep it sticky,
 * above other windows, out of the task bar and pager, and on every desktop. frontmostApplication
 * reads the active window and its process id from window properties, and activate hands the focus
 * back to such a window while it is still viewable. Every xcb helper looks its atoms up by name on
 * each call and waits for the reply.
 */
#include "platform/linux/LinuxDesktopWindows.h"

#include "platform/linux/QtScreens.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace vantorel {

namespace {

xcb_connection_t* x11Connection()
{
    // Null without a GUI application or outside the xcb platform, for example on Wayland, which
    // turns every X11 step below into a no-op.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* connection)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    // The root of the first screen listed in the connection setup; XCB_WINDOW_NONE when the setup
    // lists no screen.
    return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // Waits for the server's answer; only_if_exists is 0, so a name the server has not seen yet is
    // created rather than refused. XCB_ATOM_NONE when no reply arrives.
    const auto cookie = xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The first 32-bit value of a window property, when it has one.
std::optional<quint32> cardinalProperty(
    xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    // Asks for at most one 32-bit unit from offset 0; a missing property, another format or fewer
    // than four bytes all give nullopt.
    const auto cookie = xcb_get_property(connection, 0, window, property, type, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return std::nullopt;
    return *static_cast<const quint32*>(xcb_get_property_value(reply.get()));
}

// A request to the window manager about `window`, as the extended hints define them.
void sendToRoot(
    xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type, std::array<quint32, 5> data)
{
    // Zero-initialised, so the data slots the caller leaves at 0 and the unused fields go out as
    // zero.
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (size_t i = 0; i < data.size(); ++i)
        event.data.data32[i] = data[i];
    // Sent to the root with the substructure masks, which is where the window manager takes such
    // requests.
    xcb_send_event(connection, 0, rootWindow(connection),
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&event));
}

constexpr quint32 sourcePager = 2; // a request on the user's behalf, not the application's
constexpr quint32 addState = 1;
constexpr quint32 allDesktops = 0xFFFFFFFF;

} // namespace

void LinuxDesktopWindows::presentPanel(QWidget* panel, const ScreenInfo& screen)
{
    // Qt shows the panel without taking the keyboard; makeKey does that separately.
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    if (QScreen* target = QtScreens::screenNamed(screen.name)) panel->setScreen(target);
    panel->setGeometry(screen.frame);
    panel->showFullScreen();
    panel->raise();

    xcb_connection_t* connection = x11Connection();
    if (!connection) return;
    const auto window = xcb_window_t(panel->winId());
    const xcb_atom_t wmState = atom(connection, "_NET_WM_STATE");
    // A _NET_WM_STATE message holds the action, at most two states and the source, so the four
    // states take two messages.
    sendToRoot(connection, window, wmState,
        { addState, atom(connection, "_NET_WM_STATE_STICKY"), atom(connection, "_NET_WM_STATE_ABOVE"),
            sourcePager, 0 });
    sendToRoot(connection, window, wmState,
        { addState, atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
            atom(connection, "_NET_WM_STATE_SKIP_PAGER"), sourcePager, 0 });
    sendToRoot(
        connection, window, atom(connection, "_NET_WM_DESKTOP"), { allDesktops, sourcePager, 0, 0, 0 });
    // The requests are only queued until this flush; no replies are awaited.
    xcb_flush(connection);
}

void LinuxDesktopWindows::makeKey(QWidget* panel)
{
    panel->raise();
    panel->activateWindow();
    // The window manager focuses each panel as it maps it, after this call when it is busy, so
    // the keyboard could end on whichever panel was mapped last: ask once more once they are up.
    // A dialog that the panel opened meanwhile keeps the keyboard: the panel is blocked behind it.
    QTimer::singleShot(250, panel, [panel] {
        // Skipped when no window of this application has the focus, so a keyboard taken by another
        // application is not taken back, or when the panel has been hidden.
        if (!QGuiApplication::focusWindow() || !panel->isVisible()) return;
        QWidget* modal = QApplication::activeModalWidget();
        // A modal whose parent belongs to this panel gets the focus instead; activating the
        // blocked panel would not reach it.
        QWidget* target = modal && modal->parentWidget() && modal->parentWidget()->window() == panel ? modal : panel;
        if (!target->isActiveWindow()) target->activateWindow();
    });
}

std::optional<DesktopWindows::Application> LinuxDesktopWindows::frontmostApplication() const
{
    xcb_connection_t* connection = x11Connection();
    if (!connection) return std::nullopt;
    const auto active = cardinalProperty(
        connection, rootWindow(connection), atom(connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (!active || *active == XCB_WINDOW_NONE) return std::nullopt;
    const auto pid
        = cardinalProperty(connection, *active, atom(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL);
    // The process id is 0 when the active window carries no _NET_WM_PID.
    return Application { .window = *active, .processId = pid ? qint64(*pid) : 0 };
}

bool LinuxDesktopWindows::isActive() const
{
    return qGuiApp && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void LinuxDesktopWindows::activate(const Application& application)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || application.window == 0) return;
    const auto window = xcb_window_t(application.window);
    // A window that has been closed meanwhile is left alone.
    const auto cookie = xcb_get_window_attributes(connection, window);
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> reply(
        xcb_get_window_attributes_reply(connection, cookie, nullptr), &free);
    // No reply when the window no longer exists; a mapped but unviewable or unmapped window is
    // skipped too.
    if (!reply || reply->map_state != XCB_MAP_STATE_VIEWABLE) return;
    sendToRoot(connection, window, atom(connection, "_NET_ACTIVE_WINDOW"),
        { sourcePager, XCB_CURRENT_TIME, 0, 0, 0 });
    xcb_flush(connection);
}

} // namespace vantorel
