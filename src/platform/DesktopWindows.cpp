/*
 * Hands out one function-local LinuxDesktopWindows, made on first use.
 */
#include "platform/DesktopWindows.h"

#include "platform/linux/LinuxDesktopWindows.h"

namespace vantorel {

DesktopWindows& DesktopWindows::standard()
{
    static LinuxDesktopWindows windows;
    return windows;
}

} // namespace vantorel
