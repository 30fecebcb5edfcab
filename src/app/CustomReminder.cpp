/*
 * Computes a custom reminder's due occurrence and converts reminders to and from JSON. A repeating
 * reminder moves forward by whole multiples of its period in calendar days and keeps its
 * wall-clock time in the given zone. The list codec keeps every entry it cannot read and writes
 * those entries back after the readable ones.
 */
#include "app/CustomReminder.h"

#include "engine/Json.h"

#include <algorithm>
#include <limits>

namespace vantorel {

namespace {

// The moment `days` calendar days after `start`, keeping its wall-clock time.
std::optional<TimePoint> addDays(TimePoint start, qint64 days, const QTimeZone& zone)
{
    if (days == 0) return start;
    const QDateTime local = TimePoints::toDateTime(start, zone);
    const QDate date = local.date().addDays(days);
    // Adding days can leave QDate's range, and the result is then none.
    if (!date.isValid()) return std::nullopt;
    return TimePoints::wallTime(date, local.time(), zone);
}

// Whole calendar days from `from` to `to` (to >= from): days added to `from` without passing `to`.
qint64 wholeDays(TimePoint from, TimePoint to, const QTimeZone& zone)
{
    const QDate a = TimePoints::localDate(from, zone);
    const QDate b = TimePoints::localDate(to, zone);
    qint64 days = a.daysTo(b);
    if (days > 0) {
        const auto candidate = addDays(from, days, zone);
        // The date difference overcounts by one when the wall time of `from` is later in the day
        // than that of `to`. For example, 1 May 18:00 to 3 May 09:00 is two dates apart, but 3 May
        // 18:00 passes `to`, so it is one whole day.
        if (candidate && *candidate > to) --days;
    }
    return std::max<qint64>(days, 0);
}

} // namespace

AlertOccurrence CustomReminder::occurrence(TimePoint now, const QTimeZone& zone) const
{
    TimePoint start = date;
    // Only a repeating reminder more than `lateness` past its time is moved. Example: daily, due 1
    // May 09:00, now 3 May 09:10. That is two whole days, so two periods give 3 May 09:00, which
    // is 10 minutes past, more than 300 s. One more period then gives 4 May 09:00.
    if (repeatDays > 0 && start < now - lateness) {
        const qint64 periods = wholeDays(date, now, zone) / repeatDays;
        // When the calendar arithmetic fails, the reminder keeps its stored date.
        start = addDays(date, periods * repeatDays, zone).value_or(date);
        if (start < now - lateness) start = addDays(start, repeatDays, zone).value_or(start);
    }
    AlertOccurrence o { .id = QStringLiteral("custom:") + id,
        .title = title,
        .date = start,
        .source = QStringLiteral("Reminder") };
    // Notes are converted only when present.
    o.notes = notes.transform(&CompactText::from);
    return o;
}

QJsonObject CustomReminder::toJson() const
{
    QJsonObject o;
    o.insert(u"id", id);
    o.insert(u"title", title);
    o.insert(u"date", Json::fromTime(date));
    o.insert(u"repeatDays", repeatDays);
    Json::putOptional(o, QStringLiteral("notes"), notes);
    return o;
}

std::optional<CustomReminder> CustomReminder::fromJson(const QJsonObject& object)
{
    Json::Reader r(object);
    CustomReminder reminder;
    reminder.id = r.required(u"id", Json::toString);
    reminder.title = r.required(u"title", Json::toString);
    reminder.date = r.required(u"date", Json::toTime);
    reminder.repeatDays = r.required(u"repeatDays", Json::toInteger);
    reminder.notes = r.optional(u"notes", Json::toString);
    // A period beyond 32 bits of days is no real reminder and would overflow the day arithmetic.
    if (!r.ok() || reminder.repeatDays > std::numeric_limits<qint32>::max()
        || reminder.repeatDays < std::numeric_limits<qint32>::min())
        return std::nullopt;
    return reminder;
}

QByteArray CustomReminder::encodeList(const QList<CustomReminder>& reminders, const QJsonArray& unreadable)
{
    QJsonArray array;
    for (const CustomReminder& reminder : reminders)
        array.append(reminder.toJson());
    for (const QJsonValue& value : unreadable)
        array.append(value);
    return Json::compact(array);
}

std::optional<CustomReminder::StoredList> CustomReminder::decodeList(const QByteArray& data)
{
    const auto array = Json::parseArray(data);
    if (!array) return std::nullopt;
    StoredList out;
    for (const QJsonValue& value : *array) {
        // An entry that is not an object, or cannot be read, goes to `unreadable` unchanged and in
        // order. Only data that is not an array fails the whole list.
        if (auto reminder = value.isObject() ? fromJson(value.toObject()) : std::nullopt)
            out.reminders.append(std::move(*reminder));
        else
            out.unreadable.append(value);
    }
    return out;
}

} // namespace vantorel
