#pragma once

#include <QString>
#include <array>
#include <optional>

namespace vantorel {

// The length variant of a music cue.
enum class AlertSoundLength { brief, gentle, extended };

inline constexpr std::array allAlertSoundLengths { AlertSoundLength::brief, AlertSoundLength::gentle,
    AlertSoundLength::extended };

QString rawValue(AlertSoundLength length);
// What follows the cue's id in the resource name: empty for brief.
QString suffix(AlertSoundLength length);
QString title(AlertSoundLength length);
std::optional<AlertSoundLength> alertSoundLengthFromRawValue(QStringView text);

} // namespace vantorel
