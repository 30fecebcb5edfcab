#include "platform/KeyboardLayout.h"

#include "platform/linux/DesktopKeyboardLayout.h"

namespace vantorel {

namespace {
KeyboardLayout* g_layout = nullptr;
}

KeyboardLayout& KeyboardLayout::standard()
{
    if (g_layout) return *g_layout;
    static DesktopKeyboardLayout layout;
    return layout;
}

void KeyboardLayout::setStandard(KeyboardLayout* layout)
{
    g_layout = layout;
}

} // namespace vantorel
