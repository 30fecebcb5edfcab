#pragma once

#include <QString>

// Whether an alert is drawn on glass or solid, and whether its backdrop moves.
namespace vantorel::AlertSurfacePolicy {

// Glass unless the style is "solid", the desktop asks for less transparency or more contrast, or
// the compositor cannot blur what lies behind the window: unblurred, the windows behind would show
// through the alert's text sharp.
bool translucent(const QString& style, bool reduceTransparency, bool increasedContrast, bool blurAvailable);
// Moving only on glass, with motion enabled, and neither reduced motion nor low power on.
bool animates(bool enabled, bool translucent, bool reduceMotion, bool lowPower);

} // namespace vantorel::AlertSurfacePolicy
