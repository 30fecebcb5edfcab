/*
 * Maps each sound length to its stored raw value, its resource-name suffix and its display title.
 * alertSoundLengthFromRawValue inverts rawValue by checking all three lengths and returns nullopt
 * for any other text.
 */
#include "alert/AlertSoundLength.h"

namespace vantorel {

QString rawValue(AlertSoundLength length)
{
    switch (length) {
    case AlertSoundLength::brief:
        return QStringLiteral("brief");
    case AlertSoundLength::gentle:
        return QStringLiteral("gentle");
    case AlertSoundLength::extended:
        return QStringLiteral("extended");
    }
    // This is reached only for a value outside the three enumerators, and yields an empty string,
    // as do the other two functions.
    return {};
}

QString suffix(AlertSoundLength length)
{
    switch (length) {
    case AlertSoundLength::brief:
        return {};
    case AlertSoundLength::gentle:
        return QStringLiteral("_Gentle");
    case AlertSoundLength::extended:
        return QStringLiteral("_Extended");
    }
    return {};
}

QString title(AlertSoundLength length)
{
    switch (length) {
    case AlertSoundLength::brief:
        return QStringLiteral("Brief · about 3 seconds");
    case AlertSoundLength::gentle:
        return QStringLiteral("Gentle · 6 seconds");
    case AlertSoundLength::extended:
        return QStringLiteral("Extended · 10 seconds");
    }
    return {};
}

std::optional<AlertSoundLength> alertSoundLengthFromRawValue(QStringView text)
{
    // Matching is exact and case-sensitive: "Brief" gives nullopt.
    for (AlertSoundLength length : allAlertSoundLengths)
        if (text == rawValue(length)) return length;
    return std::nullopt;
}

} // namespace vantorel
