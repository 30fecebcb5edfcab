#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace vantorel::KeyPositions {

// Stored shortcuts name keys by the key codes of the standard layout (0 to 127, one per key
// position). The key at the same position on a Linux keyboard: its evdev code (an X11 key code is
// that plus 8) and the name of the key it carries in the US layout.
struct Key {
    quint32 evdev;
    const char* keysymName;
};

std::optional<Key> forStoredCode(quint32 keyCode);

// The stored code of the key at an evdev position; none for a position without one.
std::optional<quint32> forEvdev(quint32 evdev);

// The X11 key code of the same position (evdev + 8).
std::optional<quint8> x11KeyCode(quint32 keyCode);

// "CTRL+SHIFT+ALT+LOGO+<key>", the form a shortcuts portal takes as a preferred trigger; none for
// a key without a name.
std::optional<QString> triggerText(quint32 keyCode, quint32 modifiers);

} // namespace vantorel::KeyPositions
