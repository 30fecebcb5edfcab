/*
 * Defines the core's logging category, which shows warnings and above by default.
 */
#include "app/AppLog.h"

namespace vantorel {

Q_LOGGING_CATEGORY(appLog, "vantorel.app", QtWarningMsg)

} // namespace vantorel
