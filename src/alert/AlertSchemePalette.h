#pragma once

#include "alert/AlertColorScheme.h"

#include <QPalette>

// The widget colours of an alert drawn light or dark, whatever the desktop's own scheme.
namespace vantorel::AlertSchemePalette {

QPalette palette(AlertColorScheme scheme);
// The desktop's scheme now, read from the application's colours.
AlertColorScheme system();
// "dark" and "light" fix the scheme; anything else follows the desktop.
AlertColorScheme fromAppearance(const QString& appearance);

} // namespace vantorel::AlertSchemePalette
