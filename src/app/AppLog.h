#pragma once

#include <QLoggingCategory>

namespace vantorel {

// Faults of the application core that the user cannot see but that explain what happens after
// them, such as stored state that could not be decoded. Warnings and above are shown; never a
// title, a note or any other of the user's content.
Q_DECLARE_LOGGING_CATEGORY(appLog)

} // namespace vantorel
