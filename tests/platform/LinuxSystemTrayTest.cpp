#include "platform/linux/LinuxSystemTray.h"

#include "support/PrivateBus.h"
#include "support/XvfbDisplay.h"

#include <QObject>
#include <QScopeGuard>
#include <QThread>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace vantorel;
using vantorel::test::PrivateBus;
using vantorel::test::XvfbDisplay;

namespace {

// Another client of the display in the part of a tray: owns the tray selection of screen 0 with
// a window of its own, and writes what it announces there.
class TrayClient {
public:
    explicit TrayClient(const QString& display)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        m_selection = atom("_NET_SYSTEM_TRAY_S0");
        m_colors = atom("_NET_SYSTEM_TRAY_COLORS");
    }
    ~TrayClient() { xcb_disconnect(m_connection); }

    void own() { xcb_set_selection_owner(m_connection, m_window, m_selection, XCB_CURRENT_TIME); }
    void announce(xcb_atom_t type, quint8 format, const std::vector<quint32>& values)
    {
        std::vector<quint8> bytes;
        for (const quint32 value : values)
            bytes.push_back(quint8(value));
        const void* data = format == 32 ? static_cast<const void*>(values.data()) : bytes.data();
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, m_colors, type, format,
            quint32(values.size()), data);
    }
    void withdraw() { xcb_delete_property(m_connection, m_window, m_colors); }
    // Waits until the server has carried out everything asked before.
    void sync()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    xcb_atom_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, false, quint16(strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
    xcb_atom_t m_selection = 0;
    xcb_atom_t m_colors = 0;
};

// The Tango colours, as a tray announces them: 16 bits a channel, each byte twice.
std::vector<quint32> announcement(const QList<QColor>& colours)
{
    std::vector<quint32> values;
    for (const QColor& colour : colours)
        for (const int channel : { colour.red(), colour.green(), colour.blue() })
            values.push_back(quint32(channel * 257));
    return values;
}

} // namespace

// The colours come from the window that owns the tray selection, and only from a whole,
// well-formed announcement.
TEST(LinuxSystemTray, ReadsTheColoursTheX11TrayAnnounces)
{
    XvfbDisplay display;
    if (!display.isRunning())
        GTEST_SKIP() << "no X server for this test: " << display.failure().toStdString();
    const QList<QColor> tango
        = { QColor(0x2e, 0x34, 0x36), QColor(0xcc, 0, 0), QColor(0xf5, 0x79, 0), QColor(0x4e, 0x9a, 0x06) };
    const SystemTray::Colors expected { tango[0], tango[1], tango[2], tango[3] };
    const std::vector<quint32> whole = announcement(tango);

    LinuxSystemTray tray(QDBusConnection(QString()), display.name(), true);
    EXPECT_EQ(tray.colors(), std::nullopt) << "no tray at all";
    TrayClient client(display.name());
    client.announce(XCB_ATOM_CARDINAL, 32, whole);
    client.sync();
    EXPECT_EQ(tray.colors(), std::nullopt) << "a window that is not the tray's";
    client.own();
    client.sync();
    EXPECT_EQ(tray.colors(), expected);

    std::vector<quint32> past = whole;
    past[4] = 65536;
    const struct {
        const char* name;
        xcb_atom_t type;
        quint8 format;
        std::vector<quint32> values;
    } refused[] = {
        { "too few", XCB_ATOM_CARDINAL, 32, std::vector<quint32>(whole.begin(), whole.begin() + 11) },
        { "too many", XCB_ATOM_CARDINAL, 32,
            [&whole] {
                auto more = whole;
                more.push_back(0);
                return more;
            }() },
        { "a channel past 16 bits", XCB_ATOM_CARDINAL, 32, past },
        { "bytes", XCB_ATOM_CARDINAL, 8, whole },
        { "not numbers", XCB_ATOM_ATOM, 32, whole },
    };
    for (const auto& row : refused) {
        client.announce(row.type, row.format, row.values);
        client.sync();
        EXPECT_EQ(tray.colors(), std::nullopt) << row.name;
    }
    client.withdraw();
    client.sync();
    EXPECT_EQ(tray.colors(), std::nullopt) << "withdrawn";
}

// The watcher of StatusNotifierItems, saying whether a host is registered with it. It answers on a
// thread of its own, as the reader waits for it.
class FakeWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
public:
    std::atomic<bool> host = false;
    bool hostRegistered() const { return host; }
};

// Qt hands the icon to a StatusNotifierItem host once the watcher on the session bus has one
// registered, and always away from X11; otherwise to the X11 tray. It decides once.
TEST(LinuxSystemTray, TellsWhichTrayTakesTheIcon)
{
    PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "no dbus-daemon for this test";
    QDBusConnection own = bus.connection(QStringLiteral("tray-reader"));
    QDBusConnection panel = bus.connection(QStringLiteral("tray-watcher"));
    const auto host
        = [&own](bool onX11) { return LinuxSystemTray(own, QStringLiteral(":none"), onX11).host(); };
    EXPECT_EQ(host(true), SystemTray::Host::xembed) << "no watcher";
    EXPECT_EQ(host(false), SystemTray::Host::statusNotifier) << "no watcher, away from X11";

    QThread answering;
    answering.start();
    const auto stop = qScopeGuard([&answering] {
        answering.quit();
        answering.wait();
    });
    FakeWatcher watcher;
    watcher.moveToThread(&answering);
    ASSERT_TRUE(panel.registerObject(
        QStringLiteral("/StatusNotifierWatcher"), &watcher, QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(panel.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    EXPECT_EQ(host(true), SystemTray::Host::xembed) << "a watcher without a host";
    const LinuxSystemTray askedBefore(own, QStringLiteral(":none"), true);
    EXPECT_EQ(askedBefore.host(), SystemTray::Host::xembed);
    watcher.host = true;
    EXPECT_EQ(host(true), SystemTray::Host::statusNotifier) << "a watcher with a host";
    EXPECT_EQ(askedBefore.host(), SystemTray::Host::xembed) << "decided before the host came";
}

#include "LinuxSystemTrayTest.moc"
