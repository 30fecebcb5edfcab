#include "platform/DesktopWindows.h"

#include "platform/linux/LinuxDesktopWindows.h"

namespace vantorel {

namespace {
DesktopWindows* g_windows = nullptr;
}

DesktopWindows& DesktopWindows::standard()
{
    if (g_windows) return *g_windows;
    static LinuxDesktopWindows windows;
    return windows;
}

void DesktopWindows::setStandard(DesktopWindows* windows)
{
    g_windows = windows;
}

} // namespace vantorel
