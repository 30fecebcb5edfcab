/*
 * Turns native scan codes, which are X keycodes (the evdev code plus 8), into stored key positions
 * through KeyPositions. Under the xcb platform it also reads the character a key types without
 * modifiers from the X server's current keymap; on every other platform that text is empty.
 */
#include "platform/linux/DesktopKeyboardLayout.h"

#include "platform/linux/KeyPositions.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace vantorel {

std::optional<quint32> DesktopKeyboardLayout::keyCode(quint32 nativeScanCode) const
{
    // Codes below 8 have no evdev counterpart, and subtracting 8 from them would wrap the unsigned
    // value.
    if (nativeScanCode < 8) return std::nullopt;
    return KeyPositions::forEvdev(nativeScanCode - 8);
}

QString DesktopKeyboardLayout::unmodifiedText(quint32 nativeScanCode) const
{
    // X keycodes fit in one byte, so codes above 255 cannot be looked up.
    if (nativeScanCode < 8 || nativeScanCode > 255 || !qGuiApp
        || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return {};
    // Read afresh: the user may have switched layouts since the last press.
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    if (!symbols) return {};
    // Column 0 is the keysym without any modifier.
    const xcb_keysym_t keysym = xcb_key_symbols_get_keysym(symbols, xcb_keycode_t(nativeScanCode), 0);
    xcb_key_symbols_free(symbols);
    return keysymText(keysym);
}

QString DesktopKeyboardLayout::keysymText(quint32 keysym)
{
    // Printable Latin-1 keysyms are their code points; Unicode keysyms carry theirs below 0x01000000.
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) return QString(QChar(keysym));
    // Example: keysym 0x010020AC gives code point U+20AC. The lower bound 0x01000100 leaves code
    // points up to U+00FF to the Latin-1 test above.
    if (keysym >= 0x01000100 && keysym <= 0x0110ffff) {
        const char32_t code = keysym - 0x01000000;
        return QString::fromUcs4(&code, 1);
    }
    return {};
}

} // namespace vantorel
