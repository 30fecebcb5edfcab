/*
 * Translates between stored key codes (0 to 127) and Linux key positions through one constant
 * table that is built at compile time. forStoredCode indexes the table directly, and forEvdev
 * searches it for the reverse direction. x11KeyCode adds the X offset of 8, and triggerText builds
 * modifier-prefixed text for a shortcuts portal. A code without an entry, or with evdev 0, yields
 * none in every direction.
 */
#include "platform/linux/KeyPositions.h"

#include "platform/KeyGrabber.h"

#include <array>

namespace vantorel::KeyPositions {

namespace {

// Indexed by the stored key code; evdev 0 marks a code without a key (modifier keys, gaps).
constexpr std::array<Key, 128> table = [] {
    // Every slot starts as evdev 0 with no name, so each code not set below reads as no key.
    std::array<Key, 128> t {};
    for (auto& k : t) k = { 0, nullptr };
    // Each call fills one slot: set(0x00, 30, "a") makes stored code 0 the position with evdev
    // code 30, named "a". Slots set with a null name still convert between codes, but triggerText
    // gives none for them.
    auto set = [&t](unsigned code, quint32 evdev, const char* name) { t[code] = { evdev, name }; };
    set(0x00, 30, "a");  set(0x01, 31, "s");  set(0x02, 32, "d");  set(0x03, 33, "f");
    set(0x04, 35, "h");  set(0x05, 34, "g");  set(0x06, 44, "z");  set(0x07, 45, "x");
    set(0x08, 46, "c");  set(0x09, 47, "v");  set(0x0A, 86, "less"); set(0x0B, 48, "b");
    set(0x0C, 16, "q");  set(0x0D, 17, "w");  set(0x0E, 18, "e");  set(0x0F, 19, "r");
    set(0x10, 21, "y");  set(0x11, 20, "t");  set(0x12, 2, "1");   set(0x13, 3, "2");
    set(0x14, 4, "3");   set(0x15, 5, "4");   set(0x16, 7, "6");   set(0x17, 6, "5");
    set(0x18, 13, "equal"); set(0x19, 10, "9"); set(0x1A, 8, "7"); set(0x1B, 12, "minus");
    set(0x1C, 9, "8");   set(0x1D, 11, "0");  set(0x1E, 27, "bracketright"); set(0x1F, 24, "o");
    set(0x20, 22, "u");  set(0x21, 26, "bracketleft"); set(0x22, 23, "i"); set(0x23, 25, "p");
    set(0x24, 28, "Return"); set(0x25, 38, "l"); set(0x26, 36, "j"); set(0x27, 40, "apostrophe");
    set(0x28, 37, "k");  set(0x29, 39, "semicolon"); set(0x2A, 43, "backslash"); set(0x2B, 51, "comma");
    set(0x2C, 53, "slash"); set(0x2D, 49, "n"); set(0x2E, 50, "m"); set(0x2F, 52, "period");
    set(0x30, 15, "Tab"); set(0x31, 57, "space"); set(0x32, 41, "grave"); set(0x33, 14, "BackSpace");
    set(0x35, 1, "Escape");
    set(0x40, 187, "F17"); set(0x41, 83, "KP_Decimal"); set(0x43, 55, "KP_Multiply");
    set(0x45, 78, "KP_Add"); set(0x47, 69, "Num_Lock"); set(0x48, 115, "XF86AudioRaiseVolume");
    set(0x49, 114, "XF86AudioLowerVolume"); set(0x4A, 113, "XF86AudioMute"); set(0x4B, 98, "KP_Divide");
    set(0x4C, 96, "KP_Enter"); set(0x4E, 74, "KP_Subtract"); set(0x4F, 188, "F18"); set(0x50, 189, "F19");
    set(0x51, 117, "KP_Equal"); set(0x52, 82, "KP_0"); set(0x53, 79, "KP_1"); set(0x54, 80, "KP_2");
    set(0x55, 81, "KP_3"); set(0x56, 75, "KP_4"); set(0x57, 76, "KP_5"); set(0x58, 77, "KP_6");
    set(0x59, 71, "KP_7"); set(0x5A, 190, "F20"); set(0x5B, 72, "KP_8"); set(0x5C, 73, "KP_9");
    set(0x5D, 124, "yen"); set(0x5E, 89, nullptr); set(0x5F, 95, "KP_Separator");
    set(0x60, 63, "F5"); set(0x61, 64, "F6"); set(0x62, 65, "F7"); set(0x63, 61, "F3");
    set(0x64, 66, "F8"); set(0x65, 67, "F9"); set(0x66, 123, nullptr); set(0x67, 87, "F11");
    set(0x68, 122, nullptr); set(0x69, 183, "F13"); set(0x6A, 186, "F16"); set(0x6B, 184, "F14");
    set(0x6D, 68, "F10"); set(0x6E, 127, "Menu"); set(0x6F, 88, "F12"); set(0x71, 185, "F15");
    set(0x72, 110, "Insert"); set(0x73, 102, "Home"); set(0x74, 104, "Prior"); set(0x75, 111, "Delete");
    set(0x76, 62, "F4"); set(0x77, 107, "End"); set(0x78, 60, "F2"); set(0x79, 109, "Next");
    set(0x7A, 59, "F1"); set(0x7B, 105, "Left"); set(0x7C, 106, "Right"); set(0x7D, 108, "Down");
    set(0x7E, 103, "Up");
    return t;
}();

} // namespace

std::optional<Key> forStoredCode(quint32 keyCode)
{
    // The bounds check comes first, so codes from 128 up are rejected before the table is indexed.
    if (keyCode >= table.size() || table[keyCode].evdev == 0) return std::nullopt;
    return table[keyCode];
}

std::optional<quint32> forEvdev(quint32 evdev)
{
    // 0 is the table's mark for no key; without this check, evdev 0 would match the first empty
    // slot.
    if (evdev == 0) return std::nullopt;
    // A linear search over all 128 slots that returns the first stored code with that evdev code.
    for (quint32 code = 0; code < table.size(); ++code)
        if (table[code].evdev == evdev) return code;
    return std::nullopt;
}

std::optional<quint8> x11KeyCode(quint32 keyCode)
{
    const auto key = forStoredCode(keyCode);
    // Example: "a" is evdev 30, which gives X keycode 38. A position whose code plus 8 passes 255
    // does not fit the byte that X11 uses.
    if (!key || key->evdev + 8 > 255) return std::nullopt;
    return quint8(key->evdev + 8);
}

std::optional<QString> triggerText(quint32 keyCode, quint32 modifiers)
{
    const auto key = forStoredCode(keyCode);
    if (!key || !key->keysymName) return std::nullopt;
    QString text;
    // The prefixes always come in the order CTRL, SHIFT, ALT, LOGO, whatever the order of the
    // bits. Example: stored code 0x00 with control and shift gives "CTRL+SHIFT+a".
    if (modifiers & KeyGrabber::controlKey) text += QStringLiteral("CTRL+");
    if (modifiers & KeyGrabber::shiftKey) text += QStringLiteral("SHIFT+");
    if (modifiers & KeyGrabber::optionKey) text += QStringLiteral("ALT+");
    if (modifiers & KeyGrabber::commandKey) text += QStringLiteral("LOGO+");
    return text + QLatin1String(key->keysymName);
}

} // namespace vantorel::KeyPositions
