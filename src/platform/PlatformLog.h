#pragma once

#include <QLoggingCategory>

namespace vantorel {

// Faults of the platform layer that the user cannot see but may have to act on: a stored file
// that could not be read or written, a folder that cannot be written. Warnings and above are
// shown; paths and system errors only, never stored values.
Q_DECLARE_LOGGING_CATEGORY(platformLog)

} // namespace vantorel
