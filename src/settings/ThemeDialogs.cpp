/*
 * One process-wide desktop implementation, built on first call over the standard file chooser.
 */
#include "settings/ThemeDialogs.h"

#include "platform/FileChooser.h"
#include "settings/DesktopThemeDialogs.h"

namespace vantorel {

ThemeDialogs& ThemeDialogs::standard()
{
    static DesktopThemeDialogs desktop(FileChooser::standard());
    return desktop;
}

} // namespace vantorel
