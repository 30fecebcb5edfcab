#pragma once

#include <QString>
#include <array>
#include <optional>

namespace vantorel {

// The headline kind of an alert: its phase relative to the event it announces.
enum class AlertTone { reminder, breakTime, upcoming, startingNow };

inline constexpr std::array allAlertTones { AlertTone::reminder, AlertTone::breakTime, AlertTone::upcoming,
    AlertTone::startingNow };

QString rawValue(AlertTone tone);
QString label(AlertTone tone);
std::optional<AlertTone> alertToneFromRawValue(QStringView text);

} // namespace vantorel
