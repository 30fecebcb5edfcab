#include "alert/AlertSurfacePolicy.h"

namespace vantorel::AlertSurfacePolicy {

bool translucent(const QString& style, bool reduceTransparency, bool increasedContrast)
{
    return style != QLatin1String("solid") && !reduceTransparency && !increasedContrast;
}

bool animates(bool enabled, bool translucent, bool reduceMotion, bool lowPower)
{
    return enabled && translucent && !reduceMotion && !lowPower;
}

} // namespace vantorel::AlertSurfacePolicy
