#pragma once

#include <QString>

// Whether an alert is drawn on glass or solid, and whether its backdrop moves.
namespace vantorel::AlertSurfacePolicy {

// Glass unless the style is "solid" or the desktop asks for less transparency or more contrast.
bool translucent(const QString& style, bool reduceTransparency, bool increasedContrast);
// Moving only on glass, with motion enabled, and neither reduced motion nor low power on.
bool animates(bool enabled, bool translucent, bool reduceMotion, bool lowPower);

} // namespace vantorel::AlertSurfacePolicy
