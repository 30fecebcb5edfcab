#pragma once

#include <QString>
#include <array>
#include <optional>

namespace vantorel {

// How pressing an alert looks, from least to most pressing. No ordering is defined on the
// values themselves; code that needs one uses the position in allAlertPriorities.
enum class AlertPriority { informational, gentle, timeSensitive, urgent };

inline constexpr std::array allAlertPriorities {
    AlertPriority::informational, AlertPriority::gentle, AlertPriority::timeSensitive, AlertPriority::urgent
};

QString rawValue(AlertPriority priority);
QString label(AlertPriority priority);
std::optional<AlertPriority> alertPriorityFromRawValue(QStringView text);

} // namespace vantorel
