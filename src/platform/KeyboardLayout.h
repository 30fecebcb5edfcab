#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace vantorel {

// The keyboard as the desktop has it set up: which key a press came from and what the key types.
// Presses are named by their native scan code (the code the window system reports for the key).
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;

    // The desktop's, for the program's start to hand to what it builds.
    static KeyboardLayout& standard();

    // The key code of the standard layout at the key's position, as stored shortcuts name keys
    // (see `KeyGrabber`); none for a key that has no such code.
    virtual std::optional<quint32> keyCode(quint32 nativeScanCode) const = 0;
    // The characters the key types without any modifier in the current layout; empty when it
    // types none or the layout cannot be read.
    virtual QString unmodifiedText(quint32 nativeScanCode) const = 0;
};

} // namespace vantorel
