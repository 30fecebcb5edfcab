#pragma once

#include "engine/TimePoint.h"

#include <QTimeZone>

namespace vantorel::test {

// The moment a wall-clock time occurs in a zone (a skipped time gives the first moment after
// the gap, a repeated one the earlier).
inline TimePoint at(
    const QTimeZone& zone, int year, int month, int day, int hour, int minute, double second = 0)
{
    const auto whole = static_cast<int>(second);
    return TimePoints::wallTime(QDate(year, month, day), QTime(hour, minute, whole), zone).value()
        + (second - whole);
}

// The wall-clock reading of a moment in a zone, "yyyy-MM-dd HH:mm:ss".
inline QString wall(TimePoint t, const QTimeZone& zone)
{
    return TimePoints::toDateTime(t, zone).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace vantorel::test
