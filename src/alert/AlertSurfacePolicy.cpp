/*
 * Two pure checks over settings the caller has already read; animation requires a translucent
 * result, so a solid alert never animates, whatever the motion settings.
 */
#include "alert/AlertSurfacePolicy.h"

namespace vantorel::AlertSurfacePolicy {

bool translucent(const QString& style, bool reduceTransparency, bool increasedContrast, bool blurAvailable)
{
    return style != QLatin1String("solid") && !reduceTransparency && !increasedContrast && blurAvailable;
}

bool animates(bool enabled, bool translucent, bool reduceMotion, bool lowPower)
{
    return enabled && translucent && !reduceMotion && !lowPower;
}

} // namespace vantorel::AlertSurfacePolicy
