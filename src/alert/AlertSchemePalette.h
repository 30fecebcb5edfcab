#pragma once

#include "alert/AlertColorScheme.h"

#include <QPalette>

// The widget colours of an alert drawn light or dark, whatever the desktop's own scheme.
namespace vantorel {
class DisplayPrefs;
}

namespace vantorel::AlertSchemePalette {

QPalette palette(AlertColorScheme scheme);
// The desktop's scheme now, as its display settings say.
AlertColorScheme system(const DisplayPrefs& prefs);
// "dark" and "light" fix the scheme; anything else follows the desktop.
AlertColorScheme fromAppearance(const QString& appearance, const DisplayPrefs& prefs);

} // namespace vantorel::AlertSchemePalette
