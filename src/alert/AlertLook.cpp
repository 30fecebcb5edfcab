/*
 * Maps each priority and each tone to an illustration resource name and a symbol name, and each
 * priority to a colour, through switches that cover every enumerator. A value outside the
 * enumerators falls through to an empty string or a default-constructed QColor.
 */
#include "alert/AlertLook.h"

namespace vantorel {

QString artwork(AlertPriority priority)
{
    switch (priority) {
    case AlertPriority::informational:
        return QStringLiteral("AlertInformation");
    case AlertPriority::gentle:
        return QStringLiteral("AlertReminder");
    case AlertPriority::timeSensitive:
        return QStringLiteral("AlertUpcoming");
    case AlertPriority::urgent:
        return QStringLiteral("AlertStarting");
    }
    // Reached only by a value outside the enumeration; the caller then gets an empty name.
    return {};
}

QString symbol(AlertPriority priority)
{
    switch (priority) {
    case AlertPriority::informational:
        return QStringLiteral("info.circle");
    case AlertPriority::gentle:
        return QStringLiteral("bell");
    case AlertPriority::timeSensitive:
        return QStringLiteral("clock");
    case AlertPriority::urgent:
        return QStringLiteral("exclamationmark.circle");
    }
    return {};
}

// The desktop's standard gray, yellow, orange and red.
QColor color(AlertPriority priority)
{
    switch (priority) {
    case AlertPriority::informational:
        return QColor(142, 142, 147);
    case AlertPriority::gentle:
        return QColor(255, 204, 0);
    case AlertPriority::timeSensitive:
        return QColor(255, 149, 0);
    case AlertPriority::urgent:
        return QColor(255, 59, 48);
    }
    // A default-constructed QColor is invalid rather than black.
    return {};
}

QString artwork(AlertTone tone)
{
    switch (tone) {
    // Reminder and break time share one illustration; only their symbols tell them apart.
    case AlertTone::reminder:
    case AlertTone::breakTime:
        return QStringLiteral("AlertReminder");
    // Upcoming and starting now reuse the time-sensitive and urgent priorities' illustrations.
    case AlertTone::upcoming:
        return QStringLiteral("AlertUpcoming");
    case AlertTone::startingNow:
        return QStringLiteral("AlertStarting");
    }
    return {};
}

QString symbol(AlertTone tone)
{
    switch (tone) {
    case AlertTone::reminder:
        return QStringLiteral("bell");
    case AlertTone::breakTime:
        return QStringLiteral("cup.and.saucer");
    case AlertTone::upcoming:
        return QStringLiteral("calendar.badge.clock");
    case AlertTone::startingNow:
        return QStringLiteral("calendar.badge.exclamationmark");
    }
    return {};
}

} // namespace vantorel
