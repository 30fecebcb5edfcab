#pragma once

#include "engine/TimePoint.h"

#include <QJsonObject>
#include <QSet>
#include <QVariantList>
#include <optional>

namespace vantorel {

// A weekly window of working time. A window that runs past midnight belongs to the weekday on
// which it starts. Values are stored as given; `isValidSchedule` says whether they make sense.
struct WorkHours {
    bool enabled = true;
    qint64 startHour = 9;
    qint64 endHour = 18;
    std::optional<qint64> startMinute;
    std::optional<qint64> endMinute;
    QSet<qint64> weekdays = mondayToFriday(); // 1 = Sunday ... 7 = Saturday

    bool operator==(const WorkHours&) const = default;

    // Minutes since midnight; saturate instead of overflowing for absurd stored hours.
    qint64 startMinuteOfDay() const;
    qint64 endMinuteOfDay() const;
    bool isValidSchedule() const;
    // Whether the moment lies inside the window, read in the given zone.
    bool includes(TimePoint t, const QTimeZone& zone) const;

    // The weekdays of a stored list of weekday numbers, as every reader of the setting takes
    // them: a list of integers only gives its set (an empty list, no day); a missing list, or one
    // holding anything else, gives Monday to Friday.
    static QSet<qint64> storedWeekdays(const std::optional<QVariantList>& stored);

    QJsonObject toJson() const;
    static std::optional<WorkHours> fromJson(const QJsonObject& object);

private:
    // Out of line: g++ 12 warns falsely about a set built from a list in an inlined initialiser.
    static QSet<qint64> mondayToFriday();
};

} // namespace vantorel
