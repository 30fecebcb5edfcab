#include "alert/AlertSchemePalette.h"

#include "platform/DesktopPalette.h"
#include "platform/DisplayPrefs.h"

#include <QApplication>

namespace vantorel::AlertSchemePalette {

QPalette palette(AlertColorScheme scheme)
{
    // The alert and every other window share one light and one dark palette.
    return DesktopPalette::palette(scheme == AlertColorScheme::dark);
}

AlertColorScheme system(const DisplayPrefs& prefs)
{
    // The desktop's own setting: Qt's palette stays light on some dark desktops.
    return prefs.darkAppearance() ? AlertColorScheme::dark : AlertColorScheme::light;
}

AlertColorScheme fromAppearance(const QString& appearance, const DisplayPrefs& prefs)
{
    if (appearance == u"dark") return AlertColorScheme::dark;
    if (appearance == u"light") return AlertColorScheme::light;
    return system(prefs);
}

} // namespace vantorel::AlertSchemePalette
