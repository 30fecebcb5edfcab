/*
 * Hands out the one desktop keyboard layout, built on first use.
 */
#include "platform/KeyboardLayout.h"

#include "platform/linux/DesktopKeyboardLayout.h"

namespace vantorel {

KeyboardLayout& KeyboardLayout::standard()
{
    static DesktopKeyboardLayout layout;
    return layout;
}

} // namespace vantorel
