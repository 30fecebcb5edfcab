#include "settings/ThemeDialogs.h"

#include "settings/DesktopThemeDialogs.h"

namespace vantorel {

ThemeDialogs& ThemeDialogs::standard()
{
    // Kept until the process ends: a bus connection must not be closed after the application.
    static auto* desktop = new DesktopThemeDialogs;
    return *desktop;
}

} // namespace vantorel
