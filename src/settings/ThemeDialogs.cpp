#include "settings/ThemeDialogs.h"

#include "settings/DesktopThemeDialogs.h"

namespace vantorel {

namespace {

ThemeDialogs* replacement = nullptr;

} // namespace

ThemeDialogs& ThemeDialogs::standard()
{
    // Kept until the process ends: a bus connection must not be closed after the application.
    static auto* desktop = new DesktopThemeDialogs;
    return replacement ? *replacement : *desktop;
}

void ThemeDialogs::setStandard(ThemeDialogs* dialogs)
{
    replacement = dialogs;
}

} // namespace vantorel
