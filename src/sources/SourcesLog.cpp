/*
 * Defines the sources logging category, which shows warnings and above by default.
 */
#include "sources/SourcesLog.h"

namespace vantorel {

Q_LOGGING_CATEGORY(sourcesLog, "vantorel.sources", QtWarningMsg)

} // namespace vantorel
