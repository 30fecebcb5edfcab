#pragma once

#include "platform/KeyboardLayout.h"

namespace vantorel {

// Scan codes are X keycodes (evdev + 8) under X11 and Wayland alike. The characters come from the
// X server's keymap where the application runs on X11; elsewhere the layout cannot be read and
// callers fall back to what the press itself typed.
class DesktopKeyboardLayout : public KeyboardLayout {
public:
    std::optional<quint32> keyCode(quint32 nativeScanCode) const override;
    QString unmodifiedText(quint32 nativeScanCode) const override;

    // The text of a keysym: Latin-1 and Unicode keysyms; empty for others (function keys...).
    static QString keysymText(quint32 keysym);
};

} // namespace vantorel
