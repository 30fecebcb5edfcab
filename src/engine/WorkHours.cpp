/*
 * Works out, checks and serialises a weekly working window. Hours and optional minutes become
 * minutes since midnight through one saturating helper, which both the validity check and the
 * window test use. `includes` says yes only for a valid schedule, and reads an end at or before
 * the start as a window that runs past midnight. `toJson` writes the weekdays sorted. `fromJson`
 * reads every field through one reader and gives none when that reader reports a failure.
 */
#include "engine/WorkHours.h"

#include "engine/Json.h"

#include <QJsonArray>
#include <algorithm>
#include <limits>

namespace vantorel {

namespace {

// Gives hour × 60 + minute, with a missing minute counted as 0: hour 10 and minute 30 give 630.
// When the product or the sum overflows, the result is the qint64 limit on the hour's side, so a
// huge hour gives the maximum and a hugely negative one gives the minimum.
qint64 minuteOfDay(qint64 hour, std::optional<qint64> minute)
{
    qint64 result = 0;
    if (__builtin_mul_overflow(hour, qint64(60), &result) || __builtin_add_overflow(result, minute.value_or(0), &result))
        return hour < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return result;
}

bool inRange(qint64 v, qint64 low, qint64 high) { return v >= low && v <= high; }

} // namespace

QSet<qint64> WorkHours::mondayToFriday() { return { 2, 3, 4, 5, 6 }; }

QSet<qint64> WorkHours::storedWeekdays(const std::optional<QVariantList>& stored)
{
    // Every element must be a 64-bit integer variant. An empty list passes `all_of`, so it gives
    // an empty set and not the default days.
    const bool integers = stored && std::all_of(stored->begin(), stored->end(), [](const QVariant& v) {
        return v.typeId() == QMetaType::LongLong;
    });
    if (!integers) return mondayToFriday();
    QSet<qint64> days;
    for (const QVariant& v : *stored)
        days.insert(v.toLongLong());
    return days;
}

qint64 WorkHours::startMinuteOfDay() const { return minuteOfDay(startHour, startMinute); }
qint64 WorkHours::endMinuteOfDay() const { return minuteOfDay(endHour, endMinute); }

bool WorkHours::isValidSchedule() const
{
    if (!inRange(startHour, 0, 23) || !inRange(endHour, 0, 23))
        return false;
    if ((startMinute && !inRange(*startMinute, 0, 59)) || (endMinute && !inRange(*endMinute, 0, 59)))
        return false;
    if (weekdays.isEmpty())
        return false;
    // Weekday numbers run from 1 to 7; any other number makes the whole schedule invalid.
    for (qint64 day : weekdays)
        if (!inRange(day, 1, 7))
            return false;
    // Equal start and end minutes are rejected, so 9:00 to 9:00 is invalid.
    return startMinuteOfDay() != endMinuteOfDay();
}

bool WorkHours::includes(TimePoint t, const QTimeZone& zone) const
{
    // A disabled schedule sets no limit, so every moment counts as inside.
    if (!enabled)
        return true;
    if (!isValidSchedule() || !TimePoints::isRepresentable(t))
        return false;
    const QDateTime local = TimePoints::toDateTime(t, zone);
    if (!local.isValid())
        return false;
    const qint64 weekday = TimePoints::weekday(local.date());
    // Seconds are dropped: 17:59:59 is minute 1079, which is still before an 18:00 end at 1080.
    const qint64 m = local.time().hour() * 60 + local.time().minute();
    const qint64 s = startMinuteOfDay();
    const qint64 e = endMinuteOfDay();
    // A same-day window includes its start minute and excludes its end minute.
    if (s < e)
        return weekdays.contains(weekday) && s <= m && m < e;
    // In an overnight window such as 22:00 to 06:00 (s 1320, e 360), a listed day counts from
    // 22:00 onward.
    if (weekdays.contains(weekday) && m >= s)
        return true;
    // The early hours belong to the window that began the day before, and Sunday (1) wraps back to
    // Saturday (7). At 03:00 on Monday (2), with Sunday listed, m is 180, which is below 360, so
    // the moment is inside.
    const qint64 previous = weekday == 1 ? 7 : weekday - 1;
    return weekdays.contains(previous) && m < e;
}

QJsonObject WorkHours::toJson() const
{
    QJsonObject o;
    o.insert(u"enabled", enabled);
    o.insert(u"startHour", startHour);
    o.insert(u"endHour", endHour);
    Json::putOptional(o, QStringLiteral("startMinute"), startMinute);
    Json::putOptional(o, QStringLiteral("endMinute"), endMinute);
    // A QSet has no fixed order, so the days are sorted before they are written.
    QList<qint64> days(weekdays.begin(), weekdays.end());
    std::sort(days.begin(), days.end());
    QJsonArray array;
    for (qint64 day : days)
        array.append(day);
    o.insert(u"weekdays", array);
    return o;
}

std::optional<WorkHours> WorkHours::fromJson(const QJsonObject& object)
{
    Json::Reader r(object);
    WorkHours hours;
    hours.enabled = r.required(u"enabled", Json::toBool);
    hours.startHour = r.required(u"startHour", Json::toInteger);
    hours.endHour = r.required(u"endHour", Json::toInteger);
    hours.startMinute = r.optional(u"startMinute", Json::toInteger);
    hours.endMinute = r.optional(u"endMinute", Json::toInteger);
    const QList<qint64> days = r.required(u"weekdays", Json::listOf(Json::toInteger));
    if (!r.ok())
        return std::nullopt;
    // Any duplicate weekdays in the stored list collapse into one.
    hours.weekdays = QSet<qint64>(days.begin(), days.end());
    return hours;
}

} // namespace vantorel
