#pragma once

#include <QLoggingCategory>

namespace vantorel {

// Faults of the settings window that the user cannot see in it but that explain what happens
// after them, such as a stored theme that could not be decoded. Warnings and above are shown.
Q_DECLARE_LOGGING_CATEGORY(settingsLog)

} // namespace vantorel
