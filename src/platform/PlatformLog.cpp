/*
 * Defines the platform log category; messages below warnings are dropped.
 */
#include "platform/PlatformLog.h"

namespace vantorel {

Q_LOGGING_CATEGORY(platformLog, "vantorel.platform", QtWarningMsg)

} // namespace vantorel
