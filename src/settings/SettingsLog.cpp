/*
 * Defines the settings log category, showing warnings and above by default.
 */
#include "settings/SettingsLog.h"

namespace vantorel {

Q_LOGGING_CATEGORY(settingsLog, "vantorel.settings", QtWarningMsg)

} // namespace vantorel
