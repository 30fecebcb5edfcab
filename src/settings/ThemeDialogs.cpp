#include "settings/ThemeDialogs.h"

#include "settings/DesktopThemeDialogs.h"

namespace vantorel {

namespace {

ThemeDialogs* replacement = nullptr;

} // namespace

ThemeDialogs& ThemeDialogs::standard()
{
    static DesktopThemeDialogs desktop;
    return replacement ? *replacement : desktop;
}

void ThemeDialogs::setStandard(ThemeDialogs* dialogs)
{
    replacement = dialogs;
}

} // namespace vantorel
