#pragma once

#include <QLoggingCategory>

namespace vantorel {

// Faults of the sources' stores that the user cannot see but that explain what happens after
// them, such as stored rules that could not be decoded. Warnings and above are shown; never an
// event's title or any other of the user's content.
Q_DECLARE_LOGGING_CATEGORY(sourcesLog)

} // namespace vantorel
