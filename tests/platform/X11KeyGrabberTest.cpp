#include "platform/linux/X11KeyGrabber.h"

#include "platform/linux/KeyPositions.h"
#include "support/Patience.h"
#include "support/XvfbDisplay.h"

#include <QSignalSpy>
#include <QTest>
#include <X11/keysym.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

using namespace vantorel;
using vantorel::test::XvfbDisplay;

namespace {

constexpr quint32 signature = 0x564E4C4C;
constexpr quint32 keyP = 0x23;

// Another client of the display: types through XTEST and holds grabs of its own.
class OtherClient {
public:
    explicit OtherClient(const QString& display)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }
    ~OtherClient()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }

    xcb_keycode_t keycode(xcb_keysym_t keysym) const
    {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        return code;
    }
    void key(xcb_keycode_t code, bool down)
    {
        xcb_test_fake_input(m_connection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, m_root, 0, 0, 0);
        xcb_flush(m_connection);
    }
    // Presses the keys in order and releases them in reverse.
    void chord(const QList<xcb_keysym_t>& keysyms)
    {
        for (const auto keysym : keysyms)
            key(keycode(keysym), true);
        for (auto it = keysyms.crbegin(); it != keysyms.crend(); ++it)
            key(keycode(*it), false);
        sync();
    }
    void sync()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    bool grab(xcb_keycode_t code, quint16 mask)
    {
        auto cookie = xcb_grab_key_checked(m_connection, 1, m_root, mask, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t* error = xcb_request_check(m_connection, cookie);
        const bool granted = error == nullptr;
        std::free(error);
        return granted;
    }
    bool hasXTest()
    {
        auto* reply = xcb_test_get_version_reply(m_connection, xcb_test_get_version(m_connection, 2, 2), nullptr);
        const bool present = reply != nullptr;
        std::free(reply);
        return present;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_key_symbols_t* m_symbols;
};

TEST(KeyPositionsTest, StoredCodesMapToTheSamePosition)
{
    // The stored codes of the standard layout, and the X11 key codes of the same keys.
    const struct {
        quint32 stored;
        int x11;
        const char* trigger;
    } rows[] = {
        { 0x00, 38, "a" }, { 0x23, 33, "p" }, { 0x2D, 57, "n" }, { 0x12, 10, "1" }, { 0x1D, 19, "0" },
        { 0x31, 65, "space" }, { 0x24, 36, "Return" }, { 0x35, 9, "Escape" }, { 0x7A, 67, "F1" },
        { 0x6F, 96, "F12" }, { 0x7E, 111, "Up" }, { 0x2B, 59, "comma" }, { 0x52, 90, "KP_0" },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(KeyPositions::x11KeyCode(row.stored), row.x11) << row.stored;
        EXPECT_EQ(KeyPositions::triggerText(row.stored, 0), QLatin1String(row.trigger)) << row.stored;
        // And back: the key a press came from, as the shortcut recorder stores it.
        EXPECT_EQ(KeyPositions::forEvdev(quint32(row.x11 - 8)), row.stored) << row.x11;
    }
    EXPECT_FALSE(KeyPositions::forEvdev(0));
    EXPECT_FALSE(KeyPositions::forEvdev(29)); // left Control: a modifier, no key of its own
    EXPECT_FALSE(KeyPositions::forEvdev(999));
    // Modifier keys and gaps have no key of their own; codes past 127 none at all.
    for (const quint32 code : { 0x34u, 0x37u, 0x38u, 0x3Bu, 0x7Fu, 128u, 0xFFFFFFFFu })
        EXPECT_FALSE(KeyPositions::x11KeyCode(code)) << code;
    EXPECT_EQ(KeyPositions::triggerText(keyP, KeyGrabber::controlKey | KeyGrabber::commandKey),
        QStringLiteral("CTRL+LOGO+p"));
    EXPECT_EQ(KeyPositions::triggerText(0x2D, 0x1B00), QStringLiteral("CTRL+SHIFT+ALT+LOGO+n"));
}

TEST(X11KeyGrabberTest, GrabsACombinationAndSeesItsPress)
{
    XvfbDisplay display;
    if (!display.isRunning()) GTEST_SKIP() << "no X server for this test: " << display.failure().toStdString();
    OtherClient typist(display.name());
    if (!typist.hasXTest()) GTEST_SKIP() << "the X server offers no XTEST extension";

    X11KeyGrabber grabber(display.name());
    ASSERT_TRUE(grabber.install());
    QSignalSpy presses(&grabber, &KeyGrabber::pressed);

    const auto reference
        = grabber.registerHotKey(keyP, KeyGrabber::controlKey | KeyGrabber::commandKey, signature, 3, QStringLiteral("Pause"));
    ASSERT_TRUE(reference);

    typist.chord({ XK_Control_L, XK_Super_L, XK_p });
    ASSERT_TRUE(test::signalled(presses));
    ASSERT_EQ(presses.size(), 1);
    EXPECT_EQ(presses[0][0].toUInt(), signature);
    EXPECT_EQ(presses[0][1].toUInt(), 3u);

    // Other modifiers, or none, are not the combination.
    typist.chord({ XK_Control_L, XK_p });
    typist.chord({ XK_Control_L, XK_Shift_L, XK_Super_L, XK_p });
    EXPECT_FALSE(presses.wait(300));
    EXPECT_EQ(presses.size(), 1);

    // With Caps Lock on, and with Num Lock on, the combination still counts.
    typist.chord({ XK_Caps_Lock });
    typist.chord({ XK_Control_L, XK_Super_L, XK_p });
    typist.chord({ XK_Caps_Lock });
    typist.chord({ XK_Num_Lock });
    typist.chord({ XK_Control_L, XK_Super_L, XK_p });
    typist.chord({ XK_Num_Lock });
    QTRY_COMPARE_WITH_TIMEOUT(presses.size(), 3, 5000);

    // A key held down repeats (after the server's delay); it counts once.
    const auto p = typist.keycode(XK_p);
    typist.key(typist.keycode(XK_Control_L), true);
    typist.key(typist.keycode(XK_Super_L), true);
    typist.key(p, true);
    typist.sync();
    QTest::qWait(1200);
    typist.key(p, false);
    typist.key(typist.keycode(XK_Super_L), false);
    typist.key(typist.keycode(XK_Control_L), false);
    typist.sync();
    EXPECT_TRUE(test::waitUntil([&] { return presses.size() == 4; })) << presses.size();
    QTest::qWait(300);
    EXPECT_EQ(presses.size(), 4);

    // Registered again (a new label) and the first registration released: the grab stays.
    const auto again
        = grabber.registerHotKey(keyP, KeyGrabber::controlKey | KeyGrabber::commandKey, signature, 3, QStringLiteral("Pause"));
    ASSERT_TRUE(again);
    grabber.unregisterHotKey(*reference);
    typist.chord({ XK_Control_L, XK_Super_L, XK_p });
    QTRY_COMPARE_WITH_TIMEOUT(presses.size(), 5, 5000);

    // Released: presses go elsewhere.
    grabber.unregisterHotKey(*again);
    typist.chord({ XK_Control_L, XK_Super_L, XK_p });
    EXPECT_FALSE(presses.wait(300));
    EXPECT_EQ(presses.size(), 5);
}

TEST(X11KeyGrabberTest, ACombinationAnotherClientHoldsIsRefused)
{
    XvfbDisplay display;
    if (!display.isRunning()) GTEST_SKIP() << "no X server for this test: " << display.failure().toStdString();
    OtherClient other(display.name());

    X11KeyGrabber grabber(display.name());
    ASSERT_TRUE(grabber.install());
    const quint32 controlAlt = KeyGrabber::controlKey | KeyGrabber::optionKey;
    ASSERT_TRUE(other.grab(*KeyPositions::x11KeyCode(0x2D), grabber.x11Modifiers(controlAlt)));
    EXPECT_FALSE(grabber.registerHotKey(0x2D, controlAlt, signature, 2, QString()));
    // Nothing of the refused grab is left behind (the lock states are free for the other
    // client), and a free combination is granted.
    EXPECT_TRUE(other.grab(*KeyPositions::x11KeyCode(0x2D), grabber.x11Modifiers(controlAlt) | XCB_MOD_MASK_LOCK));
    EXPECT_TRUE(grabber.registerHotKey(0x2D, KeyGrabber::controlKey, signature, 2, QString()));
    // A key that has no position on this keyboard is refused as well.
    EXPECT_FALSE(grabber.registerHotKey(0x37, KeyGrabber::controlKey, signature, 1, QString()));
}

TEST(X11KeyGrabberTest, NoDisplayMeansNoInstall)
{
    X11KeyGrabber grabber(QStringLiteral(":65000"));
    EXPECT_FALSE(grabber.install());
    EXPECT_FALSE(grabber.registerHotKey(keyP, KeyGrabber::controlKey, signature, 1, QString()));
}

} // namespace
