/*
 * Maps each AlertTone to its stored text and its display headline, and reads stored text back by
 * trying every tone in allAlertTones against rawValue.
 */
#include "engine/AlertTone.h"

namespace vantorel {

QString rawValue(AlertTone tone)
{
    switch (tone) {
    case AlertTone::reminder: return QStringLiteral("reminder");
    case AlertTone::breakTime: return QStringLiteral("breakTime");
    case AlertTone::upcoming: return QStringLiteral("upcoming");
    case AlertTone::startingNow: return QStringLiteral("startingNow");
    }
    return {};
}

QString label(AlertTone tone)
{
    // Display headlines; a value outside the enum gives empty text.
    switch (tone) {
    case AlertTone::reminder: return QStringLiteral("Reminder");
    case AlertTone::breakTime: return QStringLiteral("Time for a break");
    case AlertTone::upcoming: return QStringLiteral("Starting soon");
    case AlertTone::startingNow: return QStringLiteral("Meeting time");
    }
    return {};
}

std::optional<AlertTone> alertToneFromRawValue(QStringView text)
{
    // Exact, case-sensitive match; text that names no tone gives none.
    for (AlertTone tone : allAlertTones)
        if (text == rawValue(tone))
            return tone;
    return std::nullopt;
}

} // namespace vantorel
